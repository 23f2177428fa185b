#pragma once
// A component: a piece of behaviour on a scene object. The frame loop calls
// its lifecycle hooks in a fixed order (see World.h); a hook that throws is
// logged at error level and the frame goes on.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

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
    // Every frame / every fixed physics step / every frame after all updates. The frame loop
    // calls them only on components whose type overrides them (see hookMaskOf); the base
    // versions do nothing, so an override may call them or not.
    virtual void onUpdate() {}
    virtual void onPhysicsStep() {}
    virtual void onLateUpdate() {}
    virtual void onDestroyed() {}
    // Another collider entered or left one of this object's trigger volumes
    // (or this object's trigger entered another collider).
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerLeave(Collider& /*other*/) {}
    virtual void onCollision(const Collision& /*collision*/) {}
    // The application is about to quit.
    virtual void onQuit() {}

    static constexpr uint8_t kWantsUpdate = 1, kWantsPhysics = 2, kWantsLate = 4;
    static constexpr uint8_t kAllHooks = kWantsUpdate | kWantsPhysics | kWantsLate;

protected:
    Component(const Component&) : Lifetime() {}
    Component& operator=(const Component&) = delete;

private:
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
    uint8_t hooks_ = kAllHooks;     // per-frame hooks the type has (set when attached)
    mutable uint16_t typeId_ = 0;   // the registered type, once looked up (fits the padding)
    uint16_t hookTable_ = 0;        // how the frame loop calls this type's hooks (HookTable)
    friend struct HookRunner;
    void refreshState();
    void destroyNow();
};

// The per-frame hooks that type T overrides, read from its declarations when it is compiled.
// `&T::onUpdate` names Component's own member unless T or a base between them overrides it.
// A hook that cannot be named so (hidden by an overload, or private) counts as overridden.
template <class T>
constexpr uint8_t hookMaskOf() {
    uint8_t mask = 0;
    if constexpr (!requires { &T::onUpdate; }) mask |= Component::kWantsUpdate;
    else if constexpr (!std::is_same_v<decltype(&T::onUpdate), void (Component::*)()>) mask |= Component::kWantsUpdate;
    if constexpr (!requires { &T::onPhysicsStep; }) mask |= Component::kWantsPhysics;
    else if constexpr (!std::is_same_v<decltype(&T::onPhysicsStep), void (Component::*)()>) mask |= Component::kWantsPhysics;
    if constexpr (!requires { &T::onLateUpdate; }) mask |= Component::kWantsLate;
    else if constexpr (!std::is_same_v<decltype(&T::onLateUpdate), void (Component::*)()>) mask |= Component::kWantsLate;
    return mask;
}

// --- calling a type's per-frame hooks over a run of its components ---------------------------
// The frame loop hands each run of same-typed neighbours in a hook list to that type's own loop,
// which calls the type's hook directly (no look-up through the class, and the compiler may
// inline it), skips components that are not runnable and catches what each call throws. The
// order of calls is the list's order, whatever the types.
using HookRun = void (*)(Component* const* items, size_t count);
enum HookKind : int { kHookUpdate = 0, kHookPhysics = 1, kHookLate = 2 };
struct HookTable {
    const std::type_info* type = nullptr;  // null: any type, each call through the class
    HookRun run[3] = {};                   // indexed by HookKind
};
// Tables are numbered; 0 calls through the class and serves any type.
uint16_t addHookTable(const HookTable& table);
const HookTable& hookTable(uint16_t index);

struct HookRunner {
    template <class T, int Kind>
    static void run(Component* const* items, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            Component* c = items[i];
            if (!c->runnable_) continue;
            try {
                call<T, Kind>(static_cast<T*>(c));
            } catch (...) {
                failed(*c);
            }
        }
    }

private:
    template <class T, int Kind>
    static void call(T* t) {
        // A hook T declares out of reach (protected or private) is called through the class.
        if constexpr (Kind == kHookUpdate) {
            if constexpr (!std::is_same_v<T, Component> && requires(T* p) { p->T::onUpdate(); }) t->T::onUpdate();
            else static_cast<Component*>(t)->onUpdate();
        } else if constexpr (Kind == kHookPhysics) {
            if constexpr (!std::is_same_v<T, Component> && requires(T* p) { p->T::onPhysicsStep(); }) t->T::onPhysicsStep();
            else static_cast<Component*>(t)->onPhysicsStep();
        } else {
            if constexpr (!std::is_same_v<T, Component> && requires(T* p) { p->T::onLateUpdate(); }) t->T::onLateUpdate();
            else static_cast<Component*>(t)->onLateUpdate();
        }
    }
    static void failed(const Component& c);  // logs the exception being handled (World::logCaught)
};

// The table of type T, made on first use. Only components whose type is exactly T are run by it
// (the frame loop checks when it groups a list).
template <class T>
uint16_t hookTableOf() {
    static const uint16_t index = addHookTable(HookTable{
        &typeid(T), {&HookRunner::run<T, kHookUpdate>, &HookRunner::run<T, kHookPhysics>, &HookRunner::run<T, kHookLate>}});
    return index;
}

}  // namespace zav
