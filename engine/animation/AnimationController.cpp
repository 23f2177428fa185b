/*
 * Plays an animation graph on a scene object: it tracks the time of the playing state on each
 * layer, takes the graph's transitions when their conditions hold, and writes the blended clip
 * curves to the transforms. Each frame first advances the states and then applies the pose, so
 * what is shown matches the new time. Play and cross-fade calls and parameter setters only change
 * run-time state, which the next frame picks up. That state is built lazily from the graph: the
 * methods that read or change it first ask ready(), which rebuilds everything if another graph has
 * been assigned. State times are in units of the state's length, so 1 is the end of the first
 * pass.
 */
#include "engine/animation/AnimationController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace zav {

// --- run-time state -----------------------------------------------------------------------

bool AnimationController::ready() const {
    // The comparison by pointer notices a swapped graph but not an edit made inside the same one.
    // Callers must ask this before touching layers_ or values_, because a rebuild resizes both.
    if (graph.get() != built_) rebuild();
    return built_ != nullptr;
}

// Starts afresh from the graph: default states at time zero, default parameter values, no fades.
// Whatever was playing or set on the previous graph is dropped. With a null graph the lists stay
// empty and ready() reports false.
void AnimationController::rebuild() const {
    // Holds on to the graph that built_ points at, so the raw pointer stays good after the public
    // field is reassigned and until the next rebuild.
    keep_ = graph;
    built_ = graph.get();
    layers_.clear();
    values_.clear();
    targets_.clear();
    pose_.clear();
    layerPose_.clear();
    if (!built_) return;
    layers_.resize(built_->layers.size());
    for (size_t l = 0; l < layers_.size(); ++l) {
        layers_[l].current.state = built_->layers[l].defaultIndex;
        // The base layer starts at full weight whatever the graph says, since there is nothing
        // beneath it to blend with.
        layers_[l].weight = l == 0 ? 1.0f : built_->layers[l].weight;
    }
    // The references start empty; applyPose looks each transform up when a curve first needs it.
    targets_.assign(built_->targets.size(), Ref<Transform>());
    pose_.assign(built_->targets.size(), PoseSum{});
    layerPose_.assign(built_->targets.size(), PoseSum{});
    values_.resize(built_->parameters.size());
    for (size_t p = 0; p < values_.size(); ++p) {
        auto& def = built_->parameters[p];
        // A trigger starts unset even if the graph gives it a default of true, so no transition
        // fires from it before someone sets it.
        values_[p] = {def.defaultFloat, def.defaultInt, def.type == AnimationParameterType::Trigger ? false : def.defaultBool};
    }
}

const AnimationState& AnimationController::stateOf(size_t layer, int index) const {
    return built_->layers[layer].states[static_cast<size_t>(index)];
}

std::string AnimationController::who() const { return "AnimationController on \"" + object().path() + "\""; }

// The key is the parameter's hash, so a parameter set every frame under a wrong name or type logs
// one line, not one per frame.
void AnimationController::warnOnce(int32_t key, const std::string& text) {
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
    warned_.push_back(key);
    log::warning(text);
}

// --- blended states -----------------------------------------------------------------------

namespace {
// The two neighbouring motions of a one-dimensional blend and the weight of the second.
void blendAt(const AnimationState& s, float v, size_t& a, size_t& b, float& wb) {
    // Needs at least one motion, with thresholds in ascending order. With thresholds 0, 2 and 6
    // and v = 3, a is 1, b is 2 and wb is (3 - 2) / (6 - 2) = 0.25.
    const auto& m = s.motions;
    if (v <= m.front().threshold) {
        a = b = 0;
        wb = 0;
        return;
    }
    // Past this return v lies strictly below the last threshold, so the search stops before the
    // end and b is a valid index.
    if (v >= m.back().threshold) {
        a = b = m.size() - 1;
        wb = 0;
        return;
    }
    a = 0;
    while (a + 1 < m.size() && m[a + 1].threshold <= v) ++a;
    b = a + 1;
    // The search steps over thresholds equal to v, so the one at b is greater than v and the
    // divisor is above zero, even when two motions share a threshold.
    wb = (v - m[a].threshold) / (m[b].threshold - m[a].threshold);
}
}  // namespace

