/*
 * Turns the laid-out elements into ImGui draw commands in list order, so later elements cover
 * earlier ones. Within one element the panel comes first, then the image, the button and the
 * label. The commands go to the background list, which ImGui shows beneath its windows, so draw
 * belongs between ImGui's NewFrame and Render. Textures are fetched by sprite name on the way,
 * which can load a file during the call.
 */
#include "app/desktop/UiDraw.h"

#include <imgui.h>

#include <algorithm>
#include <cstdint>

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

namespace zav::desktop {

namespace {

// The factor k scales red, green and blue but not alpha, and clamping comes after scaling. The
// added half rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
ImU32 colour(const Color& c, float k = 1, float alpha = 1) {
    auto ch = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(ch(c.r * k), ch(c.g * k), ch(c.b * k), ch(c.a * alpha));
}

const Color kMagenta{1, 0, 1, 1};
const Color kButtonFace{0.88f, 0.88f, 0.9f, 1};

// Sprites are stored bottom row first (for the 3D side): flip them here.
void picture(ImDrawList* dl, GLuint tex, ImVec2 a, ImVec2 b, ImU32 tint) {
    // The 32-bit GL name is widened to pointer size first, since ImTextureID may be a pointer
    // type.
    dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(tex)), a, b, ImVec2(0, 1), ImVec2(1, 0), tint);
}

// Centres the whole block vertically in the box and aligns each line on its own. A wrap width of 0
// means that lines break at newlines and nowhere else.
void text(ImDrawList* dl, ImFont* font, float size, ImVec2 a, ImVec2 b, TextAlignment align, ImU32 col, const std::string& s) {
    if (s.empty() || size <= 0) return;
    if (!font) font = ImGui::GetFont();
    const char* begin = s.data();
    const char* end = begin + s.size();
    ImVec2 total = font->CalcTextSizeA(size, FLT_MAX, 0, begin, end);
    // With a.y = 100, b.y = 200 and two lines of size 20, total.y is 40, so the lines start at 130
    // and 150.
    float y = (a.y + b.y - total.y) * 0.5f;
    // Line by line, so that each line takes the alignment.
    for (const char* line = begin; line < end;) {
        const char* stop = std::find(line, end, '\n');
        ImVec2 sz = font->CalcTextSizeA(size, FLT_MAX, 0, line, stop);
        float x = align == TextAlignment::Left ? a.x : align == TextAlignment::Right ? b.x - sz.x : (a.x + b.x - sz.x) * 0.5f;
        dl->AddText(font, size, ImVec2(x, y), col, line, stop);
        y += size;
        // Steps over the newline; if it was the last character, line equals end and the loop
        // stops.
        line = stop == end ? end : stop + 1;
    }
}

}  // namespace

void UiDraw::draw(const UiLayout& layout, const std::function<bool(const SceneObject&)>& pressed) {
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    for (const UiElement& e : layout.elements()) {
        ImVec2 a(e.left, e.top), b(e.right, e.bottom);
        if (e.panel) dl->AddRectFilled(a, b, colour(e.panel->color));
        if (e.image) {
            const Image& im = *e.image;
            if (im.sprite.empty()) {
                dl->AddRectFilled(a, b, colour(im.color));
            } else if (GLuint tex = textures_.get(im.sprite, &im, "sprite", e.object)) {
                picture(dl, tex, a, b, colour(im.color));
            } else {
                dl->AddRectFilled(a, b, colour(kMagenta));
            }
        }
        if (e.button) {
            const Button& bt = *e.button;
            // An empty function is allowed and means that no button is pressed.
            bool isPressed = pressed && pressed(*e.object);
            if (!bt.image.empty()) {
                GLuint tex = textures_.get(bt.image, &bt, "sprite", e.object);
                if (tex) picture(dl, tex, a, b, IM_COL32_WHITE);
                else dl->AddRectFilled(a, b, colour(kMagenta));
            } else if (!e.image) {
                // The plain face appears when the button has no sprite and the object has no live
                // Image; otherwise that Image, drawn above, serves as the face.
                dl->AddRectFilled(a, b, colour(kButtonFace), 6 * e.scale);
            }
            // The shade goes over the face but under the caption, and being disabled wins over
            // being pressed.
            if (!bt.interactable) dl->AddRectFilled(a, b, IM_COL32(96, 96, 96, 150));
            else if (isPressed) dl->AddRectFilled(a, b, IM_COL32(0, 0, 0, 90));
            // The caption takes 38% of the height up to 40 canvas pixels: at scale 1, a height of
            // 60 gives 22.8, while 200 would give 76 and is held at 40.
            float size = std::min((b.y - a.y) * 0.38f, 40.0f * e.scale);
            ImU32 ink = bt.interactable ? IM_COL32(20, 20, 24, 255) : IM_COL32(70, 70, 70, 200);
            // A light face takes dark text; a coloured image behind the caption takes white.
            if (e.image && !e.image->sprite.empty()) ink = bt.interactable ? IM_COL32(255, 255, 255, 255) : IM_COL32(200, 200, 200, 160);
            text(dl, font_, size, a, b, TextAlignment::Center, ink, bt.label);
        }
        if (e.label) {
            const TextLabel& l = *e.label;
            text(dl, font_, l.fontSize * e.scale, a, b, l.alignment, colour(l.color), l.text);
        }
    }
}

}  // namespace zav::desktop
