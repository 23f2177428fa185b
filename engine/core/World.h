#pragma once
// The running game: every scene object, the frame loop, game time, input and
// the random generator.
//
// One frame, in order:
//   1. input has been sampled (the caller fed Input before step());
//      the before-frame hook runs (script commands);
//   2. components created or activated since the last frame get their start call;
//   3. physics steps: while enough scaled time has accumulated, every component's
//      onPhysicsStep, then the physics world steps one fixed step, then trigger
//      and collision reports are delivered;
//   4. the main-thread task queue runs what was posted to it (TaskQueue.h), then every
//      component's onUpdate;
//   5. delayed sequences resume, then the timed calls that are due run (Scheduling.cpp);
//   6. every component's onLateUpdate;
//   7. the after-frame hook (drawing);
//   8. objects destroyed during the frame are freed; input edges are cleared.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TaskQueue.h"
#include "engine/core/Time.h"

namespace zav {

struct OperationInfo;

// What the world needs of a physics backend; the physics layer installs one.
class PhysicsHooks {
public:
    virtual ~PhysicsHooks() = default;
    // One fixed step of the physics world, then delivery of trigger and collision reports.
    virtual void stepAndReport(float fixedDelta) = 0;
    // An object's transform was moved by code (teleport its bodies), or its components changed.
    virtual void objectDestroyed(SceneObject&) {}
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- objects -----------------------------------------------------------------------------
    // A new, active, empty object (under `parent` if given); its lifecycle starts at once.
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    // The same, but its lifecycle waits for awaken() (the scene loader fills fields first).
    SceneObject& createObjectLoading(std::string name, SceneObject* parent = nullptr);
    // Starts the lifecycle of objects created by createObjectLoading, in the order given.
    void awaken(const std::vector<SceneObject*>& objects);
    // Destroys an object with its children and components. Handles read empty at once;
    // the memory is freed at the end of the frame.
    void destroy(SceneObject& object);
    void destroy(Component& component);
    // A deep copy of a hierarchy (templates): references inside it point into the copy.
    // Throws std::runtime_error when a component cannot be copied.
    SceneObject& instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    // Marks a root object to survive scene loads (a child is lifted to the root first).
    void keepAcrossLoads(SceneObject& object);
    // Destroys every object that does not survive scene loads, at once (between frames).
    void clearScene();