// A blended state's length follows its parameter: motions of 1.0 s and 0.5 s with a second weight
// of 0.25 give 0.875 s. The state's speed is not counted here; advanceSlot applies it.
float AnimationController::stateLength(const AnimationState& s) const {
    if (s.motions.empty()) return s.length;
    size_t a, b;
    float wb;
    blendAt(s, values_[static_cast<size_t>(s.blendParameterIndex)].f, a, b, wb);
    return s.motions[a].length + (s.motions[b].length - s.motions[a].length) * wb;
}

std::span<const AnimationClipInfo> AnimationController::clipsOf(size_t layer, const Slot& slot,
                                                                std::array<AnimationClipInfo, 2>& buf) const {
    // A negative state marks an empty slot, such as the next slot when no fade is running.
    if (slot.state < 0) return {};
    const AnimationState& s = stateOf(layer, slot.state);
    if (s.motions.empty()) {
        buf[0] = {s.clip, 1.0f};
        return {buf.data(), 1};
    }
    size_t a, b;
    float wb;
    blendAt(s, values_[static_cast<size_t>(s.blendParameterIndex)].f, a, b, wb);
    size_t n = 0;
    // A motion of zero weight is left out, so a parameter at or beyond an end threshold gives one
    // clip rather than two. The returned span points into buf and lives only as long as it.
    if (wb < 1.0f) buf[n++] = {s.motions[a].clip, 1.0f - wb};
    if (wb > 0.0f) buf[n++] = {s.motions[b].clip, wb};
    return {buf.data(), n};
}

AnimationStateInfo AnimationController::infoOf(size_t layer, const Slot& slot) const {
    if (slot.state < 0) return {};
    const AnimationState& s = stateOf(layer, slot.state);
    return {s.hash, s.fullPathHash, slot.time, stateLength(s), s.speed, s.loop};
}

// --- the frame ----------------------------------------------------------------------------

void AnimationController::onUpdate() {
    // The order matters: posing first would show the previous frame's time. The pose is written
    // even when advance returns early for a speed of zero, so a paused controller still holds its
    // transforms in place.
    advance(world().time().frameDelta);
    applyPose();
}

// --- the pose of clips that move things ------------------------------------------------------

void AnimationController::addCurves(int clipIndex, float seconds, float weight) {
    // A negative index means there are no curves to add. The weight test is written as a negation
    // so that NaN is refused too.
    if (clipIndex < 0 || !(weight > 0)) return;
    for (const AnimationCurves& cv : built_->clips[static_cast<size_t>(clipIndex)].curves) {
        PoseSum& sum = layerPose_[static_cast<size_t>(cv.target)];
        if (!cv.position.empty()) {
            sum.position += cv.samplePosition(seconds) * weight;
            // Position and rotation keep separate weights because a curve may carry just one of
            // them, and each sum is later normalised by its own.
            sum.positionWeight += weight;
        }
        if (!cv.rotation.empty()) {
            Quat q = cv.sampleRotation(seconds);
            // Sum along the shorter way, so that opposite signs of one rotation do not cancel.
            if (sum.rotationWeight > 0 && dot(sum.rotation, q) < 0) q = {-q.x, -q.y, -q.z, -q.w};
            sum.rotation = {sum.rotation.x + q.x * weight, sum.rotation.y + q.y * weight, sum.rotation.z + q.z * weight,
                            sum.rotation.w + q.w * weight};
            sum.rotationWeight += weight;
        }
    }
}

