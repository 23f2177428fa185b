#pragma once
// An animation controller: plays the states of an animation graph on a
// character. Game code sets the graph's parameters; each frame the controller
// advances its states by the frame's game time (times `speed`), so it halts
// while the time scale is 0, and follows the first transition whose conditions
// hold. A transition that uses a trigger consumes it.
//
// Per layer the controller is in one state, or fading from one state into the
// next over a fixed number of seconds; both states advance during the fade,
// and no other transition is taken until it ends. Normalised time is the
// state's time divided by its length: 0 at its start, 1 at its end, and it goes
// on rising (a looping state's whole part counts the loops played; a state that
// does not loop holds its last pose past 1).
//
// Clips that move things (see AnimationGraph.h): after advancing, each frame the
// controller writes the local position and rotation of every object its playing
// clips move, found by path below its own object (looked up again while missing).
// Layers after the first blend over the ones before by their weight.
//
// Names or hashes: every state and parameter can be named either way;
// nameToHash gives the hash (see animationHash). Asking for a state that the
// graph does not have logs an error and changes nothing; a controller whose object is
// inactive (a hidden character) ignores play and crossFade, so that it does not come back
// in the middle of a state asked for while it was away; setting a parameter
// that it does not have logs a warning (once per parameter and controller).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationGraph.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace zav {

struct AnimationStateInfo {
    int32_t shortNameHash = 0;  // 0: no state (no graph, or no next state)
    int32_t fullPathHash = 0;   // hash of "<layer name>.<state name>" ("Base Layer.Mortal")
    float normalizedTime = 0;
    float length = 0;           // seconds at speed 1
    float speed = 1;            // the state's own speed
    bool loop = false;
    // The state's name, plain or qualified by its layer's name.
    bool isName(std::string_view name) const {
        int32_t h = animationHash(name);
        return shortNameHash != 0 && (h == shortNameHash || h == fullPathHash);
    }
};

// A clip playing in a state, with its weight within the state (1 for a plain state,
// the blend weights of a blended state; clips of weight 0 are left out).
struct AnimationClipInfo {
    std::string_view clip;
    float weight = 0;
};

class AnimationController : public Component {
public:
    AnimationGraphRef graph;  // empty: nothing plays
    float speed = 1;          // multiplies the game time the states advance by

    static constexpr int32_t nameToHash(std::string_view name) { return animationHash(name); }
    bool hasGraph() const { return graph != nullptr; }

    // Jumps at once to a state at a normalised time; a fade in progress is dropped.
    // Layer -1: the first layer that has the state.
    void play(std::string_view state, int layer = -1, float normalizedTime = 0);
    void play(int32_t stateHash, int layer = -1, float normalizedTime = 0);
    // Fades from the current state into another over `seconds`; the new state starts at
    // `normalizedOffset`. A fade in progress is completed at once first. 0 seconds: play.
    void crossFade(std::string_view state, float seconds, int layer = -1, float normalizedOffset = 0);
    void crossFade(int32_t stateHash, float seconds, int layer = -1, float normalizedOffset = 0);

    void setFloat(std::string_view name, float value) { setFloat(nameToHash(name), value, name); }
    void setFloat(int32_t hash, float value) { setFloat(hash, value, {}); }
    void setInt(std::string_view name, int32_t value) { setInt(nameToHash(name), value, name); }
    void setInt(int32_t hash, int32_t value) { setInt(hash, value, {}); }
    void setBool(std::string_view name, bool value) { setBool(nameToHash(name), value, name); }
    void setBool(int32_t hash, bool value) { setBool(hash, value, {}); }
    void setTrigger(std::string_view name) { setTriggerState(nameToHash(name), true, name); }
    void setTrigger(int32_t hash) { setTriggerState(hash, true, {}); }
    void resetTrigger(std::string_view name) { setTriggerState(nameToHash(name), false, name); }
    void resetTrigger(int32_t hash) { setTriggerState(hash, false, {}); }
    // Current values (the default for an unknown parameter: 0 / false).
    float getFloat(std::string_view name) const;
    int32_t getInt(std::string_view name) const;
    bool getBool(std::string_view name) const;  // also whether a trigger is set

