/*
 * Owns the scene objects, carries them through each frame and frees them. step advances the
 * clocks, then runs physics steps, posted tasks, updates, sequences, timed calls and late updates
 * in that order, with pending starts run ahead of the physics and update hooks. Destroying only
 * marks objects and components, so the raw pointers in the component, hook and start lists stay
 * valid until freeDestroyed sweeps them. A copied tree is built and linked in full before awaken
 * activates it.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Registry.h"

namespace zav {

// --- world ---------------------------------------------------------------------------------

World::World() {
    components_.reserve(1024);
    for (HookList* list : {&updateList_, &physicsList_, &lateList_}) {
        list->items.reserve(1024);
        list->runs.reserve(256);
    }
    lateJoiners_.reserve(64);
    startQueue_.reserve(256);
    sequences_.reserve(64);
    timedCalls_.reserve(64);
}

World::~World() {
    // Coroutine frames go first, while the objects their locals may refer to still exist. The
    // services go last, so component teardown can still reach them.
    for (auto& s : sequences_)
        if (s.handle) s.handle.destroy();
    sequences_.clear();
    for (auto& o : objects_)
        if (!o->destroyed_ && !o->transform_.parent()) destroyObject(*o);
    components_.clear();
    objects_.clear();
    services_.clear();
}

SceneObject& World::makeObject(std::string name, SceneObject* parent, bool awakenNow) {
    objects_.push_back(std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name))));
    SceneObject& o = *objects_.back();
    if (parent) {
        // Linked directly, because setParent would by default rewrite the local placement to keep
        // the world one.
        o.transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&o.transform_);
    }
    if (awakenNow) {
        o.awakened_ = true;
        o.refreshActive(parent ? parent->activeInHierarchy_ : true);
    }
    return o;
}

SceneObject& World::createObject(std::string name, SceneObject* parent) { return makeObject(std::move(name), parent, true); }

SceneObject& World::createObjectLoading(std::string name, SceneObject* parent) {
    return makeObject(std::move(name), parent, false);
}

void World::awaken(const std::vector<SceneObject*>& objects) {
    // The whole set is marked before any refresh, so a component attached to another object of the
    // set during a refresh finds that object awakened.
    for (SceneObject* o : objects) o->awakened_ = true;
    for (SceneObject* o : objects) {
        if (o->destroyed_) continue;
        Transform* p = o->transform_.parent();
        // Only the tops are refreshed here: for a set of A and its child B, that is A alone. A
        // top's state depends on the parent outside the set, or is active for a root.
        bool topOfSet = !p || std::find(objects.begin(), objects.end(), &p->object()) == objects.end();
        if (topOfSet) o->refreshActive(p ? p->object().activeInHierarchy_ : true);
    }
}

void World::addToHookLists(Component& c) {
    auto add = [&](HookList& list) {
        list.items.push_back(&c);
        // The new item is not yet in any run; runHook regroups a stale list before walking it.
        list.stale = true;
    };
    if (c.hooks_ & Component::kWantsUpdate) add(updateList_);
    if (c.hooks_ & Component::kWantsPhysics) add(physicsList_);
    if (c.hooks_ & Component::kWantsLate) add(lateList_);
}

void World::componentAttached(Component& c) {
    components_.push_back(&c);
    // runHook walks the items through a raw pointer, which a push_back that reallocates would
    // leave dangling.
    if (walkingHooks_) lateJoiners_.push_back(&c);
    else addToHookLists(c);
    // On an object still being built this is left out, and awaken brings its components up later.
    if (c.object_->awakened_) c.refreshState();
}

void World::queueStart(Component& c) {
    c.startQueued_ = true;
    startQueue_.push_back(&c);
}

void World::runPendingStarts() {
    // Index loop: a start call may create objects whose components queue here too.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        // Cleared before the checks, so a component passed over while not live can be queued
        // again.
        c->startQueued_ = false;
        if (c->destroyed_ || c->started_ || !c->live_) continue;  // re-queued when enabled again
        // Set before the call, so the component is not started twice, even if onStarted throws or
        // queues it again.
        c->started_ = true;
        guarded(*c, [&] { c->onStarted(); });
        // Read again after the call, because onStarted may have disabled or destroyed its own
        // component.
        c->runnable_ = c->live_ && !c->destroyed_;
    }
    startQueue_.clear();
}

void World::destroy(SceneObject& object) {
    if (object.destroyed_) return;
    Transform* p = object.transform_.parent();
    destroyObject(object);
    // Only the top of the destroyed tree is unlinked, since its parent lives on. The objects below
    // stay linked to one another until they are freed together.
    if (p) {
        auto& sib = p->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &object.transform_), sib.end());
        object.transform_.parent_ = nullptr;
    }
}

void World::destroyObject(SceneObject& o) {
    if (o.destroyed_) return;
    stopSequencesOf(o);
    // Components are torn down before the object is marked, so they still see it as alive. The
    // loops here go by index because teardown may add to the lists.
    for (size_t i = 0; i < o.components_.size(); ++i) o.components_[i]->destroyNow();
    o.destroyed_ = true;
    o.activeInHierarchy_ = false;
    o.markDead();
    o.transform_.markDead();
    for (size_t i = 0; i < o.transform_.children_.size(); ++i) destroyObject(o.transform_.children_[i]->object());
    if (physics_) physics_->objectDestroyed(o);
    anyDestroyed_ = true;
}

void World::destroy(Component& component) {
    if (&component == &component.object().transform()) throw std::runtime_error("a transform cannot be destroyed on its own");
    component.destroyNow();
    anyDestroyed_ = true;
}

// The lists of raw pointers are pruned before the unique_ptrs that own the components and objects,
// so no list is left pointing at freed memory.
void World::freeDestroyed() {
    if (!anyDestroyed_) return;
    anyDestroyed_ = false;
    auto dead = [](const Component* c) { return c->destroyed_; };
    for (HookList* list : {&updateList_, &physicsList_, &lateList_}) {
        auto& items = list->items;
        auto end = std::remove_if(items.begin(), items.end(), dead);
        if (end == items.end()) continue;
        items.erase(end, items.end());
        // Removing items shifts the positions that the runs refer to.
        list->stale = true;
    }
    components_.erase(std::remove_if(components_.begin(), components_.end(), dead), components_.end());
    startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(), dead), startQueue_.end());
    for (auto& o : objects_) {
        // A destroyed object is freed whole below, together with its components.
        if (o->destroyed_) continue;
        auto& cs = o->components_;
        cs.erase(std::remove_if(cs.begin(), cs.end(), [](const std::unique_ptr<Component>& c) { return c->destroyed_; }), cs.end());
    }
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](const std::unique_ptr<SceneObject>& o) { return o->destroyed_; }),
                   objects_.end());
}

SceneObject& World::instantiate(const SceneObject& original, SceneObject* parent) {
    RefRemap remap;
    std::vector<SceneObject*> made;
    std::vector<std::pair<Component*, const TypeInfo*>> copies;
    // The lambda receives itself as self, which is how it recurses into the children.
    auto copyTree = [&](auto& self, const SceneObject& src, SceneObject* into) -> SceneObject& {
        SceneObject& o = makeObject(src.name, into, false);
        made.push_back(&o);
        o.tag = src.tag;
        o.setLayer(src.layer());
        o.activeSelf_ = src.activeSelf_;
        o.transform_.setLocalPosition(src.transform_.localPosition());
        o.transform_.setLocalRotation(src.transform_.localRotation());
        o.transform_.setLocalScale(src.transform_.localScale());
        // The object and its transform are both entered, since a copied field may refer to either.
        remap.map[&src] = &o;
        remap.map[&src.transform_] = &o.transform_;
        for (auto& c : src.components_) {
            if (c->destroyed_) continue;
            const TypeInfo* t = c->typeInfo();
            if (!t || !t->copy) throw std::runtime_error("cannot copy component " + std::string(c->typeName()) + " of " + src.path());
            auto nc = t->copy(*c);
            nc->enabled_ = c->enabled_;
            remap.map[c.get()] = nc.get();
            copies.emplace_back(nc.get(), t);
            o.attach(std::move(nc));
        }
        for (Transform* ch : src.transform_.children_)
            if (!ch->object().destroyed_) self(self, ch->object(), &o);
        return o;
    };
    SceneObject& root = copyTree(copyTree, original, parent);
    // A second pass, because a field may refer to an object of the tree that is copied after its
    // own. It comes before awaken, so the copies are activated with their references already
    // redirected.
    for (auto& [c, t] : copies)
        for (auto& f : t->fields)
            if (f.remap) f.remap(c, remap);
    awaken(made);
    return root;
}

void World::keepAcrossLoads(SceneObject& object) {
    // clearScene tests only roots for survival, so the object must become one. setParent keeps its
    // world placement, and its descendants survive with it.
    if (object.transform_.parent()) object.transform_.setParent(nullptr);
    object.survivesLoads_ = true;
}

void World::clearScene() {
    // Teardown may create objects; the index loop reaches those as well and destroys them unless
    // they have a parent or survive loads.
    for (size_t i = 0; i < objects_.size(); ++i) {
        SceneObject& o = *objects_[i];
        if (!o.destroyed_ && !o.transform_.parent() && !o.survivesLoads_) destroyObject(o);
    }
    // Calls aimed at surviving objects stay scheduled across the load.
    timedCalls_.erase(std::remove_if(timedCalls_.begin(), timedCalls_.end(), [](const TimedCall& t) { return !t.target; }),
                      timedCalls_.end());
    freeDestroyed();
}

// --- searches ------------------------------------------------------------------------------

Component* World::findFirst(std::string_view typeName, bool includeInactive) const {
    // Sweeps keep the order of objects_, so the first match is the oldest object.
    for (auto& o : objects_) {
        if (o->destroyed_ || (!includeInactive && !o->activeInHierarchy_)) continue;
        if (auto* c = o->getComponent(typeName)) return c;
    }
    return nullptr;
}

SceneObject* World::findObject(std::string_view name) const {
    // A name with a slash is a path from a root, and an inactive object found there gives null
    // without a further search. A plain name matches at any depth.
    if (name.find('/') != std::string_view::npos) {
        SceneObject* o = findByPath(name);
        return o && o->activeInHierarchy_ ? o : nullptr;
    }
    return findObjectIf([&](const SceneObject& o) { return o.name == name; });
}

std::vector<SceneObject*> World::findObjectsWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (auto& o : objects_)
        if (!o->destroyed_ && o->activeInHierarchy_ && o->tag == tag) out.push_back(o.get());
    return out;
}

SceneObject* World::findObjectWithTag(std::string_view tag) const {
    return findObjectIf([&](const SceneObject& o) { return o.tag == tag; });
}

// Roots may share a name: for "Rig/Hand" each root called Rig is tried until one has a child Hand.
// Inactive objects are found too.
SceneObject* World::findByPath(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& o : objects_) {
        if (o->destroyed_ || o->transform_.parent() || o->name != first) continue;
        if (slash == std::string_view::npos) return o.get();
        if (Transform* t = o->transform_.find(path.substr(slash + 1))) return &t->object();
    }
    return nullptr;
}

std::vector<SceneObject*> World::roots() const {
    std::vector<SceneObject*> out;
    for (auto& o : objects_)
        if (!o->destroyed_ && !o->transform_.parent()) out.push_back(o.get());
    return out;
}

size_t World::objectCount() const {
    size_t n = 0;
    for (auto& o : objects_) n += o->destroyed_ ? 0 : 1;
    return n;
}

// --- the frame -----------------------------------------------------------------------------

void World::step(float realDelta) {
    time_.unscaledDelta = realDelta;
    // A real delta of 0.05 at time scale 0.5 moves game time by 0.025. At scale 0 game time stands
    // still, while frames and unscaled time go on counting.
    time_.frameDelta = realDelta * time_.timeScale;
    time_.unscaledTime += realDelta;
    time_.time += time_.frameDelta;
    time_.frameCount += 1;

    if (beforeFrame) beforeFrame();
    runPendingStarts();

    physicsAccumulator_ += time_.frameDelta;
    // With a fixed step of 0.02, a frame of 0.05 runs two steps and carries 0.01 over to the next
    // frame. A fixed step of 0 runs none, where the loop would otherwise never end.
    while (time_.fixedDelta > 0 && physicsAccumulator_ + Time::kEpsilon >= time_.fixedDelta) {
        physicsAccumulator_ -= time_.fixedDelta;
        time_.fixedTime += time_.fixedDelta;
        // Repeated for each step, as the previous one may have created components.
        runPendingStarts();
        time_.inPhysicsStep = true;
        runHook<kHookPhysics>(physicsList_);
        if (physics_) guarded(nullptr, "physics", [&] { physics_->stepAndReport(time_.fixedDelta); });
        time_.inPhysicsStep = false;
    }

    // Drained before the starts, so a component created by a posted action can start and update in
    // this same frame.
    tasks_.drain();
    runPendingStarts();
    runHook<kHookUpdate>(updateList_);

    resumeSequences();
    runTimedCalls();

    // No starts run between the updates and here, so a component queued by a sequence or timed
    // call starts in the next frame.
    runHook<kHookLate>(lateList_);

    if (afterFrame) afterFrame();
    freeDestroyed();
    input_.endFrame();
}

// Joins neighbours that share a run function without reordering them: items of types A, A, B, A
// with separate functions give runs of 2, 1 and 1.
void World::HookList::regroup(HookKind kind) {
    stale = false;
    runs.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        const Component& c = *items[i];
        const HookTable* table = &hookTable(c.hookTable_);
        // A table serves only its own type: a component made as another type (a class derived
        // from the one it was attached as) is called through its class.
        if (table->type && *table->type != typeid(c)) table = &hookTable(0);
        HookRun run = table->run[kind];
        if (!runs.empty() && runs.back().run == run) runs.back().count += 1;
        else runs.push_back({run, static_cast<uint32_t>(i), 1});
    }
}

template <HookKind Kind>
void World::runHook(HookList& list) {
    if (list.stale) list.regroup(Kind);
    // The list cannot change during the walk (components attached meanwhile wait).
    walkingHooks_ = true;
    Component* const* items = list.items.data();
    for (const HookList::Run& r : list.runs) {
        // A lone component: one call through its class, inlined here, costs less than entering
        // its type's loop.
        if (r.count > 1) r.run(items + r.begin, r.count);
        else HookRunner::run<Component, Kind>(items + r.begin, 1);
    }
    walkingHooks_ = false;
    // Components attached during the walk join now and are first called in the next walk of their
    // list.
    for (Component* c : lateJoiners_) addToHookLists(*c);
    lateJoiners_.clear();
}

void World::quit() {
    if (!quitRaised_) {
        // Set first, so a component that calls quit from its onQuit does not notify everyone
        // again.
        quitRaised_ = true;
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i];
            if (c->destroyed_ || !c->created_) continue;
            guarded(c->object_, c->typeName(), [&] { c->onQuit(); });
        }
    }
    Application::quit();
}

void World::end() {
    // Runs before the check, so preferences changed in onQuit are saved too.
    quit();
    if (!Preferences::changed()) return;
    try {
        Preferences::save();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("the preferences cannot be written: ") + e.what());
    }
}

void World::logError(const SceneObject* object, std::string_view where, std::string_view what) {
    std::string text(what);
    // Gives "TEXT [Lamp: Blink]" with both parts, "TEXT [Lamp]" or "TEXT [Blink]" with one, and
    // the bare text with neither.
    if (object || !where.empty()) {
        text += " [";
        if (object) text += object->name;
        if (object && !where.empty()) text += ": ";
        text += where;
        text += "]";
    }
    log::error(text);
}

void World::logCaught(const SceneObject* object, std::string_view where) {
    try {
        // Rethrows the exception being handled, so this must be called from within a catch block;
        // with none in flight the program terminates.
        throw;
    } catch (const std::exception& e) {
        logError(object, where, e.what());
    } catch (...) {
        logError(object, where, "unknown error");
    }
}

void World::logCaught(const Component& c) { logCaught(c.object_, c.typeName()); }

}  // namespace zav