void AnimationController::addClip(size_t layer, const Slot& slot, float weight) {
    if (slot.state < 0 || !(weight > 0)) return;
    const AnimationState& s = stateOf(layer, slot.state);
    // Where the state is within its clip, 0..1: wrapped when it loops, held at the end otherwise.
    float u = s.loop ? slot.time - std::floor(slot.time) : clamp01(slot.time);
    // A state without motions plays its single clip; its length turns the 0..1 position into
    // seconds.
    if (s.motions.empty()) {
        addCurves(s.clipIndex, u * s.length, weight);
        return;
    }
    size_t a, b;
    float wb;
    blendAt(s, values_[static_cast<size_t>(s.blendParameterIndex)].f, a, b, wb);
    // Both motions are sampled at the same fraction, not the same second, which keeps cycles of
    // different length in step: at u = 0.5, clips of 1.0 s and 0.5 s are read at 0.5 s and 0.25 s.
    addCurves(s.motions[a].clipIndex, u * s.motions[a].length, weight * (1.0f - wb));
    if (b != a) addCurves(s.motions[b].clipIndex, u * s.motions[b].length, weight * wb);
}

// Works in two stages: the clips of one layer are summed by weight into layerPose_, then that
// result is laid over pose_, which holds the layers below. Transforms are written once, after the
// last layer.
void AnimationController::applyPose() {
    if (!ready() || targets_.empty()) return;
    for (auto& p : pose_) p = PoseSum{};
    for (size_t l = 0; l < layers_.size(); ++l) {
        for (auto& p : layerPose_) p = PoseSum{};
        const LayerRun& run = layers_[l];
        // The division is sound because a fade with a duration of zero never fills next;
        // startTransition and crossFade switch at once instead.
        float fade = run.next.state >= 0 ? clamp01(run.fadeElapsed / run.fadeDuration) : 0.0f;
        addClip(l, run.current, 1.0f - fade);
        addClip(l, run.next, fade);
        float lw = l == 0 ? 1.0f : clamp01(run.weight);
        for (size_t t = 0; t < pose_.size(); ++t) {
            PoseSum& out = pose_[t];
            const PoseSum& in = layerPose_[t];
            if (in.positionWeight > 0) {
                // Dividing by the gathered weight gives a full value even if only one side of a
                // fade moves this target. At a fade of 0.25, a target moved only by the incoming
                // state still gets that state's whole position, not a quarter of it.
                Vec3 p = in.position / in.positionWeight;
                // A higher layer pulls the result towards its own value: 1 below and 2 above at
                // weight 0.25 give 1.25. The first layer to move a target sets it outright,
                // whatever its weight, as there is nothing to blend from.
                out.position = out.positionWeight > 0 ? out.position + (p - out.position) * lw : p;
                out.positionWeight = 1;
            }
            if (in.rotationWeight > 0) {
                // A weighted sum of quaternions is generally not of unit length, so it must be
                // normalised before slerp or use as a rotation.
                Quat q = in.rotation.normalized();
                out.rotation = out.rotationWeight > 0 ? slerp(out.rotation, q, lw) : q;
                out.rotationWeight = 1;
            }
        }
    }
    for (size_t t = 0; t < pose_.size(); ++t) {
        const PoseSum& p = pose_[t];
        // Targets that no playing clip moved this frame keep their transform as it is, rather than
        // being reset.
        if (p.positionWeight <= 0 && p.rotationWeight <= 0) continue;
        Transform* tr = targets_[t].get();
        if (!tr) {
            const std::string& path = built_->targets[t];
            // An empty path means the controller's own object. A path that is not found is not
            // remembered, so it is looked up again next frame and a child added later is picked
            // up.
            tr = path.empty() ? &object().transform() : object().transform().find(path);
            if (!tr) continue;
            targets_[t] = tr;
        }
        if (p.positionWeight > 0) tr->localPosition = p.position;
        if (p.rotationWeight > 0) tr->localRotation = p.rotation;
    }
}

// Adds a share of the state's length: 0.1 s at speed 1 in a state of 0.5 s adds 0.2. The time is
// not wrapped here, because exitReached counts loops from its whole part.
void AnimationController::advanceSlot(size_t layer, Slot& slot, float seconds) {
    const AnimationState& s = stateOf(layer, slot.state);
    slot.time += seconds * s.speed / stateLength(s);
}

