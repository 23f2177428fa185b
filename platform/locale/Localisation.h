#pragma once
// The localisation system: the project's locales ("locales" in content/project.json), the
// selected one, and one string table per locale, content/strings/LOCALE.json:
//
//   { "menu.play": "Jogar", "menu.options": "Opções", ... }
//
// It lives in the world as a service, made on first use from the world's project (through
// its scene manager), and survives scene loads. The tables are read when it is made, but
// it is ready only once its initialisation operation has completed, on the next frame:
//
//   co_await waitFor(Localisation::of(world()).initialisation());
//
// Until a locale is selected the first one is. A key that the selected table lacks reads
// as the key itself, with one warning per locale and key. A table that is missing or not a
// JSON object of texts is one error naming the file; its keys then read as themselves
// without further warnings.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/World.h"

namespace zav::locale {

// The initialisation operation: done once the system is ready.
class Initialisation {
public:
    bool isDone() const { return *done_; }

private:
    friend class Localisation;
    std::shared_ptr<bool> done_ = std::make_shared<bool>(false);
};

class Localisation : public World::Service {
public:
    static constexpr int kServiceKey = 0;

    // The world's localisation system; made on first use from the project of the world's
    // scene manager (no scene manager: no locales).
    static Localisation& of(World& world);
    // Makes it (or replaces the one there) with these locales, whose tables are read from
    // `stringsFolder`/LOCALE.json. The initialisation completes in the world's next frame.
    static Localisation& install(World& world, std::vector<std::string> locales, const std::filesystem::path& stringsFolder);

    Localisation(World& world, std::vector<std::string> locales, const std::filesystem::path& stringsFolder);

    const Initialisation& initialisation() const { return init_; }
    bool ready() const { return init_.isDone(); }
    const std::vector<std::string>& availableLocales() const { return locales_; }
    // Index of the selected locale in availableLocales(); -1 when there are none.
    int selectedIndex() const { return selected_; }
    std::string_view selectedLocale() const;
    // Selects a locale by index; false (nothing changes) when the index is outside the list.
    bool setSelectedLocale(int index);
    // Counts the changes of the selected locale: a text shown from a key is current while
    // the number it was made at is.
    uint64_t version() const { return version_; }

    // The key's text in the selected locale (the key itself when missing).
    std::string_view text(std::string_view key);
    // The same in a given locale, without warnings (checks).
    const std::string* find(int localeIndex, std::string_view key) const;

private:
    struct Table {
        std::unordered_map<std::string, std::string> texts;
        bool broken = false;
    };
    void readTable(const std::filesystem::path& file, Table& into);
    std::vector<std::string> locales_;
    std::vector<Table> tables_;
    std::unordered_set<std::string> warned_;
    Initialisation init_;
    int selected_ = -1;
    uint64_t version_ = 0;
};

}  // namespace zav::locale
