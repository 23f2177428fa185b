/*
 * Turns authored animation graphs into checked, index-linked data and hands them out as shared
 * read-only objects. JSON is read through the field tables at the end of the file, then compile()
 * validates the result and fills in hashes, indices and quaternions, so a graph must be compiled
 * before its states are looked up or its curves sampled. Graphs named in a field come from a
 * process-wide cache keyed by name, while graphs written out in the field are parsed on the spot
 * and not cached. Errors are thrown as FieldError, in compile() with the JSON path of the faulty
 * element.
 */
#include "engine/animation/AnimationGraph.h"

#include <algorithm>
#include <cmath>

#include <map>

#include "engine/core/Registry.h"
#include "engine/io/Files.h"
#include "engine/scene/ContentFiles.h"

namespace zav {

// Compares the hashes stored by compile(), so before that it finds nothing useful. compile()
// refuses equal hashes within a layer, so at most one state can match.
int AnimationLayer::findState(int32_t hash) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].hash == hash) return static_cast<int>(i);
    return -1;
}

// Depends on the hashes set in the first loop of compile(); the state and condition checks there
// call it only after that loop has finished.
int AnimationGraph::findParameter(int32_t hash) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].hash == hash) return static_cast<int>(i);
    return -1;
}

namespace {

// Builds a JSON path from its parts, each with a leading slash: {"layers", "0"} gives "/layers/0".
// Results can therefore be appended to one another directly.
std::string at(std::initializer_list<std::string> parts) {
    std::string p;
    for (auto& s : parts) p += "/" + s;
    return p;
}

// Ordering and equality modes need a number, true and false need a bool, and trigger needs a
// trigger. A bool therefore cannot be tested with equals, nor a trigger with true.
bool modeFits(AnimationConditionMode mode, AnimationParameterType type) {
    using M = AnimationConditionMode;
    using T = AnimationParameterType;
    switch (mode) {
        case M::Greater:
        case M::Less:
        case M::Equals:
        case M::NotEquals: return type == T::Float || type == T::Int;
        case M::True:
        case M::False: return type == T::Bool;
        case M::Trigger: return type == T::Trigger;
    }
    // Reached only by a value outside the enumerators, which then suits no parameter.
    return false;
}

// The threshold of a condition on an int parameter: a number within the 32-bit range
// (2^31 itself is not), and a whole one where it is tested for equality.
void checkIntThreshold(const AnimationCondition& c, const std::string& path) {
    const float t = c.threshold;
    // Both bounds are powers of two and so exact as floats. Writing the test as a negated range
    // also refuses NaN, since each comparison with NaN is false.
    if (!(t >= -2147483648.0f && t < 2147483648.0f))
        throw FieldError("the threshold of int parameter \"" + c.parameter + "\" must be a number within the 32-bit integer range",
                         path);
    const bool equality = c.mode == AnimationConditionMode::Equals || c.mode == AnimationConditionMode::NotEquals;
    // A threshold of 2.5 passes for greater or less, where it still splits the integers, but not
    // for equals or notEquals, where no integer could match it.
    if (equality && t != std::trunc(t))
        throw FieldError("the threshold of int parameter \"" + c.parameter + "\" must be a whole number", path);
}

// Checks one key list and changes nothing. An empty list passes, because a curve may move only
// position or only rotation.
void compileKeys(const std::vector<AnimationKey>& keys, const std::string& path) {
    for (size_t k = 0; k < keys.size(); ++k) {
        const auto& key = keys[k];
        std::string kp = path + "/" + std::to_string(k);
        if (!std::isfinite(key.time)) throw FieldError("a key's time must be a number", kp + "/time");
        // Times must rise strictly, not just stay level: keyAt divides by the gap between
        // neighbouring keys, and two keys at the same time would make that gap 0.
        if (k > 0 && !(key.time > keys[k - 1].time)) throw FieldError("key times must rise from one key to the next", kp + "/time");
        if (!std::isfinite(key.value.x) || !std::isfinite(key.value.y) || !std::isfinite(key.value.z))
            throw FieldError("a key's value must be three numbers", kp + "/value");
    }
}

// The keys around time t: the index of the later one and the weight of it (0 before the first key).
size_t keyAt(const std::vector<AnimationKey>& keys, float t, float& w) {
    // A weight of 0 means "use the returned key alone". Both ends return it, so callers need no
    // neighbour there. The list must not be empty; with a single key, one of the two end tests
    // takes any ordinary time.
    w = 0;
    if (t <= keys.front().time) return 0;
    if (t >= keys.back().time) return keys.size() - 1;
    // Here t lies strictly between the first and last key, so the search stops inside the list.
    // With keys at 0, 1 and 3 seconds and t = 2.5, b ends at 2 and w is (2.5 - 1) / (3 - 1) =
    // 0.75.
    size_t b = 1;
    while (keys[b].time < t) ++b;
    w = (t - keys[b - 1].time) / (keys[b].time - keys[b - 1].time);
    return b;
}

}  // namespace

