/*
 * Copies a key's translation into a label or button at start, then compares locale version and key
 * each late update, so it looks the text up again only when one of them has changed.
 */
#include "platform/locale/TranslatedText.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "platform/locale/Localisation.h"

namespace zav {

void TranslatedText::onStarted() {
    system_ = &locale::Localisation::of(world());
    label_ = object().getComponent<TextLabel>();
    // The button is only a fallback: with both present, the label gets the text.
    if (!label_) button_ = object().getComponent<Button>();
    if (!label_ && !button_) World::logError(&object(), "TranslatedText", "no TextLabel or Button on the object to show the text on");
    Refresh();
}

void TranslatedText::onLateUpdate() {
    if (!system_ || (shown_ && shownVersion_ == system_->version() && shownKey_ == key)) return;
    Refresh();
}

void TranslatedText::Refresh() {
    if (!system_) return;
    shownVersion_ = system_->version();
    shownKey_ = key;
    shown_ = true;
    // The view may point into `key` or the string table, so `assign` copies the characters.
    std::string_view text = system_->text(key);
    if (TextLabel* l = label_.get()) l->text.assign(text);
    else if (Button* b = button_.get()) b->label.assign(text);
}

ZAV_COMPONENT(TranslatedText) {
    t.field("key", &TranslatedText::key);
    t.op("Refresh", &TranslatedText::Refresh);
}

}  // namespace zav
