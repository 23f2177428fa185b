/*
 * Applies the stored language at start and changes it on request. The change runs as a sequence,
 * because it has to wait for the localisation system, and _active keeps a second one from starting
 * meanwhile.
 */
#include "game/world/Languages.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "platform/locale/Localisation.h"

namespace zav {

void Languages::onStarted() { ChangeLocale(Preferences::getInt(LocalePrefsKey, 0)); }

// Frees the flag so that a change left waiting cannot block later requests.
void Languages::onDisabled() { _active = false; }

void Languages::ChangeLocale(std::int32_t localeID) {
    // A request made during a change is dropped, not queued.
    if (_active) return;
    startSequence(SetLocale(localeID));
}

Sequence Languages::SetLocale(std::int32_t localeID) {
    _active = true;
    locale::Localisation& system = locale::Localisation::of(world());
    co_await waitFor(system.initialisation());
    if (system.setSelectedLocale(localeID)) {
        // Saved only once accepted, so an index outside the list never replaces the stored one.
        Preferences::setInt(LocalePrefsKey, localeID);
    } else {
        // With no locales, n - 1 would wrap round to a huge unsigned number, hence the tests of n
        // in the message.
        const size_t n = system.availableLocales().size();
        log::warning("Idioma " + std::to_string(localeID) + " fora da lista de idiomas (" +
                     (n ? "0 a " + std::to_string(n - 1) : "nenhum") + "): mantido " +
                     (n ? std::string(system.selectedLocale()) : std::string("o atual")));
    }
    _active = false;
}

ZAV_COMPONENT(Languages) {
    t.property("_active", [](const Languages& l) { return l.active(); });
    t.op("ChangeLocale", &Languages::ChangeLocale);
}

}  // namespace zav
