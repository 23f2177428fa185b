#pragma once
// Animation graphs: the states an animation controller can be in, the parameters
// that game code sets, and the transitions between states. A graph is content,
// shared read-only by every controller that uses it (crowd dancers share one, so
// a state name means the same state, with the same hash, on all of them).
//
// A controller's `graph` field in a scene holds either the graph's file name
// under content/animation/ without ".json" ("rider" -> content/animation/rider.json,
// loaded once and shared) or the graph itself:
//
//   {"name": "rider",
//    "parameters": [{"name": "Speed", "type": "float"},
//                   {"name": "isAirborne", "type": "bool"},
//                   {"name": "jump", "type": "trigger"}],
//    "layers": [{"name": "Base", "defaultState": "OnBike",
//      "states": [{"name": "OnBike", "blendParameter": "Speed", "loop": true,
//                  "motions": [{"clip": "MotoReverse", "threshold": -1, "length": 1.2},
//                              {"clip": "MotoIdle", "threshold": 0, "length": 2},
//                              {"clip": "MotoIdleToStart", "threshold": 0.5, "length": 1}]},
//                 {"name": "OffBike", "clip": "GetOff", "length": 1.5}],
//      "transitions": [{"from": "OnBike", "to": "OffBike", "duration": 0.2,
//                       "conditions": [{"parameter": "jump", "mode": "trigger"}]},
//                      {"from": "*", "to": "OnBike", "hasExitTime": true, "exitTime": 1}]}]}
//
// States: `name`, `clip` (defaults to the name), `length` in seconds at speed 1,
// `loop`, `speed`; or a one-dimensional blend of `motions` (clip, threshold,
// length; thresholds ascending) by the float parameter `blendParameter`.
// Parameters: `type` "float", "int", "bool" or "trigger", with `defaultFloat`,
// `defaultInt`, `defaultBool`. Transitions: `from` a state, or "*" (or omitted)
// for any state; `to`; `conditions`, all of which must hold, each a `parameter`,
// a `mode` ("greater", "less", "equals", "notEquals" against `threshold`, for
// float and int parameters; "true", "false" for bools; "trigger" for triggers);
// `hasExitTime` and `exitTime` (normalised: the transition may only fire once the
// state has played that far; in a looping state, each time it passes that point of
// a loop); `duration`, the cross-fade in seconds; `offset`, the normalised time the
// new state starts at; `canTransitionToSelf` (any-state transitions only).
//
// Clips that move things: the graph's `clips` give keyed curves to the clips its states
// and motions name. A clip is `name` and `curves`, one entry per moved object: `path`, the
// object's path below the controller's object ("" for the object itself, "Door/Leaf" for a
// grandchild), `position`, keys of its local position, and `rotation`, keys of its local
// rotation in Euler degrees; each key is `{"time": SECONDS, "value": [x, y, z]}`, times
// rising. A clip plays over its state's length (or its motion's): the state's normalised
// time times that length is the time the curves are read at (a looping state wraps, one
// that does not loop holds its last key). Between keys positions move linearly and
// rotations along the shorter arc; before the first key and after the last, the nearest
// key holds. Each frame the controller writes the sampled pose of the clips in play,
// blended by their weights and the cross-fade; an object that no playing clip moves keeps
// what it has. A clip name with no entry in `clips` moves nothing.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Codec.h"
#include "engine/math/Quat.h"
#include "engine/render/EnumText.h"

namespace zav {

// The name hash of states and parameters: 32-bit FNV-1a over the name's UTF-8
// bytes (offset basis 2166136261, prime 16777619), read as a signed 32-bit
// integer. It never changes between runs, builds or machines.
constexpr int32_t animationHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<int32_t>(h);
}

enum class AnimationParameterType : uint8_t { Float, Int, Bool, Trigger };
enum class AnimationConditionMode : uint8_t { Greater, Less, Equals, NotEquals, True, False, Trigger };

struct AnimationParameter {
    std::string name;
    AnimationParameterType type = AnimationParameterType::Float;
    float defaultFloat = 0;
    int32_t defaultInt = 0;
    bool defaultBool = false;
    int32_t hash = 0;  // filled by compile()
};

struct AnimationCondition {
    std::string parameter;
    AnimationConditionMode mode = AnimationConditionMode::Greater;
    float threshold = 0;
    int parameterIndex = -1;  // filled by compile()
};

// One clip of a blended state.
struct AnimationMotion {
    std::string clip;
    float threshold = 0;
    float length = 1;
    int clipIndex = -1;  // into AnimationGraph::clips; -1: a clip that moves nothing
};