    AnimationStateInfo currentStateInfo(int layer = 0) const;
    // The state being faded into; all zero when there is no fade.
    AnimationStateInfo nextStateInfo(int layer = 0) const;
    bool isInTransition(int layer = 0) const;
    // Progress of the fade, 0..1 (0 when there is none).
    float transitionProgress(int layer = 0) const;
    // The clips of the current state / of the state being faded into.
    std::span<const AnimationClipInfo> currentClips(int layer = 0) const;
    std::span<const AnimationClipInfo> nextClips(int layer = 0) const;
    // Name of the current state ("" without one), for printing and messages.
    std::string_view currentStateName(int layer = 0) const;

    int layerCount() const;
    int layerIndex(std::string_view name) const;  // -1 when unknown
    float layerWeight(int layer) const;
    void setLayerWeight(int layer, float weight);

    // Advances every layer by `seconds` of game time (the frame loop passes the frame delta).
    void advance(float seconds);
    // Writes the pose of the clips in play to the objects they move.
    void applyPose();
    void onUpdate() override;

private:
    struct Slot {
        int state = -1;
        float time = 0;  // normalised
    };
    struct Value {
        float f = 0;
        int32_t i = 0;
        bool b = false;
    };
    struct LayerRun {
        Slot current, next;
        float fadeElapsed = 0, fadeDuration = 0;
        float weight = 1;
        std::array<AnimationClipInfo, 2> clips{}, nextClips{};
    };

    bool ready() const;  // builds the run-time state when the graph changed; false without a graph
    void rebuild() const;
    const AnimationState& stateOf(size_t layer, int index) const;
    float stateLength(const AnimationState& s) const;
    std::span<const AnimationClipInfo> clipsOf(size_t layer, const Slot& slot, std::array<AnimationClipInfo, 2>& buf) const;
    AnimationStateInfo infoOf(size_t layer, const Slot& slot) const;
    void advanceSlot(size_t layer, Slot& slot, float seconds);
    bool conditionsHold(const AnimationTransition& t) const;
    bool exitReached(const AnimationState& s, const AnimationTransition& t, float before, float now) const;
    void startTransition(LayerRun& run, const AnimationTransition& t);
    bool findState(int32_t hash, int layer, std::string_view name, size_t& layerOut, int& stateOut) const;
    void setFloat(int32_t hash, float value, std::string_view name);
    void setInt(int32_t hash, int32_t value, std::string_view name);
    void setBool(int32_t hash, bool value, std::string_view name);
    void setTriggerState(int32_t hash, bool on, std::string_view name);
    Value* parameter(int32_t hash, AnimationParameterType type, std::string_view name);
    const Value* parameterValue(int32_t hash) const;
    void warnOnce(int32_t key, const std::string& text);
    struct PoseSum {
        Vec3 position;
        Quat rotation{0, 0, 0, 0};
        float positionWeight = 0, rotationWeight = 0;
    };
    void addClip(size_t layer, const Slot& slot, float weight);
    void addCurves(int clipIndex, float seconds, float weight);
    std::string who() const;

    // Run-time state, rebuilt when `graph` is replaced.
    mutable const AnimationGraph* built_ = nullptr;
    mutable AnimationGraphRef keep_;
    mutable std::vector<LayerRun> layers_;
    mutable std::vector<Value> values_;
    mutable std::vector<Ref<Transform>> targets_;  // one per path of the graph's targets
    mutable std::vector<PoseSum> pose_, layerPose_;
    std::vector<int32_t> warned_;
    mutable bool warnedNoGraph_ = false;
};

}  // namespace zav
