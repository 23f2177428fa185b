#pragma once
// A line (or a few lines) of text drawn in its rectangle.
#include <string>

#include "engine/core/Codec.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace zav {

// Horizontal placement of the text in its rectangle; written in scenes as
// "left", "center" or "right".
enum class TextAlignment { Left, Center, Right };

class TextLabel : public Component {
public:
    std::string text;
    float fontSize = 36;
    Color color = Color::white();
    TextAlignment alignment = TextAlignment::Center;
};

template <>
struct Codec<TextAlignment> {
    static std::string typeName() { return "alignment"; }
    static void load(TextAlignment& v, const nlohmann::json& j, LoadContext&);
    static bool print(const TextAlignment& v, PrintPath rest, std::string& out);
    static void remap(TextAlignment&, const RefRemap&) {}
};

}  // namespace zav
