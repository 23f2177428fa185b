/*
 * Sets a bool by its registered name through the field's own loader, handing it the value as JSON.
 */
#include "game/characters/Fields.h"

#include "engine/core/Registry.h"

namespace zav::characters_detail {

namespace {
// The loader needs a context, but a bool names no object, so resolve gives null.
struct NoPaths final : LoadContext {
    SceneObject* resolve(std::string_view) override { return nullptr; }
};
}  // namespace

void setBoolField(Component& c, std::string_view field, bool value) {
    const TypeInfo* type = c.typeInfo();
    const FieldInfo* f = type ? type->field(field) : nullptr;
    if (!f || !f->load || f->typeName != "bool") return;
    NoPaths paths;
    f->load(&c, Json(value), paths);
}

}  // namespace zav::characters_detail
