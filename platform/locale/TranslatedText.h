#pragma once
// Shows the text of `key` in the selected locale, and switches with it: on its object's
// TextLabel, or else on its Button's caption. Without either it says so once at start.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"

namespace zav {

class TextLabel;
class Button;

namespace locale {
class Localisation;
}

class TranslatedText : public Component {
public:
    std::string key;

    void onStarted() override;
    // After the sequences, so a locale applied this frame is drawn this frame.
    void onLateUpdate() override;
    // Shows the key's text now.
    void Refresh();

private:
    Ref<TextLabel> label_;
    Ref<Button> button_;
    locale::Localisation* system_ = nullptr;
    uint64_t shownVersion_ = 0;
    std::string shownKey_;
    bool shown_ = false;
};

}  // namespace zav
