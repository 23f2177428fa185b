#pragma once
// A scene object: a name, a tag, a layer, an active flag, a transform and a
// list of components. Objects live in a World and are created and destroyed
// through it.
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Transform.h"

namespace zav {

class SceneObject final : public Lifetime {
public:
    std::string name;
    std::string tag = "Untagged";
    // The physics layer; set through setLayer, which the physics hears of.
    int layer() const { return layer_; }
    void setLayer(int layer);

    World& world() const { return *world_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);
    bool compareTag(std::string_view t) const { return tag == t; }
    bool isDestroyed() const { return destroyed_; }
    bool survivesSceneLoads() const { return survivesLoads_; }
    // The object's path from the scene root, "Canvas/Shop/Buy".
    std::string path() const;

    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c), hookMaskOf<T>(), hookTableOf<T>());
        return ref;
    }
    // Attaches a component made elsewhere (the scene loader, copies); its per-frame hooks are
    // those of its registered type (all three for an unregistered one).
    Component& attach(std::unique_ptr<Component> component);

    template <class T>
    T* getComponent() const {
        if constexpr (std::is_same_v<T, Transform>) return const_cast<Transform*>(&transform_);
        for (auto& c : components_)
            if (!c->isDestroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // Every component of type T, in order; for T = Transform (or Component) the transform first.
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        if constexpr (std::is_base_of_v<T, Transform>) out.push_back(const_cast<Transform*>(&transform_));
        for (auto& c : components_)
            if (!c->isDestroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth first, this object included; inactive descendants only when asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (Transform* ch : transform_.children())
            if (auto* t = ch->object().getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    // getComponentsInChildren<Transform>(true) lists this object and every descendant.
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    // Visits this object and then its descendants, depth first in hierarchy order (a parent
    // before its children, children in order): visit(SceneObject&). Inactive objects are
    // visited too unless `includeInactive` is false, which skips an inactive object with all
    // below it. Allocates nothing; the visit must not re-parent or destroy objects of the walk.
    template <class F>
    void forEachInHierarchy(F&& visit, bool includeInactive = true) {
        if (destroyed_ || (!includeInactive && !activeInHierarchy_)) return;
        visit(*this);
        const auto& children = transform_.children();
        for (size_t i = 0; i < children.size(); ++i) children[i]->object().forEachInHierarchy(visit, includeInactive);
    }
    template <class T>
    T* getComponentInParent() {
        for (Transform* t = &transform_; t; t = t->parent())
            if (auto* c = t->object().getComponent<T>()) return c;
        return nullptr;
    }
    // By registered type name ("ManagerCoin", "Transform").
    Component* getComponent(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    friend class Transform;
    friend class Component;
    explicit SceneObject(World& world, std::string objectName);
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) {
        if (!includeInactive && !activeInHierarchy_) return;
        if constexpr (std::is_base_of_v<T, Transform>) out.push_back(&transform_);
        for (auto& c : components_)
            if (!c->isDestroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (Transform* ch : transform_.children()) ch->object().collectInChildren<T>(out, includeInactive);
    }
    void refreshActive(bool parentActive);
    Component& attach(std::unique_ptr<Component> component, uint8_t hooks, uint16_t hookTable);

    World* world_;
    int layer_ = 0;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    bool survivesLoads_ = false;
    bool awakened_ = false;  // lifecycle has begun (false while a scene is being loaded)
};

}  // namespace zav
