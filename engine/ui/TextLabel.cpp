/*
 * Converts a text alignment between its enum value and its scene spelling through one name table,
 * and registers the label's fields.
 */
#include "engine/ui/TextLabel.h"

#include "engine/core/Registry.h"

namespace zav {

namespace {
// Indexed by the enum's value, so the order must stay Left, Center, Right; the loop in load() also
// counts on three entries.
constexpr const char* kAlignmentNames[] = {"left", "center", "right"};
}

void Codec<TextAlignment>::load(TextAlignment& v, const nlohmann::json& j, LoadContext&) {
    if (j.is_string()) {
        auto s = j.get<std::string>();
        for (int i = 0; i < 3; ++i)
            if (s == kAlignmentNames[i]) {
                v = static_cast<TextAlignment>(i);
                return;
            }
    }
    codec_detail::wrong(j, "\"left\", \"center\" or \"right\"");
}

bool Codec<TextAlignment>::print(const TextAlignment& v, PrintPath rest, std::string& out) {
    // An alignment has no inner parts, so any remaining path fails.
    if (!rest.empty()) return false;
    out = kAlignmentNames[static_cast<int>(v)];
    return true;
}

ZAV_COMPONENT(TextLabel) {
    t.field("text", &TextLabel::text);
    t.field("fontSize", &TextLabel::fontSize);
    t.field("color", &TextLabel::color);
    t.field("alignment", &TextLabel::alignment);
}

}  // namespace zav
