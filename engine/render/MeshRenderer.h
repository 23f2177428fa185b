#pragma once
// Renderers: what the desktop player draws for an object, and with which material.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"

namespace zav {

class SceneObject;

// Anything drawn with a material. Drawn while enabled on an active object.
class Renderer : public Component {
public:
    // The material drawn with: shared with every renderer that names the same material,
    // until ownMaterial() gives this renderer its own copy. Assigning a material here
    // (an outfit change) replaces the instance, if there was one.
    MaterialRef material;
    bool castShadows = true;
    bool receiveShadows = true;

    Renderer() = default;
    // A copy (of a template) draws with the same material as the original, but a private
    // instance of the original is not shared: the copy makes its own when asked.
    Renderer(const Renderer& o)
        : Component(o), material(o.material), castShadows(o.castShadows), receiveShadows(o.receiveShadows) {}

    // This renderer's own material instance: made on the first call as a copy of
    // `material` (named "<name> (Instance)"), then kept, so changing it (one bike's glow)
    // leaves every other renderer alone. With no material at all, a default one is made.
    Material& ownMaterial();
    bool hasOwnMaterial() const { return instance_ && material == instance_; }

private:
    MaterialRef instance_;
};

// A mesh drawn with a material. `mesh` names a built-in shape centred on the object,
// one unit in size before scaling: "box", "sphere", "capsule" (2 high, Y axis),
// "cylinder" (2 high, Y axis), "plane" (10 x 10 in XZ, facing up), or "heightfield":
// the height field collider of `meshSource` (this object when not set). Any other name
// is a model the desktop player may know; headless it is only data.
class MeshRenderer : public Renderer {
public:
    std::string mesh = "box";
    Ref<SceneObject> meshSource;
};

}  // namespace zav
