/*
 * Carries components from allocation to destruction: pooled memory, numbered hook tables for the
 * frame loop, and the state changes that fire lifecycle hooks. refreshState compares the wanted
 * state with the last one reported in live_ and calls the hooks for the difference; destroyNow
 * ends the cycle. Hooks run through World::guarded and may change or destroy their own component,
 * so refreshState sets its flags before each call and checks destroyed_ after it.
 */
#include "engine/core/Component.h"

#include <memory_resource>
#include <mutex>

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace zav {

namespace {
// Components and the frames of delayed sequences come from size-class pools. Under
// AddressSanitizer every block comes from the heap instead, so that a use after free is caught.
enum class Pool { Components, Transforms };
#if defined(__SANITIZE_ADDRESS__)
void* pooled(std::size_t size, Pool = Pool::Components) { return ::operator new(size); }
void unpooled(void* p, std::size_t, Pool = Pool::Components) noexcept { ::operator delete(p); }
#else
std::pmr::memory_resource& poolOf(Pool which) {
    // Never destroyed: components of static worlds may outlive any static pool.
    static auto* components = new std::pmr::unsynchronized_pool_resource(std::pmr::pool_options{0, 4096});
    // Transforms get a pool of their own, so other components do not come between them in memory.
    // The 0 leaves chunk sizes to the library, and blocks above the requested 4096 bytes go to the
    // upstream heap.
    static auto* transforms = new std::pmr::unsynchronized_pool_resource(std::pmr::pool_options{0, 4096});
    return which == Pool::Transforms ? *transforms : *components;
}
void* pooled(std::size_t size, Pool which = Pool::Components) { return poolOf(which).allocate(size, alignof(std::max_align_t)); }
void unpooled(void* p, std::size_t size, Pool which = Pool::Components) noexcept {
    // Size, alignment and pool must match the allocation. The virtual destructor makes delete
    // through a base pointer pass the real type's size.
    poolOf(which).deallocate(p, size, alignof(std::max_align_t));
}
#endif
}  // namespace

void* Component::operator new(std::size_t size) { return pooled(size); }
void Component::operator delete(void* p, std::size_t size) noexcept { unpooled(p, size); }
void* Transform::operator new(std::size_t size) { return pooled(size, Pool::Transforms); }
void Transform::operator delete(void* p, std::size_t size) noexcept { unpooled(p, size, Pool::Transforms); }
void* Sequence::promise_type::operator new(std::size_t size) { return pooled(size); }
void Sequence::promise_type::operator delete(void* p, std::size_t size) noexcept { unpooled(p, size); }

// --- hook tables ---------------------------------------------------------------------------

namespace {
// A fixed array, so that a table once handed out never moves while another thread makes a new
// one. Past its end every type is called through the class, which is only slower.
constexpr size_t kMaxHookTables = 4096;
HookTable hookTables[kMaxHookTables] = {HookTable{nullptr,
                                                 {&HookRunner::run<Component, kHookUpdate>, &HookRunner::run<Component, kHookPhysics>,
                                                  &HookRunner::run<Component, kHookLate>}}};
// Starts at 1 because slot 0 already holds the table that serves any type.
size_t hookTableCount = 1;
std::mutex hookTablesMutex;
}  // namespace

uint16_t addHookTable(const HookTable& table) {
    std::lock_guard lock(hookTablesMutex);
    // Index 0 is a working fallback, so callers need not treat a full array as a failure.
    if (hookTableCount == kMaxHookTables) return 0;
    hookTables[hookTableCount] = table;
    return static_cast<uint16_t>(hookTableCount++);
}

// Reads without the lock: a slot is filled before its index is returned and is not written again.
const HookTable& hookTable(uint16_t index) { return hookTables[index]; }

void HookRunner::failed(const Component& c) { World::logCaught(c); }

Transform& Component::transform() const { return object_->transform(); }
World& Component::world() const { return object_->world(); }

void Component::setEnabled(bool on) {
    if (enabled_ == on || destroyed_) return;
    enabled_ = on;
    refreshState();
}

bool Component::isActiveAndEnabled() const {
    return !destroyed_ && enabled_ && object_ && object_->activeInHierarchy();
}

const TypeInfo* Component::typeInfo() const {
    Registry& r = Registry::get();
    if (typeId_) return r.byId(typeId_);
    const TypeInfo* t = r.find(std::type_index(typeid(*this)));
    // A failed lookup is not remembered, so a type registered later is still found.
    if (t) typeId_ = t->id;
    return t;
}

std::string_view Component::typeName() const {
    const TypeInfo* t = typeInfo();
    return t ? std::string_view(t->name) : std::string_view("(unregistered)");
}

void Component::refreshState() {
    if (destroyed_ || !object_) return;
    World& w = world();
    bool objectLive = object_->activeInHierarchy_ && object_->awakened_;
    if (objectLive && !created_) {
        created_ = true;
        w.guarded(*this, [&] { onCreated(); });
        if (destroyed_) return;
        // onCreated may have deactivated the object, so its state is read again.
        objectLive = object_->activeInHierarchy_;
    }
    bool live = objectLive && enabled_;
    if (live != live_) {
        live_ = live;
        if (live) {
            w.guarded(*this, [&] { onEnabled(); });
            if (destroyed_) return;
            if (!started_ && !startQueued_) w.queueStart(*this);
        } else {
            w.guarded(*this, [&] { onDisabled(); });
            if (destroyed_) return;
        }
    }
    // Uses live_ and not the local copy: if onEnabled calls setEnabled(false), the nested refresh
    // has already cleared live_, and the component must not become runnable.
    runnable_ = live_ && started_;
}

void Component::destroyNow() {
    if (destroyed_) return;
    World& w = world();
    // onDisabled runs only if the component was reported live, and before destroyed_ is set, so
    // the hook still sees an undestroyed component.
    if (live_) {
        live_ = false;
        w.guarded(*this, [&] { onDisabled(); });
    }
    destroyed_ = true;
    runnable_ = false;
    // A component whose object was never active had no onCreated, so it gets no onDestroyed
    // either.
    if (created_) w.guarded(*this, [&] { onDestroyed(); });
    markDead();
}

void Component::startSequence(Sequence sequence) { world().startSequence(*object_, std::move(sequence)); }
void Component::callLater(std::string_view operation, float seconds) { world().callLater(*this, operation, seconds); }
void Component::cancelCalls(std::string_view operation) { world().cancelCalls(*this, operation); }
bool Component::isCallPending(std::string_view operation) const { return world().isCallPending(*this, operation); }

}  // namespace zav
