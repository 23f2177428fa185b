#pragma once
// Draws the laid-out canvases with Dear ImGui's draw lists: panels and images as
// rectangles (an image's sprite tinted by its colour), buttons with their sprite or
// a plain face, greyed while not interactable, darker while pressed, and text labels
// in their size, colour and alignment.
#include <functional>

#include "app/desktop/Textures.h"
#include "app/desktop/UiLayout.h"

struct ImFont;

namespace zav::desktop {

class UiDraw {
public:
    // `font` is drawn at any size (null: ImGui's own).
    UiDraw(Textures& textures, ImFont* font) : textures_(textures), font_(font) {}
    void draw(const UiLayout& layout, const std::function<bool(const SceneObject&)>& pressed);

private:
    Textures& textures_;
    ImFont* font_;
};

}  // namespace zav::desktop