// Call only when the curve has position keys, since keyAt reads the first and last one.
Vec3 AnimationCurves::samplePosition(float t) const {
    float w;
    size_t b = keyAt(position, t, w);
    // Returning early also keeps b - 1 from being formed when b is 0, at or before the first key.
    if (w <= 0) return position[b].value;
    return position[b - 1].value + (position[b].value - position[b - 1].value) * w;
}

// Takes times from the rotation keys but values from rotationQuats, which compile() fills in the
// same order, so one index serves both. The curve must have rotation keys.
Quat AnimationCurves::sampleRotation(float t) const {
    float w;
    size_t b = keyAt(rotation, t, w);
    if (w <= 0) return rotationQuats[b];
    return slerp(rotationQuats[b - 1], rotationQuats[b], w);
}

// The order matters: parameters are hashed first because blended states and conditions look them
// up, clips come before the states that name them, and each layer's states are hashed before its
// default state and transitions are resolved. A throw leaves the graph partly filled.
void AnimationGraph::compile() {
    for (size_t p = 0; p < parameters.size(); ++p) {
        auto& param = parameters[p];
        if (param.name.empty()) throw FieldError("a parameter needs a name", at({"parameters", std::to_string(p), "name"}));
        param.hash = animationHash(param.name);
        // Only earlier parameters are compared, as their hashes are already set. The test is on
        // hashes, so two different names with the same hash are refused too; lookups could not
        // tell them apart.
        for (size_t q = 0; q < p; ++q)
            if (parameters[q].hash == param.hash)
                throw FieldError("parameter \"" + param.name + "\" is declared twice", at({"parameters", std::to_string(p)}));
    }
    // Emptied first, like rotationQuats below, so that compiling again does not append to the old
    // entries.
    targets.clear();
    for (size_t c = 0; c < clips.size(); ++c) {
        auto& clip = clips[c];
        std::string cp = at({"clips", std::to_string(c)});
        if (clip.name.empty()) throw FieldError("a clip needs a name", cp + "/name");
        for (size_t q = 0; q < c; ++q)
            if (clips[q].name == clip.name) throw FieldError("clip \"" + clip.name + "\" is declared twice", cp);
        for (size_t k = 0; k < clip.curves.size(); ++k) {
            auto& cv = clip.curves[k];
            std::string kp = cp + at({"curves", std::to_string(k)});
            if (cv.position.empty() && cv.rotation.empty())
                throw FieldError("a clip's curves need position or rotation keys", kp);
            compileKeys(cv.position, kp + "/position");
            compileKeys(cv.rotation, kp + "/rotation");
            cv.rotationQuats.clear();
            for (auto& key : cv.rotation) cv.rotationQuats.push_back(Quat::euler(key.value));
            // Curves with the same path share one target, across clips as well. Paths "Door",
            // "Lamp", "Door" get targets 0, 1, 0: for a new path, find returns the end, whose
            // distance from the start is the index that push_back then fills.
            auto it = std::find(targets.begin(), targets.end(), cv.path);
            cv.target = static_cast<int>(it - targets.begin());
            if (it == targets.end()) targets.push_back(cv.path);
        }
    }
    // A name without a clip gives -1 and no error, so states and motions may name clips that have
    // no curves.
    auto clipIndex = [&](const std::string& name) {
        for (size_t c = 0; c < clips.size(); ++c)
            if (clips[c].name == name) return static_cast<int>(c);
        return -1;
    };
    if (layers.empty()) throw FieldError("an animation graph needs at least one layer", "/layers");
    for (size_t l = 0; l < layers.size(); ++l) {
        auto& layer = layers[l];
        std::string lp = at({"layers", std::to_string(l)});
        if (layer.states.empty()) throw FieldError("a layer needs at least one state", lp + "/states");
        for (size_t s = 0; s < layer.states.size(); ++s) {
            auto& st = layer.states[s];
            std::string sp = lp + at({"states", std::to_string(s)});
            if (st.name.empty()) throw FieldError("a state needs a name", sp + "/name");
            st.hash = animationHash(st.name);
            // The layer name is part of this hash, so state "OnBike" in layer "Base" is hashed as
            // "Base.OnBike". The duplicate check below covers one layer only; different layers may
            // reuse a state name.
            st.fullPathHash = animationHash(layer.name + "." + st.name);
            for (size_t q = 0; q < s; ++q)
                if (layer.states[q].hash == st.hash)
                    throw FieldError("state \"" + st.name + "\" is declared twice in the layer", sp);
            // A state without motions is a plain one: its own length and clip count, and the blend
            // checks are skipped. For a blended state each motion's length is checked instead.
            if (st.motions.empty()) {
                if (!(st.length > 0)) throw FieldError("a state's length must be above 0 seconds", sp + "/length");
                if (st.clip.empty()) st.clip = st.name;
                st.clipIndex = clipIndex(st.clip);
                continue;
            }
            // The index may be -1, so it is tested before it is used to read the parameter's type.
            st.blendParameterIndex = findParameter(animationHash(st.blendParameter));
            if (st.blendParameterIndex < 0 ||
                parameters[static_cast<size_t>(st.blendParameterIndex)].type != AnimationParameterType::Float)
                throw FieldError("a blended state needs a float blendParameter; \"" + st.blendParameter + "\" is none",
                                 sp + "/blendParameter");
            for (size_t m = 0; m < st.motions.size(); ++m) {
                auto& mo = st.motions[m];
                std::string mp = sp + at({"motions", std::to_string(m)});
                if (!(mo.length > 0)) throw FieldError("a motion's length must be above 0 seconds", mp + "/length");
                mo.clipIndex = clipIndex(mo.clip);
                // Strictly rising thresholds keep the motions sorted and leave a gap above 0
                // between neighbours.
                if (m > 0 && !(mo.threshold > st.motions[m - 1].threshold))
                    throw FieldError("motion thresholds must rise from one motion to the next", mp + "/threshold");
            }
        }
        // Index 0 is valid because a layer without states was refused above.
        layer.defaultIndex = 0;
        if (!layer.defaultState.empty()) {
            layer.defaultIndex = layer.findState(animationHash(layer.defaultState));
            if (layer.defaultIndex < 0)
                throw FieldError("no state \"" + layer.defaultState + "\" in the layer", lp + "/defaultState");
        }
        for (size_t t = 0; t < layer.transitions.size(); ++t) {
            auto& tr = layer.transitions[t];
            std::string tp = lp + at({"transitions", std::to_string(t)});
            // kAnyState has the same value, -1, that findState returns for an unknown name. The
            // throw below is what keeps a misspelt "from" from turning into a transition out of
            // any state.
            tr.fromIndex = AnimationTransition::kAnyState;
            if (!tr.from.empty() && tr.from != "*") {
                tr.fromIndex = layer.findState(animationHash(tr.from));
                if (tr.fromIndex < 0) throw FieldError("no state \"" + tr.from + "\" in the layer", tp + "/from");
            }
            tr.toIndex = layer.findState(animationHash(tr.to));
            if (tr.toIndex < 0) throw FieldError("no state \"" + tr.to + "\" in the layer", tp + "/to");
            // With neither, nothing would limit when the transition fires.
            if (tr.conditions.empty() && !tr.hasExitTime)
                throw FieldError("a transition needs a condition or an exit time", tp);
            if (tr.duration < 0) throw FieldError("a cross-fade cannot last less than 0 seconds", tp + "/duration");
            for (size_t c = 0; c < tr.conditions.size(); ++c) {
                auto& cond = tr.conditions[c];
                std::string cp = tp + at({"conditions", std::to_string(c)});
                cond.parameterIndex = findParameter(animationHash(cond.parameter));
                if (cond.parameterIndex < 0)
                    throw FieldError("no parameter \"" + cond.parameter + "\" in the graph", cp + "/parameter");
                const AnimationParameterType type = parameters[static_cast<size_t>(cond.parameterIndex)].type;
                if (!modeFits(cond.mode, type))
                    throw FieldError("condition mode does not suit parameter \"" + cond.parameter + "\"", cp + "/mode");
                // An int parameter is compared as a 32-bit integer: its threshold must be one.
                if (type == AnimationParameterType::Int) checkIntThreshold(cond, cp + "/threshold");
            }
        }
    }
}

