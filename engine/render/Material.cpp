/*
 * Keeps the shared materials by name and converts material fields from JSON and to text. A name in
 * a scene file leads through MaterialLibrary::get to one shared object, while a description
 * without a name makes an object that never enters the library. Shared ownership lets a material
 * outlive its library entry.
 */
#include "engine/render/Material.h"

#include <map>

#include "engine/core/Registry.h"

namespace zav {

namespace {
std::map<std::string, MaterialRef, std::less<>>& library() {
    // Built on first use, so it is ready even for calls made during static initialization.
    // std::less<> allows lookup by string_view without building a string.
    static std::map<std::string, MaterialRef, std::less<>> materials;
    return materials;
}
}  // namespace

float Material::getFloat(std::string_view property) const {
    for (auto& f : floats)
        if (f.name == property) return f.value;
    return 0.0f;
}

void Material::setFloat(std::string_view property, float value) {
    for (auto& f : floats)
        if (f.name == property) {
            f.value = value;
            return;
        }
    // Reached only when no entry has this name, so setFloat keeps names unique. Adding an entry
    // may reallocate the vector and invalidate references into floats.
    floats.push_back({std::string(property), value});
}

bool Material::hasFloat(std::string_view property) const {
    for (auto& f : floats)
        if (f.name == property) return true;
    return false;
}

MaterialRef MaterialLibrary::find(std::string_view name) {
    auto& lib = library();
    auto it = lib.find(name);
    return it == lib.end() ? nullptr : it->second;
}

MaterialRef MaterialLibrary::get(std::string_view name) {
    if (auto m = find(name)) return m;
    auto m = std::make_shared<Material>();
    m->name = std::string(name);
    library().emplace(m->name, m);
    return m;
}

// Holders keep their materials, but the next get() of the same name makes a new object that is
// separate from theirs.
void MaterialLibrary::clear() { library().clear(); }

void Codec<MaterialRef>::load(MaterialRef& v, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (j.is_string()) {
        auto name = j.get<std::string>();
        if (name.empty()) throw FieldError("a material name must not be empty");
        v = MaterialLibrary::get(name);
        return;
    }
    if (!j.is_object()) codec_detail::wrong(j, "a material name, a material description or null");
    // The description is read into a fresh Material first. Properties it leaves out therefore
    // return to their defaults, and an exception while reading leaves the shared material as it
    // was.
    Material described;
    codec_detail::loadRecord(recordInfo(typeid(Material), "Material"), &described, j, ctx);
    if (described.name.empty()) {
        v = std::make_shared<Material>(std::move(described));
        return;
    }
    // Describing a shared material resets it in place: whoever holds it already sees the new values.
    MaterialRef shared = MaterialLibrary::get(described.name);
    *shared = std::move(described);
    v = shared;
}

bool Codec<MaterialRef>::print(const MaterialRef& v, PrintPath rest, std::string& out) {
    if (!v) {
        // A null material has no properties, so only the bare field prints, as "none".
        if (!rest.empty()) return false;
        out = "none";
        return true;
    }
    if (rest.empty()) {
        out = v->name.empty() ? "(unnamed material)" : v->name;
        return true;
    }
    // A remaining path names a property, so the record printer follows it into the material.
    return codec_detail::printRecord(recordInfo(typeid(Material), "Material"), v.get(), rest, out);
}

ZAV_RECORD(MaterialFloat) {
    t.field("name", &MaterialFloat::name);
    t.field("value", &MaterialFloat::value);
}

ZAV_RECORD(Material) {
    t.field("name", &Material::name);
    t.field("color", &Material::color);
    t.field("mainTexture", &Material::mainTexture);
    t.field("mainTextureOffset", &Material::mainTextureOffset);
    t.field("mainTextureScale", &Material::mainTextureScale);
    t.field("emission", &Material::emission);
    t.field("emissionColor", &Material::emissionColor);
    t.field("emissiveLighting", &Material::emissiveLighting);
    t.field("floats", &Material::floats);
}

}  // namespace zav