// Every condition must hold, and an empty list holds. Triggers are only read here; clearing them
// now would lose them when another condition then fails.
bool AnimationController::conditionsHold(const AnimationTransition& t) const {
    using M = AnimationConditionMode;
    for (auto& c : t.conditions) {
        const Value& v = values_[static_cast<size_t>(c.parameterIndex)];
        bool isInt = built_->parameters[static_cast<size_t>(c.parameterIndex)].type == AnimationParameterType::Int;
        float x = isInt ? static_cast<float>(v.i) : v.f;
        bool ok = false;
        switch (c.mode) {
            case M::Greater: ok = x > c.threshold; break;
            case M::Less: ok = x < c.threshold; break;
            // An Int is compared as a whole number, with the threshold's fraction cut off, while
            // greater and less compare as floats.
            case M::Equals: ok = isInt ? v.i == static_cast<int32_t>(c.threshold) : v.f == c.threshold; break;
            case M::NotEquals: ok = isInt ? v.i != static_cast<int32_t>(c.threshold) : v.f != c.threshold; break;
            case M::True: ok = v.b; break;
            case M::False: ok = !v.b; break;
            case M::Trigger: ok = v.b; break;
        }
        if (!ok) return false;
    }
    return true;
}

bool AnimationController::exitReached(const AnimationState& s, const AnimationTransition& t, float before,
                                      float now) const {
    if (!t.hasExitTime) return true;
    // Without looping, the exit stays open once passed, so a condition that comes true later can
    // still use it.
    if (now < t.exitTime) return false;
    if (!s.loop) return true;
    // A looping state offers the exit once per loop, as it passes the exit point.
    return std::floor(now - t.exitTime) > std::floor(before - t.exitTime);
}

void AnimationController::startTransition(LayerRun& run, const AnimationTransition& t) {
    // Only the triggers of the transition taken are used up. Layers are advanced in order and
    // share the parameters, so a trigger taken by a lower layer is already unset when a higher one
    // looks at it in the same frame.
    for (auto& c : t.conditions)
        if (c.mode == AnimationConditionMode::Trigger) values_[static_cast<size_t>(c.parameterIndex)].b = false;
    Slot target{t.toIndex, t.offset};
    // A transition without a duration replaces the current state at once and leaves no fade to
    // advance.
    if (t.duration <= 0) {
        run.current = target;
        run.next = {};
        return;
    }
    run.next = target;
    run.fadeElapsed = 0;
    run.fadeDuration = t.duration;
}

// Moves each layer on and lets it take at most one transition per call. A negative speed runs the
// states backwards.
void AnimationController::advance(float seconds) {
    if (!ready()) return;
    float d = seconds * speed;
    if (d == 0) return;  // paused: nothing moves, nothing is taken
    for (size_t l = 0; l < layers_.size(); ++l) {
        LayerRun& run = layers_[l];
        if (run.current.state < 0) continue;
        // While a fade runs, both states move on and no transition is considered, so a trigger set
        // meanwhile stays set until the fade is over.
        if (run.next.state >= 0) {
            advanceSlot(l, run.current, d);
            advanceSlot(l, run.next, d);
            // The absolute value lets a fade finish even when playing backwards. Since d includes
            // the controller's speed, a fade of 0.4 s takes 0.2 s at speed 2.
            run.fadeElapsed += std::fabs(d);
            if (run.fadeElapsed >= run.fadeDuration) {
                run.current = run.next;
                run.next = {};
            }
            continue;
        }
        // The time before the step is kept so that exitReached can tell whether the exit point was
        // crossed in this very step.
        float before = run.current.time;
        advanceSlot(l, run.current, d);
        const AnimationLayer& layer = built_->layers[l];
        const AnimationState& state = stateOf(l, run.current.state);
        // Transitions from any state come first, then the current state's, in authored order.
        const AnimationTransition* taken = nullptr;
        for (int pass = 0; pass < 2 && !taken; ++pass) {
            for (auto& t : layer.transitions) {
                bool fromAny = t.fromIndex == AnimationTransition::kAnyState;
                if (pass == 0 ? !fromAny : t.fromIndex != run.current.state) continue;
                // Without this check a transition from any state would keep restarting its own
                // target for as long as its conditions held.
                if (fromAny && t.toIndex == run.current.state && !t.canTransitionToSelf) continue;
                if (!exitReached(state, t, before, run.current.time) || !conditionsHold(t)) continue;
                taken = &t;
                break;
            }
        }
        if (taken) startTransition(run, *taken);
    }
}