// --- graph files ---------------------------------------------------------------------------

namespace {

struct Library {
    std::filesystem::path folder = "content/animation";
    // Keyed by the name as requested, without folder or extension. The transparent comparator lets
    // load() search with a string_view without building a string.
    std::map<std::string, AnimationGraphRef, std::less<>> graphs;
};
Library& library() {
    static Library lib;
    return lib;
}

// Graphs refer to no scene objects.
struct NoObjects : LoadContext {
    SceneObject* resolve(std::string_view) override { return nullptr; }
};

// Fills a fresh graph from the JSON and compiles it before anyone else sees it. The result is
// returned as a pointer to const, so holders share the graph without changing it.
AnimationGraphRef parseGraph(const nlohmann::json& j, LoadContext& ctx) {
    auto g = std::make_shared<AnimationGraph>();
    codec_detail::loadRecord(recordInfo(typeid(AnimationGraph), "AnimationGraph"), g.get(), j, ctx);
    g->compile();
    return g;
}

}  // namespace

void AnimationGraphLibrary::setFolder(std::filesystem::path folder) {
    library().folder = std::move(folder);
    // Cached names do not include the folder, so entries from the old folder would otherwise
    // answer for the new one. Graphs still held elsewhere stay alive through their shared
    // pointers.
    library().graphs.clear();
}

