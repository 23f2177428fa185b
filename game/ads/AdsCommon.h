#pragma once
// What every advert component shares: the unit identifiers from the build settings, and
// the rule that an SDK callback reaches its component only while the component lives.
//
// SDK callbacks may come from the SDK's worker thread, where a component handle may not be
// read. So each component keeps a shared "alive" flag, cleared on the main thread when it is
// destroyed (the SDK's worker runs only while the main thread waits for it), and each
// callback checks it first; whatever the callback changes goes through the main-thread task
// queue, in an action that checks the component's handle again.
#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "platform/ads/AdsSdk.h"

namespace zav::adverts {

// The text build setting `key`; when it is missing, one error and an empty identifier.
std::string unitId(const char* key);

class Alive {
public:
    Alive() = default;
    // A copy (a template's instance) is a component of its own, with a flag of its own.
    Alive(const Alive&) {}
    Alive& operator=(const Alive&) { return *this; }
    using Token = std::shared_ptr<const std::atomic<bool>>;
    Token token() const { return flag_; }
    void end() { flag_->store(false); }
    ~Alive() { end(); }

private:
    std::shared_ptr<std::atomic<bool>> flag_ = std::make_shared<std::atomic<bool>>(true);
};

inline bool alive(const Alive::Token& t) { return t && t->load(); }

// Shows or hides an optional object: an empty reference is left alone.
inline void setActive(const Ref<SceneObject>& o, bool on) {
    if (o) o->setActive(on);
}

// Posts `action(component)` to the main-thread queue; it runs only if the component is still there.
template <class C, class F>
void post(World& world, Ref<C> self, F action) {
    world.tasks().post([self = std::move(self), action = std::move(action)]() mutable {
        if (C* c = self.get()) action(*c);
    });
}

// Initialises the SDK with its events on the main thread; the completion logs `message` (each
// component has its own spelling) and posts `next(component)`, unless the component has gone.
template <class C, class F>
void initialiseThen(C& c, const Alive& alive, const char* message, F next) {
    ads::AdsSdk& sdk = ads::AdsSdk::of(c.world());
    sdk.setRaiseEventsOnMainThread(true);
    sdk.initialise([alive = alive.token(), self = Ref<C>(&c), &w = c.world(), message, next] {
        if (!adverts::alive(alive)) return;
        log::info(message);
        post(w, self, next);
    });
}

}  // namespace zav::adverts
