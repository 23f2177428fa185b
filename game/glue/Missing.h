#pragma once
// The one message a glue component gives for a setting the scene left empty.
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace zav::glue {

inline void reportMissing(const Component& c, std::string_view field) {
    log::error(std::string(c.typeName()) + " em '" + c.object().path() + "': '" + std::string(field) + "' não foi atribuído.");
}

}  // namespace zav::glue