const std::filesystem::path& AnimationGraphLibrary::folder() { return library().folder; }

AnimationGraphRef AnimationGraphLibrary::load(std::string_view name) {
    auto& lib = library();
    // Only names that passed the check below are ever stored, so a hit needs no second check.
    if (auto it = lib.graphs.find(name); it != lib.graphs.end()) return it->second;
    // A graph name can never leave the graph folder.
    if (!content::plainName(name)) throw FieldError(content::refusal(name, "animation graph"));
    std::filesystem::path file = lib.folder / (std::string(name) + ".json");
    std::string text;
    try {
        text = files::readText(file);
    } catch (const std::exception& e) {
        throw FieldError("cannot read animation graph \"" + std::string(name) + "\": " + e.what());
    }
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        throw FieldError("animation graph " + file.string() + " is not valid JSON: " + e.what());
    }
    NoObjects none;
    AnimationGraphRef g;
    try {
        g = parseGraph(j, none);
    } catch (const FieldError& e) {
        // Adds the file name and moves the path inside the graph into the message; an empty path
        // is shown as "/", the graph as a whole.
        throw FieldError("animation graph " + file.string() + " at " + (e.path.empty() ? "/" : e.path) + ": " + e.what());
    }
    // Stored only after parsing and compiling succeed, so a file that failed is read again on the
    // next request.
    lib.graphs.emplace(std::string(name), g);
    return g;
}

// Later loads read the files again, while controllers holding a graph keep the old one.
void AnimationGraphLibrary::clear() { library().graphs.clear(); }

