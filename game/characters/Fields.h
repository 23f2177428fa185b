#pragma once
// Small helpers the character components share.
#include <string_view>

namespace zav {
class Component;
namespace characters_detail {
// Sets a registered bool field of a component whose type this code does not know (a
// partner of another subsystem); does nothing when the type has no such field.
void setBoolField(Component& c, std::string_view field, bool value);
}  // namespace characters_detail
}  // namespace zav
