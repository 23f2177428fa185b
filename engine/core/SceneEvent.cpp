/*
 * Checks authored bindings against the target's world and the type registry as they load, then
 * runs them by name when the event is raised, followed by the listeners added from code. A failed
 * check throws a FieldError carrying the JSON position of the bad entry. Bindings keep component
 * and operation names, so both are looked up again on each raise. Listeners may be added or
 * removed, and the event raised again, from inside a raise: the raising_ depth keeps listeners_
 * from being resized until the outermost raise ends, when settle() applies what was put off.
 */
#include "engine/core/SceneEvent.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace zav {

namespace {
// Bound arguments that name objects are resolved in the target's world.
struct WorldPaths : LoadContext {
    World& world;
    explicit WorldPaths(World& w) : world(w) {}
    SceneObject* resolve(std::string_view path) override { return world.findByPath(path); }
};

// Operations of the scene object itself, for bindings with component "SceneObject".
void callObjectOperation(SceneObject& o, std::string_view method, const nlohmann::json& arg) {
    if (method == "setActive") {
        if (!arg.is_boolean()) throw std::runtime_error("SceneObject.setActive needs true or false");
        o.setActive(arg.get<bool>());
    } else if (method == "destroy") {
        o.world().destroy(o);
    } else {
        throw std::runtime_error("no operation " + std::string(method) + " on SceneObject");
    }
}
}  // namespace

// A target that is gone is no error, but a missing component or operation throws to the caller;
// raise() catches that for each binding.
void invokeBinding(const EventBinding& b) {
    SceneObject* o = b.target.get();
    if (!o) return;
    if (b.component == "SceneObject") {
        callObjectOperation(*o, b.method, b.arg);
        return;
    }
    Component* c = o->getComponent(b.component);
    if (!c) throw std::runtime_error("object " + o->path() + " has no " + b.component + " for " + b.method);
    // Paths inside the argument are resolved at this moment, on each call, so they find objects as
    // the world stands now.
    WorldPaths ctx(o->world());
    callOperation(*c, b.method, b.arg, ctx);
}

void SceneEvent::raise(const Component* source) const {
    ++raising_;
    // Bindings are authored data: nothing changes them while they run.
    for (const EventBinding& b : bindings) {
        SceneObject* o = b.target.get();
        if (!o) continue;
        try {
            invokeBinding(b);
        } catch (...) {
            World::logCaught(o, b.component + "." + b.method);
        }
    }
    // Removal during a raise only marks an entry, so the function being run is not destroyed under
    // itself, and indexes stay valid.
    for (size_t i = 0; i < listeners_.size(); ++i) {
        if (listeners_[i].removed) continue;
        if (source) World::guarded(*source, listeners_[i].fn);
        else World::guarded(nullptr, {}, listeners_[i].fn);
    }
    // With a nested raise the depth goes 1, 2, 1, 0: the inner one leaves the lists alone because
    // the outer loop is still walking them.
    if (--raising_ == 0) settle();
}

// Marked entries go first, then the waiting ones are appended in the order they were added, so a
// listener added during a raise first runs in a later one.
void SceneEvent::settle() const {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [](const Listener& l) { return l.removed; }),
                     listeners_.end());
    for (auto& l : added_) listeners_.push_back(std::move(l));
    added_.clear();
}

int SceneEvent::addListener(std::function<void()> fn) {
    int id = nextId_++;
    (raising_ ? added_ : listeners_).push_back({id, std::move(fn), false});
    return id;
}

// An unknown id does nothing. An entry still waiting in added_ cannot be running, so it is erased
// at once even during a raise.
void SceneEvent::removeListener(int id) {
    for (auto* list : {&listeners_, &added_})
        for (auto it = list->begin(); it != list->end(); ++it)
            if (it->id == id) {
                if (raising_ && list == &listeners_) it->removed = true;
                else list->erase(it);
                return;
            }
}