// --- play and cross-fade --------------------------------------------------------------------

bool AnimationController::findState(int32_t hash, int layer, std::string_view name, size_t& layerOut,
                                    int& stateOut) const {
    auto describe = [&] {
        return name.empty() ? "with hash " + std::to_string(hash) : "\"" + std::string(name) + "\"";
    };
    if (!ready()) {
        if (!warnedNoGraph_) {
            warnedNoGraph_ = true;
            log::warning(who() + " has no animation graph");
        }
        return false;
    }
    // A layer at or past the end is an error, while a negative one means a search through all
    // layers in order, where the first match wins. The outputs are set only when true is returned;
    // the name serves the messages alone.
    if (layer >= static_cast<int>(layers_.size())) {
        log::error(who() + ": no layer " + std::to_string(layer) + " in animation graph \"" + built_->name + "\"");
        return false;
    }
    for (size_t l = layer < 0 ? 0 : static_cast<size_t>(layer); l < layers_.size(); ++l) {
        int s = built_->layers[l].findState(hash);
        if (s >= 0) {
            layerOut = l;
            stateOut = s;
            return true;
        }
        if (layer >= 0) break;
    }
    log::error(who() + ": no state " + describe() +
               (layer >= 0 ? " in layer " + std::to_string(layer) : std::string()) + " of animation graph \"" +
               built_->name + "\"");
    return false;
}

// Switches at once and drops any running fade; playing the state that is already current restarts
// it at the given time. Calls on an inactive object are ignored, and a time that is not finite
// counts as 0.
void AnimationController::play(std::string_view state, int layer, float normalizedTime) {
    if (!object().activeInHierarchy()) return;
    size_t l;
    int s;
    if (!findState(nameToHash(state), layer, state, l, s)) return;
    layers_[l].current = {s, std::isfinite(normalizedTime) ? normalizedTime : 0.0f};
    layers_[l].next = {};
}

void AnimationController::play(int32_t stateHash, int layer, float normalizedTime) {
    if (!object().activeInHierarchy()) return;
    size_t l;
    int s;
    if (!findState(stateHash, layer, {}, l, s)) return;
    layers_[l].current = {s, std::isfinite(normalizedTime) ? normalizedTime : 0.0f};
    layers_[l].next = {};
}

void AnimationController::crossFade(int32_t stateHash, float seconds, int layer, float normalizedOffset) {
    if (!object().activeInHierarchy()) return;
    size_t l;
    int s;
    if (!findState(stateHash, layer, {}, l, s)) return;
    LayerRun& run = layers_[l];
    float offset = std::isfinite(normalizedOffset) ? normalizedOffset : 0.0f;
    // A cross-fade started during another makes the incoming state the one to fade from and drops
    // the outgoing one, as a layer blends two states at most.
    if (run.next.state >= 0) {
        run.current = run.next;
        run.next = {};
    }
    // With no time to fade over, or no state to fade from, the new state starts at once. NaN
    // seconds also end up here.
    if (!(seconds > 0) || run.current.state < 0) {
        run.current = {s, offset};
        return;
    }
    run.next = {s, offset};
    run.fadeElapsed = 0;
    run.fadeDuration = seconds;
}

