/*
 * Flattens the active canvases into one list of screen rectangles: build collects and orders the
 * outermost canvases, and visit walks each tree, adding parents before children. Drawing reads
 * that list forwards and hit reads it backwards, so the element drawn last is tested first. The
 * entries point straight at scene objects and components, so the list must be rebuilt before use
 * once any of those are destroyed.
 */
#include "app/desktop/UiLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/TextLabel.h"

namespace zav::desktop {

namespace {
// Gives the first active and enabled component of type T, derived types included, or null. A
// disabled one is passed over and the search goes on.
template <class T>
T* live(const SceneObject& o) {
    for (const auto& c : o.components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && t->isActiveAndEnabled()) return t;
    return nullptr;
}
}  // namespace

float UiLayout::canvasScale(Vec2 ref, int width, int height) {
    return ui::canvasScale(ref, {static_cast<float>(width), static_cast<float>(height)});
}

void UiLayout::build(const World& world, int width, int height) {
    elements_.clear();
    canvases_.clear();
    for (const auto& o : world.objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy()) continue;
        Canvas* c = live<Canvas>(*o);
        if (!c) continue;
        // A canvas inside another one is laid out as part of it.
        bool nested = false;
        // Disabled canvases do not count as ancestors, so a canvas below one is still laid out as
        // a root.
        for (Transform* p = o->transform().parent(); p && !nested; p = p->parent()) nested = live<Canvas>(p->object()) != nullptr;
        if (!nested) canvases_.push_back(c);
    }
    // By sortOrder, keeping creation order among equals (an insertion sort: a handful of
    // canvases, and std::stable_sort would take a buffer from the heap every frame).
    for (size_t i = 1; i < canvases_.size(); ++i)
        for (size_t j = i; j > 0 && canvases_[j]->sortOrder < canvases_[j - 1]->sortOrder; --j) std::swap(canvases_[j], canvases_[j - 1]);
    for (Canvas* c : canvases_) {
        float s = canvasScale(c->referenceResolution, width, height);
        // This rectangle is passed on in canvas units; visit multiplies by s to reach pixels.
        ScreenRect whole = ui::rectOf(c->object(), {static_cast<float>(width), static_cast<float>(height)});
        visit(c->object(), whole, s, height, true);
    }
}

void UiLayout::visit(SceneObject& o, const ScreenRect& parent, float s, int height, bool isCanvas) {
    // An object without a live UIRect passes its parent's rectangle on unchanged, so plain
    // grouping objects do not disturb the layout.
    ScreenRect r = parent;
    if (!isCanvas)
        if (auto* rect = live<UIRect>(o)) r = rect->placeIn(parent);
    UiElement e;
    e.object = &o;
    e.scale = s;
    e.left = r.min.x * s;
    e.right = r.max().x * s;
    // Canvas y runs up and window y down, so the upper edge comes from max. With height 720, s = 2
    // and y from 300 to 350, top is 20 and bottom 120.
    e.top = static_cast<float>(height) - r.max().y * s;
    e.bottom = static_cast<float>(height) - r.min.y * s;
    e.panel = live<Panel>(o);
    e.image = live<Image>(o);
    e.button = live<Button>(o);
    e.label = live<TextLabel>(o);
    e.pointer = live<PointerEvents>(o);
    // Objects with nothing to draw or press are left out of the list, but their children are still
    // visited.
    if (e.panel || e.image || e.button || e.label || e.pointer) elements_.push_back(e);
    for (Transform* child : o.transform().children())
        if (child->object().activeInHierarchy() && !child->object().isDestroyed()) visit(child->object(), r, s, height, false);
}

UiHit UiLayout::hit(Vec2 p) const {
    UiHit h;
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
        const UiElement& e = *it;
        if (!e.contains(p)) continue;
        // A button or pointer component catches whatever the alpha of its picture.
        bool catches = e.button || e.pointer || (e.panel && e.panel->color.a > 0) || (e.image && e.image->color.a > 0);
        if (!catches) continue;
        h.overUI = true;
        // From the element hit up to its canvas: the first that takes pointer events.
        for (Transform* t = &e.object->transform(); t; t = t->parent()) {
            SceneObject& o = t->object();
            auto* button = live<Button>(o);
            auto* pointer = live<PointerEvents>(o);
            if (button || pointer) {
                h.target = &o;
                h.button = button;
                h.pointer = pointer;
                break;
            }
            // Tested after the button check, so the canvas object itself can be the target, but
            // nothing above it can.
            if (live<Canvas>(o)) break;
        }
        // The topmost catching element settles the result even without a target, so a plain panel
        // blocks the buttons beneath it.
        return h;
    }
    return h;
}

}  // namespace zav::desktop
