#pragma once
// Flat interface graphics: an Image draws a sprite (a content file name, tinted
// by `color`; no sprite means a plain rectangle of `color`), a Panel a plain
// rectangle behind other elements.
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace zav {

class Image : public Component {
public:
    std::string sprite;
    Color color = Color::white();
};

class Panel : public Component {
public:
    Color color{0, 0, 0, 0.5f};
};

}  // namespace zav
