#pragma once
// The screen rectangle of an interface element, anchored inside its parent's
// rectangle (or, directly under a canvas, the whole canvas).
//
//   anchorMin / anchorMax  the corners of the anchor box, as fractions of the parent
//   pivot                  the point of the element (fractions of its own size) that
//                          anchoredPosition places and that size changes grow around
//   anchoredPosition       pivot offset in pixels from the anchor box's pivot point
//   sizeDelta              pixels added to the anchor box's size (the whole size when
//                          both anchors are equal)
//
// One per object; the elements on the object (Image, Button, TextLabel, ...) share it.
// An element without one fills its parent's rectangle.
#include "engine/core/Component.h"
#include "engine/math/Vec3.h"

namespace zav {

class Canvas;
class SceneObject;

// A rectangle in canvas pixels: `min` is the bottom-left corner.
struct ScreenRect {
    Vec2 min;
    Vec2 size;
    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    // Edges included on the low side, excluded on the high side, so that
    // neighbours sharing an edge never both claim a point.
    bool contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y; }
    bool operator==(const ScreenRect&) const = default;
};

class UIRect : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};

    // This rectangle placed inside `parent`.
    ScreenRect placeIn(const ScreenRect& parent) const;
};

namespace ui {
// The canvas an object belongs to: the nearest Canvas on it or above it; null if none.
Canvas* canvasOf(SceneObject& object);
// The object's rectangle in its canvas's pixels, walking up to the canvas. An object
// without a UIRect fills its parent; a canvas is the whole reference resolution.
// An object outside any canvas gets an empty rectangle.
ScreenRect rectOf(SceneObject& object);

// --- canvases on a screen ------------------------------------------------------------------
// A canvas is laid out on a screen (window) of `screenSize` pixels at one scale, the
// geometric mean of width / reference width and height / reference height, and spans the
// whole screen at that scale: anchors follow the screen's edges while sizes grow with it.
// Screen points are in pixels with the origin at the bottom left, like touches and the mouse.
// The desktop's drawing and pointer code and the game's touch areas all use these.
float canvasScale(Vec2 referenceResolution, Vec2 screenSize);
// The object's rectangle in its canvas's pixels, laid out for that screen.
ScreenRect rectOf(SceneObject& object, Vec2 screenSize);
// A screen point in the pixels of the object's canvas (the point itself outside any canvas).
Vec2 screenToCanvas(SceneObject& object, Vec2 screenPoint, Vec2 screenSize);
// Whether a screen point falls inside the object's rectangle.
bool containsScreenPoint(SceneObject& object, Vec2 screenPoint, Vec2 screenSize);
}  // namespace ui

}  // namespace zav
