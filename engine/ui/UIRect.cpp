/*
 * Works out where an interface element lies by recursion: rectUpTo climbs the parents to the
 * nearest canvas, takes that canvas's rectangle and, on the way back down, lets each UIRect place
 * itself in the rectangle above it. The two rectOf overloads differ only in the canvas rectangle
 * they supply. The screen functions divide by canvasScale, which brings points and layout into the
 * same canvas pixels.
 */
#include "engine/ui/UIRect.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace zav {

ScreenRect UIRect::placeIn(const ScreenRect& parent) const {
    Vec2 lo{parent.min.x + anchorMin.x * parent.size.x, parent.min.y + anchorMin.y * parent.size.y};
    Vec2 hi{parent.min.x + anchorMax.x * parent.size.x, parent.min.y + anchorMax.y * parent.size.y};
    // With the default fields in a 1920x1080 parent at the origin, lo and hi are both (960, 540),
    // so box is zero, size is 100x100 and the returned min is (910, 490).
    Vec2 box = hi - lo;
    Vec2 size = box + sizeDelta;
    Vec2 pivotAt{lo.x + box.x * pivot.x + anchoredPosition.x, lo.y + box.y * pivot.y + anchoredPosition.y};
    return {{pivotAt.x - size.x * pivot.x, pivotAt.y - size.y * pivot.y}, size};
}

namespace ui {

Canvas* canvasOf(SceneObject& object) { return object.getComponentInParent<Canvas>(); }

namespace {
// The walk up to the canvas; `canvasRect` gives the canvas's own rectangle.
template <class F>
ScreenRect rectUpTo(SceneObject& object, F&& canvasRect) {
    // Tested before any UIRect, so a UIRect on the canvas's own object has no effect on the
    // layout.
    if (auto* canvas = object.getComponent<Canvas>()) return canvasRect(*canvas);
    Transform* parent = object.transform().parent();
    if (!parent) return {};
    ScreenRect outer = rectUpTo(parent->object(), canvasRect);
    auto* rect = object.getComponent<UIRect>();
    return rect ? rect->placeIn(outer) : outer;
}
}  // namespace

ScreenRect rectOf(SceneObject& object) {
    return rectUpTo(object, [](const Canvas& c) { return ScreenRect{{0, 0}, c.referenceResolution}; });
}

float canvasScale(Vec2 ref, Vec2 screen) {
    // The negated comparisons also catch NaN; falling back to 1 keeps the callers' division by the
    // scale finite.
    if (!(ref.x > 0) || !(ref.y > 0) || !(screen.x > 0) || !(screen.y > 0)) return 1;
    // A 1920x1080 reference on a 3840x1080 screen gives sqrt(2 * 1), about 1.41, so the canvas
    // spans roughly 2715x764 of its own pixels.
    return std::sqrt(screen.x / ref.x * screen.y / ref.y);
}

ScreenRect rectOf(SceneObject& object, Vec2 screenSize) {
    return rectUpTo(object, [&](const Canvas& c) {
        const float s = canvasScale(c.referenceResolution, screenSize);
        return ScreenRect{{0, 0}, screenSize * (1.0f / s)};
    });
}

Vec2 screenToCanvas(SceneObject& object, Vec2 screenPoint, Vec2 screenSize) {
    Canvas* canvas = canvasOf(object);
    if (!canvas) return screenPoint;
    return screenPoint * (1.0f / canvasScale(canvas->referenceResolution, screenSize));
}

bool containsScreenPoint(SceneObject& object, Vec2 screenPoint, Vec2 screenSize) {
    // Without a canvas, rectOf still places a UIRect inside a zero rectangle, and that result
    // could contain the point.
    if (!canvasOf(object)) return false;
    return rectOf(object, screenSize).contains(screenToCanvas(object, screenPoint, screenSize));
}

}  // namespace ui

ZAV_COMPONENT(UIRect) {
    t.field("anchorMin", &UIRect::anchorMin);
    t.field("anchorMax", &UIRect::anchorMax);
    t.field("pivot", &UIRect::pivot);
    t.field("anchoredPosition", &UIRect::anchoredPosition);
    t.field("sizeDelta", &UIRect::sizeDelta);
    t.property("min", [](const UIRect& r) { return ui::rectOf(r.object()).min; });
    t.property("size", [](const UIRect& r) { return ui::rectOf(r.object()).size; });
}

}  // namespace zav
