#pragma once
// Materials: how a surface is drawn. A material is a shared asset: every
// renderer that names the same material draws with the one object, so a change
// of its texture or glow shows everywhere at once (day/night lamps, a clothing
// texture). A renderer that needs a private copy asks for its own instance
// (MeshRenderer::ownMaterial).
//
// In a scene file a material field holds either the material's name, "Lamp"
// (the shared material of that name, created with default values when it is
// first named), or an object that describes it:
//   {"name": "Lamp", "color": [1,1,1], "mainTexture": "lamp", "emission": true,
//    "emissionColor": [1,0.9,0.6], "floats": [{"name": "_OffsetX", "value": 0}]}
// which (re)sets the shared material of that name to those values. An object
// without a name is a private material of that one field.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Codec.h"
#include "engine/math/Color.h"
#include "engine/math/Vec3.h"
#include "engine/render/EnumText.h"

namespace zav {

// How an emissive material feeds the global lighting (for the renderer; headless ignores it).
enum class EmissiveLighting { None, Realtime, Baked };

// A named float property of a shader ("_OffsetX", "_Glossiness").
struct MaterialFloat {
    std::string name;
    float value = 0;
};

struct Material {
    std::string name;
    Color color = Color::white();          // base colour, multiplied with the main texture
    std::string mainTexture;               // texture name; empty: none
    Vec2 mainTextureOffset{0, 0};
    Vec2 mainTextureScale{1, 1};
    bool emission = false;                 // the emission switch: glows only while on
    Color emissionColor = Color::black();  // may exceed 1 (bright glow)
    EmissiveLighting emissiveLighting = EmissiveLighting::None;
    std::vector<MaterialFloat> floats;

    // Named float properties. Reading an unknown name gives 0 (and adds nothing);
    // setting one adds it. Setting an existing property allocates nothing.
    float getFloat(std::string_view property) const;
    void setFloat(std::string_view property, float value);
    bool hasFloat(std::string_view property) const;
};

using MaterialRef = std::shared_ptr<Material>;

// The shared materials by name (one set for the whole program, like any asset).
class MaterialLibrary {
public:
    // The shared material of that name, or null.
    static MaterialRef find(std::string_view name);
    // The shared material of that name, made with default values when there is none yet.
    static MaterialRef get(std::string_view name);
    // Forgets every shared material (tests; renderers keep the ones they hold).
    static void clear();
};

inline constexpr std::array<std::pair<EmissiveLighting, const char*>, 3> kEmissiveLightingNames{{
    {EmissiveLighting::None, "none"}, {EmissiveLighting::Realtime, "realtime"}, {EmissiveLighting::Baked, "baked"}}};
ZAV_ENUM_TEXT_CODEC(EmissiveLighting, kEmissiveLightingNames);

template <>
struct Codec<MaterialRef> {
    static std::string typeName() { return "material"; }
    static void load(MaterialRef& v, const nlohmann::json& j, LoadContext& ctx);
    // The material's name ("none" when empty); a path below it prints a property.
    static bool print(const MaterialRef& v, PrintPath rest, std::string& out);
    // Copies of templates keep drawing with the same shared materials.
    static void remap(MaterialRef&, const RefRemap&) {}
};

}  // namespace zav
