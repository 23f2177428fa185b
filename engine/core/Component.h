#pragma once
// A component: a piece of behaviour on a scene object. The frame loop calls
// its lifecycle hooks in a fixed order (see World.h); a hook that throws is
// logged at error level and the frame goes on.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"

namespace zav {

class SceneObject;
class Transform;
class World;
class Collider;
struct Collision;
struct TypeInfo;

class Component : public Lifetime {
public:
    Component() = default;
    virtual ~Component() = default;

    // Components come from size-class pools, so that components of one type lie side by side
    // in memory and the frame loop walks them without cache misses. Main thread only.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled, on an object that is active in the hierarchy, and not destroyed.
    bool isActiveAndEnabled() const;
    bool isDestroyed() const { return destroyed_; }

    // The registered type (its name, fields and operations); null for an unregistered type.
    const TypeInfo* typeInfo() const;
    std::string_view typeName() const;

    // Starts a delayed sequence owned by this component's object.
    void startSequence(Sequence sequence);
    // Runs the registered operation `operation` of this component after `seconds` of game time.
    void callLater(std::string_view operation, float seconds);
    void cancelCalls(std::string_view operation = {});
    bool isCallPending(std::string_view operation) const;

    // --- lifecycle hooks -------------------------------------------------------------------
    // Once, when the object is first active (at creation or at its first activation).
    virtual void onCreated() {}
    // Each time the component becomes active and enabled, and the reverse.
    virtual void onEnabled() {}
    virtual void onDisabled() {}
    // Once, before the first update or physics step, while active and enabled.
    virtual void onStarted() {}
    // Every frame / every fixed physics step / every frame after all updates.
    // (The base versions tell the frame loop that the type has none, so it stops calling them:
    // an override must not call them.)
    virtual void onUpdate() { noHook(kWantsUpdate); }
    virtual void onPhysicsStep() { noHook(kWantsPhysics); }
    virtual void onLateUpdate() { noHook(kWantsLate); }
    virtual void onDestroyed() {}
    // Another collider entered or left one of this object's trigger volumes
    // (or this object's trigger entered another collider).
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerLeave(Collider& /*other*/) {}
    virtual void onCollision(const Collision& /*collision*/) {}
    // The application is about to quit.
    virtual void onQuit() {}

protected:
    Component(const Component&) : Lifetime() {}
    Component& operator=(const Component&) = delete;

private:
    static constexpr unsigned kWantsUpdate = 1, kWantsPhysics = 2, kWantsLate = 4;
    void noHook(unsigned which);
    friend class SceneObject;
    friend class World;
    SceneObject* object_ = nullptr;
    // Kept small: the frame loop walks thousands of these.
    bool enabled_ : 1 = true;
    bool created_ : 1 = false;      // onCreated ran
    bool started_ : 1 = false;      // onStarted ran
    bool startQueued_ : 1 = false;  // waiting in the start queue
    bool live_ : 1 = false;         // last reported state of isActiveAndEnabled (onEnabled/onDisabled)
    bool destroyed_ : 1 = false;
    bool runnable_ = false;         // started and active and enabled: the frame loop calls it
    uint8_t hooks_ = kWantsUpdate | kWantsPhysics | kWantsLate;  // per-frame hooks the type has
    mutable uint16_t typeId_ = 0;   // the registered type, once looked up (fits the padding)
    void refreshState();
    void destroyNow();
};

}  // namespace zav
