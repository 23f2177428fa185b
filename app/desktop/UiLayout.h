#pragma once
// Where every interface element of the active canvases lands in the window, in
// drawing order (canvases by sortOrder, then each canvas depth first: a child over
// its parent, a later sibling over an earlier one), and what the pointer is over.
//
// A canvas lays out in its reference resolution scaled to the window: the scale is
// the geometric mean of width / reference width and height / reference height, and
// the canvas spans the whole window at that scale, so anchors follow the window's
// edges while sizes grow with it.
#include <vector>

#include "engine/math/Vec3.h"
#include "engine/ui/UIRect.h"

namespace zav {
class Button;
class Canvas;
class Image;
class Panel;
class PointerEvents;
class SceneObject;
class TextLabel;
class World;
}  // namespace zav

namespace zav::desktop {

struct UiElement {
    SceneObject* object = nullptr;
    // In window pixels, origin at the top left (y down).
    float left = 0, top = 0, right = 0, bottom = 0;
    float scale = 1;  // window pixels per canvas pixel
    const Panel* panel = nullptr;
    const Image* image = nullptr;
    const Button* button = nullptr;
    const TextLabel* label = nullptr;
    const PointerEvents* pointer = nullptr;
    bool contains(Vec2 p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
};

struct UiHit {
    bool overUI = false;             // something drawn catches the pointer there
    SceneObject* target = nullptr;   // the element that takes it: the nearest with a Button or PointerEvents
    Button* button = nullptr;
    PointerEvents* pointer = nullptr;
};

class UiLayout {
public:
    static float canvasScale(Vec2 referenceResolution, int width, int height);

    // Lays out every active canvas for a window of `width` x `height` pixels.
    void build(const World& world, int width, int height);
    // What a pointer at `p` (window pixels, top left origin) is over. Images and panels
    // catch it (not when fully transparent), labels let it through; it goes to the
    // nearest element, from the one hit upwards, with a button or pointer events.
    UiHit hit(Vec2 p) const;

    const std::vector<UiElement>& elements() const { return elements_; }

private:
    void visit(SceneObject& object, const ScreenRect& parent, float scale, int height, bool isCanvas);
    std::vector<UiElement> elements_;
    std::vector<Canvas*> canvases_;
};

}  // namespace zav::desktop
