#include "engine/core/SceneObject.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace zav {

SceneObject::SceneObject(World& world, std::string objectName) : name(std::move(objectName)), world_(&world) {
    transform_.object_ = this;
}

void SceneObject::setLayer(int layer) {
    layer_ = layer;
    ++world_->layerChanges_;
}

void SceneObject::setActive(bool on) {
    if (activeSelf_ == on || destroyed_) return;
    activeSelf_ = on;
    if (!awakened_) return;
    Transform* p = transform_.parent();
    refreshActive(p ? p->object().activeInHierarchy_ : true);
}

void SceneObject::refreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_ && !destroyed_ && awakened_;
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (!now) world_->stopSequencesOf(*this);
    // Index loops: a hook may add components or children.
    for (size_t i = 0; i < components_.size(); ++i) {
        components_[i]->refreshState();
        if (destroyed_) return;
    }
    if (transform_.children_.empty()) return;
    // A copy: a hook may move a child out (a wallet kept across loads is lifted to the root).
    std::vector<Transform*> children = transform_.children_;
    for (Transform* child : children)
        if (child->parent() == &transform_) child->object().refreshActive(activeInHierarchy_);
}

std::string SceneObject::path() const {
    std::string p = name;
    for (const Transform* t = transform_.parent(); t; t = t->parent()) p = t->object().name + "/" + p;
    return p;
}

Component& SceneObject::attach(std::unique_ptr<Component> component) {
    const TypeInfo* t = component->typeInfo();
    return attach(std::move(component), t ? t->hooks : Component::kAllHooks, t ? t->hookTable : 0);
}

Component& SceneObject::attach(std::unique_ptr<Component> component, uint8_t hooks, uint16_t hookTable) {
    Component& c = *component;
    c.object_ = this;
    c.hooks_ = hooks;
    c.hookTable_ = hookTable;
    components_.push_back(std::move(component));
    world_->componentAttached(c);
    return c;
}

Component* SceneObject::getComponent(std::string_view typeName) const {
    if (typeName == "Transform") return const_cast<Transform*>(&transform_);
    for (auto& c : components_) {
        if (c->isDestroyed()) continue;
        // A component answers to its own type's name and to the names of its registered bases.
        for (const TypeInfo* t = c->typeInfo(); t; t = t->base)
            if (t->name == typeName) return c.get();
    }
    return nullptr;
}

}  // namespace zav
