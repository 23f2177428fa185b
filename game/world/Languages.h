#pragma once
// The language buttons: ChangeLocale(index) selects that entry of the localisation
// system's locales once the system is ready, and writes the index to "Localekey" (saved
// with the preferences at the end of the run, or by the next save). At start the stored
// index is applied again (0 when absent). While a change waits for the system, further
// requests are dropped. An index outside the locales is refused with one warning: the
// selected locale stays and nothing is written.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"

namespace zav {

class Languages : public Component {
public:
    static constexpr const char* LocalePrefsKey = "Localekey";

    void onStarted() override;
    // A deactivation ends a change under way: the next request is heard.
    void onDisabled() override;
    void ChangeLocale(std::int32_t localeID);
    bool active() const { return _active; }

private:
    Sequence SetLocale(std::int32_t localeID);
    bool _active = false;
};

}  // namespace zav