void SceneEvent::removeAllListeners() {
    added_.clear();
    if (!raising_) {
        listeners_.clear();
        return;
    }
    // Marked entries that the current raise has not reached yet are skipped by its loop.
    for (auto& l : listeners_) l.removed = true;
}

// Counts the list as it will be once settled: with 3 listeners, removing 1 and adding 2 during a
// raise gives 2 + 2 = 4.
size_t SceneEvent::listenerCount() const {
    size_t n = added_.size();
    for (const auto& l : listeners_) n += l.removed ? 0 : 1;
    return n;
}

void Codec<SceneEvent>::load(SceneEvent& v, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_array()) codec_detail::wrong(j, "an array of {target, component, method, arg}");
    // Earlier bindings are replaced, not extended; if a later entry throws, those read before it
    // remain.
    v.bindings.clear();
    for (size_t i = 0; i < j.size(); ++i) {
        const auto& e = j[i];
        std::string at = "/" + std::to_string(i);
        if (!e.is_object()) throw FieldError("expected {target, component, method, arg}, got " + describeJsonType(e), at);
        // Refusing unknown keys keeps a misspelt "arg" from being silently taken as no argument.
        for (auto it = e.begin(); it != e.end(); ++it)
            if (it.key() != "target" && it.key() != "component" && it.key() != "method" && it.key() != "arg")
                throw FieldError("unknown key \"" + it.key() + "\" in a binding", at + "/" + it.key());
        for (const char* k : {"target", "component", "method"})
            if (!e.contains(k) || !e[k].is_string()) throw FieldError(std::string("a binding needs \"") + k + "\" as a text", at);
        EventBinding b;
        std::string path = e["target"].get<std::string>();
        SceneObject* target = ctx.resolve(path);
        if (!target) throw FieldError("no object at path \"" + path + "\"", at + "/target");
        b.target = Ref<SceneObject>(target);
        b.component = e["component"].get<std::string>();
        b.method = e["method"].get<std::string>();
        b.arg = e.contains("arg") ? e["arg"] : nlohmann::json();
        if (b.component == "SceneObject") {
            if (b.method != "setActive" && b.method != "destroy")
                throw FieldError("SceneObject has no operation \"" + b.method + "\" (setActive, destroy)", at + "/method");
            if (b.method == "setActive" && !b.arg.is_null() && !b.arg.is_boolean())
                throw FieldError("expected true or false, got " + describeJsonType(b.arg), at + "/arg");
        } else {
            const TypeInfo* t = Registry::get().find(b.component);
            if (!t) throw FieldError("unknown component type \"" + b.component + "\"", at + "/component");
            const OperationInfo* op = t->op(b.method);
            if (!op) throw FieldError(b.component + " has no operation \"" + b.method + "\"", at + "/method");
            // Kinds without a checkArg, such as references, are first read when the operation is
            // called.
            if (op->checkArg && !b.arg.is_null()) {
                try {
                    op->checkArg(b.arg, ctx);
                } catch (const FieldError& e) {
                    // Puts the entry's position before the inner path: a bad argument in the
                    // second binding is reported at "/1/arg".
                    throw FieldError(e.what(), at + "/arg" + e.path);
                }
            }
            // The target's components must already be attached when its bindings load. The name of
            // a registered base type also matches.
            if (!target->getComponent(b.component))
                throw FieldError("object \"" + path + "\" has no " + b.component, at + "/component");
        }
        v.bindings.push_back(std::move(b));
    }
}

bool Codec<SceneEvent>::print(const SceneEvent& v, PrintPath rest, std::string& out) {
    if (!rest.empty()) return false;
    out = std::to_string(v.bindings.size()) + " bindings";
    return true;
}

// Only targets are remapped; the argument stays as JSON, so a path in it is still looked up by
// name when the binding runs.
void Codec<SceneEvent>::remap(SceneEvent& v, const RefRemap& m) {
    for (auto& b : v.bindings)
        if (SceneObject* o = b.target.get()) b.target = Ref<SceneObject>(m.find(o));
}

}  // namespace zav