// A key of a clip's curve: seconds from the clip's start, and a local position, or a local
// rotation in Euler degrees.
struct AnimationKey {
    float time = 0;
    Vec3 value;
};

// The curves of one object moved by a clip.
struct AnimationCurves {
    std::string path;  // below the controller's object; "" for the object itself
    std::vector<AnimationKey> position;
    std::vector<AnimationKey> rotation;
    std::vector<Quat> rotationQuats;  // filled by compile()
    int target = -1;                  // index into AnimationGraph::targets, filled by compile()

    Vec3 samplePosition(float t) const;
    Quat sampleRotation(float t) const;
};

struct AnimationClip {
    std::string name;
    std::vector<AnimationCurves> curves;
};

struct AnimationState {
    std::string name;
    std::string clip;
    float length = 1;
    bool loop = false;
    float speed = 1;
    std::string blendParameter;
    std::vector<AnimationMotion> motions;
    int32_t hash = 0;            // filled by compile()
    int32_t fullPathHash = 0;    // hash of "<layer name>.<state name>"
    int blendParameterIndex = -1;
    int clipIndex = -1;          // into AnimationGraph::clips; -1: a clip that moves nothing
};

struct AnimationTransition {
    std::string from;  // a state's name; "*" or empty: any state
    std::string to;
    std::vector<AnimationCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;
    float duration = 0.25f;
    float offset = 0;
    bool canTransitionToSelf = false;
    static constexpr int kAnyState = -1;
    int fromIndex = kAnyState;  // filled by compile()
    int toIndex = -1;
};

struct AnimationLayer {
    std::string name;
    float weight = 1;
    std::string defaultState;  // empty: the first state
    std::vector<AnimationState> states;
    std::vector<AnimationTransition> transitions;
    int defaultIndex = 0;  // filled by compile()

    // Index of the state with that name hash, or -1.
    int findState(int32_t hash) const;
};

struct AnimationGraph {
    std::string name;
    std::vector<AnimationParameter> parameters;
    std::vector<AnimationLayer> layers;
    std::vector<AnimationClip> clips;
    // Every distinct path the clips move, filled by compile().
    std::vector<std::string> targets;

    // Checks the names (every transition's states, every condition's parameter and mode,
    // lengths above zero, ...) and fills the hashes and indices. Throws FieldError with the
    // JSON path of the fault. Run once after building a graph by hand.
    void compile();
    // Index of the parameter with that name hash, or -1.
    int findParameter(int32_t hash) const;
};

using AnimationGraphRef = std::shared_ptr<const AnimationGraph>;

// Graph files, loaded once each and shared.
class AnimationGraphLibrary {
public:
    // Where graph files are looked up; "content/animation" (from the working folder) by default.
    static void setFolder(std::filesystem::path folder);
    static const std::filesystem::path& folder();
    // The graph of `name` (folder/name.json). Throws FieldError when the name is not a
    // plain relative name, the file is missing or unreadable, or the graph is bad.
    static AnimationGraphRef load(std::string_view name);
    static void clear();
};

inline constexpr std::array<std::pair<AnimationParameterType, const char*>, 4> kAnimationParameterTypeNames{
    {{AnimationParameterType::Float, "float"},
     {AnimationParameterType::Int, "int"},
     {AnimationParameterType::Bool, "bool"},
     {AnimationParameterType::Trigger, "trigger"}}};
ZAV_ENUM_TEXT_CODEC(AnimationParameterType, kAnimationParameterTypeNames);

inline constexpr std::array<std::pair<AnimationConditionMode, const char*>, 7> kAnimationConditionModeNames{
    {{AnimationConditionMode::Greater, "greater"},
     {AnimationConditionMode::Less, "less"},
     {AnimationConditionMode::Equals, "equals"},
     {AnimationConditionMode::NotEquals, "notEquals"},
     {AnimationConditionMode::True, "true"},
     {AnimationConditionMode::False, "false"},
     {AnimationConditionMode::Trigger, "trigger"}}};
ZAV_ENUM_TEXT_CODEC(AnimationConditionMode, kAnimationConditionModeNames);

template <>
struct Codec<AnimationGraphRef> {
    static std::string typeName() { return "animation graph"; }
    static void load(AnimationGraphRef& v, const nlohmann::json& j, LoadContext& ctx);
    static bool print(const AnimationGraphRef& v, PrintPath rest, std::string& out);
    static void remap(AnimationGraphRef&, const RefRemap&) {}
};

}  // namespace zav