void AnimationController::crossFade(std::string_view state, float seconds, int layer, float normalizedOffset) {
    if (!object().activeInHierarchy()) return;
    size_t l;
    int s;
    // Resolve by name first so that an unknown state is reported by its name.
    if (!findState(nameToHash(state), layer, state, l, s)) return;
    // Passing on the layer just found makes the second lookup search that layer alone and reach
    // the same state.
    crossFade(nameToHash(state), seconds, static_cast<int>(l), normalizedOffset);
}

// --- parameters ----------------------------------------------------------------------------

AnimationController::Value* AnimationController::parameter(int32_t hash, AnimationParameterType type,
                                                           std::string_view name) {
    // The flag is shared with findState, so a controller without a graph warns once, whether it is
    // first asked to play or to set a parameter.
    if (!ready()) {
        if (!warnedNoGraph_) {
            warnedNoGraph_ = true;
            log::warning(who() + " has no animation graph");
        }
        return nullptr;
    }
    auto describe = [&] { return name.empty() ? "with hash " + std::to_string(hash) : "\"" + std::string(name) + "\""; };
    int p = built_->findParameter(hash);
    if (p < 0) {
        warnOnce(hash, who() + ": no parameter " + describe() + " in animation graph \"" + built_->name + "\"");
        return nullptr;
    }
    auto actual = built_->parameters[static_cast<size_t>(p)].type;
    if (actual != type) {
        warnOnce(hash, who() + ": parameter " + describe() + " is a " + kAnimationParameterTypeNames[static_cast<size_t>(actual)].second +
                           ", not a " + kAnimationParameterTypeNames[static_cast<size_t>(type)].second);
        return nullptr;
    }
    // Points into values_, so it must be used at once and not kept: a rebuild for another graph
    // replaces the storage.
    return &values_[static_cast<size_t>(p)];
}

// Reading is lenient where setting is strict: an unknown name gives null without a warning, and
// the type is not checked. The getters turn null into 0 or false.
const AnimationController::Value* AnimationController::parameterValue(int32_t hash) const {
    if (!ready()) return nullptr;
    int p = built_->findParameter(hash);
    return p < 0 ? nullptr : &values_[static_cast<size_t>(p)];
}

void AnimationController::setFloat(int32_t hash, float value, std::string_view name) {
    if (Value* v = parameter(hash, AnimationParameterType::Float, name)) v->f = value;
}
void AnimationController::setInt(int32_t hash, int32_t value, std::string_view name) {
    if (Value* v = parameter(hash, AnimationParameterType::Int, name)) v->i = value;
}
void AnimationController::setBool(int32_t hash, bool value, std::string_view name) {
    if (Value* v = parameter(hash, AnimationParameterType::Bool, name)) v->b = value;
}
void AnimationController::setTriggerState(int32_t hash, bool on, std::string_view name) {
    if (Value* v = parameter(hash, AnimationParameterType::Trigger, name)) v->b = on;
}

float AnimationController::getFloat(std::string_view name) const {
    const Value* v = parameterValue(nameToHash(name));
    return v ? v->f : 0.0f;
}
int32_t AnimationController::getInt(std::string_view name) const {
    const Value* v = parameterValue(nameToHash(name));
    return v ? v->i : 0;
}
// Also works for a trigger, where true means that it is set and no transition has used it up yet.
bool AnimationController::getBool(std::string_view name) const {
    const Value* v = parameterValue(nameToHash(name));
    return v && v->b;
}

// --- state information ---------------------------------------------------------------------

namespace {
// The sign is tested before the cast, which would turn a negative layer into a huge index.
bool inRange(int layer, size_t count) { return layer >= 0 && static_cast<size_t>(layer) < count; }
}  // namespace

// ready() has to come before the range check, because it may rebuild layers_ and change their
// number. During a fade this describes the outgoing state; nextStateInfo gives the incoming one,
// and an empty result when no fade runs.
AnimationStateInfo AnimationController::currentStateInfo(int layer) const {
    if (!ready() || !inRange(layer, layers_.size())) return {};
    return infoOf(static_cast<size_t>(layer), layers_[static_cast<size_t>(layer)].current);
}