void Codec<AnimationGraphRef>::load(AnimationGraphRef& v, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (j.is_string()) {
        v = AnimationGraphLibrary::load(j.get<std::string>());
        return;
    }
    if (!j.is_object()) codec_detail::wrong(j, "an animation graph name, an animation graph or null");
    // A graph written out in place belongs to this field alone and is parsed with the caller's
    // context. The field is assigned only once parsing succeeds, so a throw leaves its former
    // value.
    v = parseGraph(j, ctx);
}

// An empty remaining path prints the graph's name; a longer one is followed into the graph's own
// fields. Without a graph there is nothing to follow, so a longer path returns false.
bool Codec<AnimationGraphRef>::print(const AnimationGraphRef& v, PrintPath rest, std::string& out) {
    if (!v) {
        if (!rest.empty()) return false;
        out = "none";
        return true;
    }
    if (rest.empty()) {
        out = v->name.empty() ? "(unnamed graph)" : v->name;
        return true;
    }
    return codec_detail::printRecord(recordInfo(typeid(AnimationGraph), "AnimationGraph"), v.get(), rest, out);
}

// The strings in these tables are the keys used in graph JSON, so changing one changes the content
// format. Members that compile() derives, such as hashes and indices, are left out.
ZAV_RECORD(AnimationParameter) {
    t.field("name", &AnimationParameter::name);
    t.field("type", &AnimationParameter::type);
    t.field("defaultFloat", &AnimationParameter::defaultFloat);
    t.field("defaultInt", &AnimationParameter::defaultInt);
    t.field("defaultBool", &AnimationParameter::defaultBool);
}

ZAV_RECORD(AnimationCondition) {
    t.field("parameter", &AnimationCondition::parameter);
    t.field("mode", &AnimationCondition::mode);
    t.field("threshold", &AnimationCondition::threshold);
}

ZAV_RECORD(AnimationMotion) {
    t.field("clip", &AnimationMotion::clip);
    t.field("threshold", &AnimationMotion::threshold);
    t.field("length", &AnimationMotion::length);
}

ZAV_RECORD(AnimationKey) {
    t.field("time", &AnimationKey::time);
    t.field("value", &AnimationKey::value);
}

// Rotation is listed as its Euler keys; the quaternions and the target index are derived from the
// listed fields.
ZAV_RECORD(AnimationCurves) {
    t.field("path", &AnimationCurves::path);
    t.field("position", &AnimationCurves::position);
    t.field("rotation", &AnimationCurves::rotation);
}

ZAV_RECORD(AnimationClip) {
    t.field("name", &AnimationClip::name);
    t.field("curves", &AnimationClip::curves);
}

ZAV_RECORD(AnimationState) {
    t.field("name", &AnimationState::name);
    t.field("clip", &AnimationState::clip);
    t.field("length", &AnimationState::length);
    t.field("loop", &AnimationState::loop);
    t.field("speed", &AnimationState::speed);
    t.field("blendParameter", &AnimationState::blendParameter);
    t.field("motions", &AnimationState::motions);
}

ZAV_RECORD(AnimationTransition) {
    t.field("from", &AnimationTransition::from);
    t.field("to", &AnimationTransition::to);
    t.field("conditions", &AnimationTransition::conditions);
    t.field("hasExitTime", &AnimationTransition::hasExitTime);
    t.field("exitTime", &AnimationTransition::exitTime);
    t.field("duration", &AnimationTransition::duration);
    t.field("offset", &AnimationTransition::offset);
    t.field("canTransitionToSelf", &AnimationTransition::canTransitionToSelf);
}

ZAV_RECORD(AnimationLayer) {
    t.field("name", &AnimationLayer::name);
    t.field("weight", &AnimationLayer::weight);
    t.field("defaultState", &AnimationLayer::defaultState);
    t.field("states", &AnimationLayer::states);
    t.field("transitions", &AnimationLayer::transitions);
}

// The targets list is left out because compile() gathers it from the clips' paths.
ZAV_RECORD(AnimationGraph) {
    t.field("name", &AnimationGraph::name);
    t.field("parameters", &AnimationGraph::parameters);
    t.field("layers", &AnimationGraph::layers);
    t.field("clips", &AnimationGraph::clips);
}

}  // namespace zav
