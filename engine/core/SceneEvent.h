#pragma once
// A scene event: a list of bound operations, raised without arguments. The
// bindings come from the scene file ({target, component, method, arg}); code
// can add listeners too (a button's click listeners).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Codec.h"

namespace zav {

struct EventBinding {
    Ref<SceneObject> target;
    std::string component;  // registered type name, or "SceneObject" for the object's own operations
    std::string method;
    nlohmann::json arg;     // null: no argument
};

class SceneEvent {
public:
    std::vector<EventBinding> bindings;

    SceneEvent() = default;
    // A copy (of a template) takes the authored bindings, not the listeners added by code.
    SceneEvent(const SceneEvent& o) : bindings(o.bindings) {}
    SceneEvent& operator=(const SceneEvent& o) {
        bindings = o.bindings;
        return *this;
    }

    // Runs every binding, then every listener, in order. A binding whose target is gone
    // is skipped; one that throws is logged and the rest still run. What a binding throws is
    // tagged "[Target: Type.method]"; what a listener throws, with the component that raised
    // the event ("[Buy: Button]"), when it is given.
    // Raising allocates nothing (it may happen in a physics step, from a trigger).
    void raise(const Component* source = nullptr) const;
    int addListener(std::function<void()> fn);
    void removeListener(int id);
    void removeAllListeners();
    size_t listenerCount() const;
    bool empty() const { return bindings.empty() && listenerCount() == 0; }

private:
    struct Listener {
        int id;
        std::function<void()> fn;
        bool removed = false;  // removed while the event was being raised (it may be running)
    };
    // While the event is raised, the listener list holds still: listeners added meanwhile wait
    // in added_, removed ones are only marked; both are settled when the raise ends.
    mutable std::vector<Listener> listeners_;
    mutable std::vector<Listener> added_;
    mutable int raising_ = 0;
    int nextId_ = 1;
    void settle() const;
};

// Runs one binding now (throws on an unknown component or operation).
void invokeBinding(const EventBinding& b);

template <>
struct Codec<SceneEvent> {
    static std::string typeName() { return "event"; }
    static void load(SceneEvent& v, const nlohmann::json& j, LoadContext& ctx);
    static bool print(const SceneEvent& v, PrintPath rest, std::string& out);
    static void remap(SceneEvent& v, const RefRemap& m);
};

}  // namespace zav
