/*
 * Gives a renderer a private material on request and registers the renderer components.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Registry.h"

namespace zav {

Material& Renderer::ownMaterial() {
    // This holds only while material still points at the instance. After another material is
    // assigned, the next call copies that one instead of returning the old instance.
    if (hasOwnMaterial()) return *instance_;
    instance_ = material ? std::make_shared<Material>(*material) : std::make_shared<Material>();
    // "Lamp" becomes "Lamp (Instance)"; a missing or unnamed material gives "Default (Instance)".
    instance_->name = (material && !material->name.empty() ? material->name : std::string("Default")) + " (Instance)";
    material = instance_;
    return *instance_;
}

ZAV_COMPONENT(Renderer) {
    t.field("material", &Renderer::material);
    t.field("castShadows", &Renderer::castShadows);
    t.field("receiveShadows", &Renderer::receiveShadows);
    t.property("hasOwnMaterial", [](const Renderer& r) { return r.hasOwnMaterial(); });
}

ZAV_COMPONENT(MeshRenderer) {
    t.base("Renderer");
    t.field("mesh", &MeshRenderer::mesh);
    t.field("meshSource", &MeshRenderer::meshSource);
}

}  // namespace zav