    // --- searches ----------------------------------------------------------------------------
    // First component of a type on an active object, in creation order.
    template <class T>
    T* findFirst(bool includeInactive = false) const {
        for (auto& o : objects_) {
            if (o->destroyed_ || (!includeInactive && !o->activeInHierarchy_)) continue;
            if (auto* c = o->getComponent<T>()) return c;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> findAll(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& o : objects_) {
            if (o->destroyed_ || (!includeInactive && !o->activeInHierarchy_)) continue;
            for (T* c : o->getComponents<T>()) out.push_back(c);
        }
        return out;
    }
    Component* findFirst(std::string_view typeName, bool includeInactive = false) const;
    // The first active object, in creation order, for which pred(object) holds; allocates nothing.
    template <class Pred>
    SceneObject* findObjectIf(Pred pred) const {
        for (auto& o : objects_)
            if (!o->destroyed_ && o->activeInHierarchy_ && pred(*o)) return o.get();
        return nullptr;
    }
    // An active object by name.
    SceneObject* findObject(std::string_view name) const;
    std::vector<SceneObject*> findObjectsWithTag(std::string_view tag) const;
    SceneObject* findObjectWithTag(std::string_view tag) const;
    // By path from the scene root ("Canvas/Shop/Buy"), active or not.
    SceneObject* findByPath(std::string_view path) const;
    std::vector<SceneObject*> roots() const;
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
    size_t objectCount() const;

    // --- the frame loop ----------------------------------------------------------------------
    void step(float realDelta);
    // Raises onQuit on every live component (the application-quit call), once.
    void quit();
    // The run's orderly end (a quit, the window closed, the run's length reached): onQuit
    // unless quit() has raised it, then the preferences written if they changed since last
    // written. Throws std::runtime_error when they cannot be.
    void end();

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Input& input() { return input_; }
    Random& random() { return random_; }

    void setPhysics(PhysicsHooks* physics) { physics_ = physics; }
    PhysicsHooks* physics() const { return physics_; }
    // How many times a watched transform (Transform::watch) changed: while it reads the same,
    // none did.
    uint64_t watchedChanges() const { return watchedChanges_; }
    // How many times an object's layer was set: while it reads the same, no layer changed.
    uint64_t layerChanges() const { return layerChanges_; }
    // Actions posted from any thread, run on the main thread before the updates.
    TaskQueue& tasks() { return tasks_; }
    // Runs after input is sampled and before the frame's physics steps (scripts).
    std::function<void()> beforeFrame;
    // Runs after the late update (drawing, script prints).
    std::function<void()> afterFrame;

    // Extension slots for engine subsystems owned by the world (physics world, audio, ...),
    // keyed by a static tag address. The world destroys them after every object.
    struct Service {
        virtual ~Service() = default;
    };
    template <class S>
    S* service() const {
        for (auto& [key, s] : services_)
            if (key == &S::kServiceKey) return static_cast<S*>(s.get());
        return nullptr;
    }
    template <class S>
    S& addService(std::unique_ptr<S> s) {
        S& ref = *s;
        services_.emplace_back(&S::kServiceKey, std::move(s));
        return ref;
    }

    // --- runs a callback, logging what it throws as "TEXT [Object: where]" -------------------
    // False when it threw. The component form tags the error with the component's object and type.
    template <class F>
    static bool guarded(const SceneObject* object, std::string_view where, F&& f);
    template <class F>
    static bool guarded(const Component& c, F&& f);
    static void logError(const SceneObject* object, std::string_view where, std::string_view what);
    // Inside a catch block: logs the exception being handled, tagged the same way.
    static void logCaught(const SceneObject* object, std::string_view where);
    static void logCaught(const Component& c);

    // --- sequences and timed calls (used by Component; in Scheduling.cpp) ----------------------
    void startSequence(SceneObject& owner, Sequence sequence);
    void callLater(Component& c, std::string_view operation, float seconds);
    void cancelCalls(Component& c, std::string_view operation);
    bool isCallPending(const Component& c, std::string_view operation) const;
    size_t sequenceCount() const;

private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;
    SceneObject& makeObject(std::string name, SceneObject* parent, bool awakenNow);
    void awakenObject(SceneObject& o);
    void componentAttached(Component& c);
    void queueStart(Component& c);
    void runPendingStarts();
    void resumeSequences();
    void runTimedCalls();
    void destroyObject(SceneObject& o);
    void freeDestroyed();
    void stopSequencesOf(SceneObject& o);

    struct SequenceEntry {
        Sequence::Handle handle;
        SceneObject* owner;
        bool cancelled = false;
        bool running = false;
    };
    struct TimedCall {
        Ref<Component> target;
        const OperationInfo* op;
        double due;
        uint64_t order;
    };

    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<Component*> components_;  // every live component, in creation order
    // The components whose type has each per-frame hook, in creation order, and the list cut into
    // runs of neighbours of one type, each run handed to its type's loop (HookTable). The runs are
    // worked out again when the list has changed.
    struct HookList {
        struct Run {
            HookRun run;
            uint32_t begin, count;
        };
        std::vector<Component*> items;
        std::vector<Run> runs;
        bool stale = false;
        void regroup(HookKind kind);
    };
    HookList updateList_, physicsList_, lateList_;
    // While a hook list is walked it must not grow (the walk keeps its start and length):
    // components attached meanwhile wait here. They are not started yet, so they miss nothing.
    bool walkingHooks_ = false;
    std::vector<Component*> lateJoiners_;
    void addToHookLists(Component& c);
    template <HookKind Kind>
    void runHook(HookList& list);
    std::vector<Component*> startQueue_;
    std::vector<SequenceEntry> sequences_;
    std::vector<TimedCall> timedCalls_;
    uint64_t timedCallOrder_ = 0;
    bool anyDestroyed_ = false;
    bool quitRaised_ = false;
    double physicsAccumulator_ = 0;
    uint64_t watchedChanges_ = 0;
    uint64_t layerChanges_ = 0;
    Time time_;
    Input input_;
    Random random_;
    TaskQueue tasks_;
    PhysicsHooks* physics_ = nullptr;
    std::vector<std::pair<const void*, std::unique_ptr<Service>>> services_;
};

template <class F>
bool World::guarded(const SceneObject* object, std::string_view where, F&& f) {
    try {
        f();
        return true;
    } catch (...) {
        logCaught(object, where);
        return false;
    }
}

template <class F>
bool World::guarded(const Component& c, F&& f) {
    try {
        f();
        return true;
    } catch (...) {
        logCaught(c);  // the tag is worked out only when something threw
        return false;
    }
}

}  // namespace zav
