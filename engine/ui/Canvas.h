#pragma once
// The root of a piece of on-screen interface. Everything below a canvas is laid
// out in its reference resolution (pixels, origin at the bottom left, y up); the
// desktop player scales that to the window. Higher sortOrder draws on top.
#include "engine/core/Component.h"
#include "engine/math/Vec3.h"

namespace zav {

class Canvas : public Component {
public:
    Vec2 referenceResolution{1920, 1080};
    int sortOrder = 0;
};

}  // namespace zav