AnimationStateInfo AnimationController::nextStateInfo(int layer) const {
    if (!ready() || !inRange(layer, layers_.size())) return {};
    return infoOf(static_cast<size_t>(layer), layers_[static_cast<size_t>(layer)].next);
}

bool AnimationController::isInTransition(int layer) const {
    return ready() && inRange(layer, layers_.size()) && layers_[static_cast<size_t>(layer)].next.state >= 0;
}

float AnimationController::transitionProgress(int layer) const {
    if (!isInTransition(layer)) return 0;
    const LayerRun& run = layers_[static_cast<size_t>(layer)];
    return clamp01(run.fadeElapsed / run.fadeDuration);
}

// The span points into a buffer held by the layer, which the next call for that layer overwrites.
// nextClips uses a second buffer, so the two results can be held side by side.
std::span<const AnimationClipInfo> AnimationController::currentClips(int layer) const {
    if (!ready() || !inRange(layer, layers_.size())) return {};
    LayerRun& run = layers_[static_cast<size_t>(layer)];
    return clipsOf(static_cast<size_t>(layer), run.current, run.clips);
}

std::span<const AnimationClipInfo> AnimationController::nextClips(int layer) const {
    if (!ready() || !inRange(layer, layers_.size())) return {};
    LayerRun& run = layers_[static_cast<size_t>(layer)];
    return clipsOf(static_cast<size_t>(layer), run.next, run.nextClips);
}

// The view refers to the name inside the graph, not to a copy, so a caller that keeps it across a
// change of graph must copy it.
std::string_view AnimationController::currentStateName(int layer) const {
    if (!ready() || !inRange(layer, layers_.size())) return {};
    const Slot& s = layers_[static_cast<size_t>(layer)].current;
    return s.state < 0 ? std::string_view{} : std::string_view(stateOf(static_cast<size_t>(layer), s.state).name);
}

int AnimationController::layerCount() const { return ready() ? static_cast<int>(layers_.size()) : 0; }

// Layers of the same name resolve to the first. The -1 for an unknown name, if handed on to play
// or crossFade, means a search of all layers.
int AnimationController::layerIndex(std::string_view name) const {
    if (!ready()) return -1;
    for (size_t l = 0; l < built_->layers.size(); ++l)
        if (built_->layers[l].name == name) return static_cast<int>(l);
    return -1;
}

float AnimationController::layerWeight(int layer) const {
    if (!ready() || !inRange(layer, layers_.size())) return 0;
    return layers_[static_cast<size_t>(layer)].weight;
}

void AnimationController::setLayerWeight(int layer, float weight) {
    if (!ready() || !inRange(layer, layers_.size())) return;
    // Stored as given and clamped to 0..1 only when the pose is applied. On layer 0 the value can
    // be read back but has no effect on the pose.
    layers_[static_cast<size_t>(layer)].weight = weight;
}

ZAV_COMPONENT(AnimationController) {
    t.field("graph", &AnimationController::graph);
    t.field("speed", &AnimationController::speed);
    t.property("hasGraph", [](const AnimationController& a) { return a.hasGraph(); });
    t.property("state", [](const AnimationController& a) { return std::string(a.currentStateName()); });
    t.property("normalizedTime", [](const AnimationController& a) { return a.currentStateInfo().normalizedTime; });
    t.property("isInTransition", [](const AnimationController& a) { return a.isInTransition(); });
    t.opWith<std::string>("play", [](AnimationController& a, const std::string& s) { a.play(s); });
    t.opWith<std::string>("setTrigger", [](AnimationController& a, const std::string& s) { a.setTrigger(s); });
    t.opWith<std::string>("resetTrigger", [](AnimationController& a, const std::string& s) { a.resetTrigger(s); });
}

}  // namespace zav
