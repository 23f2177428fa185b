#include "engine/ui/UIRect.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace zav {

ScreenRect UIRect::placeIn(const ScreenRect& parent) const {
    Vec2 lo{parent.min.x + anchorMin.x * parent.size.x, parent.min.y + anchorMin.y * parent.size.y};
    Vec2 hi{parent.min.x + anchorMax.x * parent.size.x, parent.min.y + anchorMax.y * parent.size.y};
    Vec2 box = hi - lo;
    Vec2 size = box + sizeDelta;
    Vec2 pivotAt{lo.x + box.x * pivot.x + anchoredPosition.x, lo.y + box.y * pivot.y + anchoredPosition.y};
    return {{pivotAt.x - size.x * pivot.x, pivotAt.y - size.y * pivot.y}, size};
}

namespace ui {

Canvas* canvasOf(SceneObject& object) { return object.getComponentInParent<Canvas>(); }

ScreenRect rectOf(SceneObject& object) {
    if (auto* canvas = object.getComponent<Canvas>()) return {{0, 0}, canvas->referenceResolution};
    Transform* parent = object.transform().parent();
    if (!parent) return {};
    ScreenRect outer = rectOf(parent->object());
    auto* rect = object.getComponent<UIRect>();
    return rect ? rect->placeIn(outer) : outer;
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
