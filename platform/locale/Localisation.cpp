/*
 * Reads one JSON string table per locale and answers text lookups from the selected one. The
 * constructor loads every table at once, then posts a task that marks the system ready. Lookups go
 * through a bounds-checked search, and a miss falls back to the key. Selecting another locale
 * raises a version number, which lets displayed texts notice that they are stale.
 */
#include "platform/locale/Localisation.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/Scenes.h"

namespace zav::locale {

Localisation& Localisation::of(World& world) {
    if (auto* l = world.service<Localisation>()) return *l;
    std::vector<std::string> locales;
    std::filesystem::path folder;
    // Without a scene manager the list stays empty: no locale is selected and each key reads as
    // itself.
    if (Scenes* scenes = Scenes::of(world)) {
        locales = scenes->project().locales;
        folder = scenes->project().folder / "strings";
    }
    return world.addService(std::make_unique<Localisation>(world, std::move(locales), folder));
}

Localisation& Localisation::install(World& world, std::vector<std::string> locales, const std::filesystem::path& stringsFolder) {
    // Assigning into the existing object keeps its address, so references from an earlier `of`
    // stay valid; string pointers and views into the old tables do not.
    if (auto* l = world.service<Localisation>()) {
        *l = Localisation(world, std::move(locales), stringsFolder);  // the world keeps one per kind
        return *l;
    }
    return world.addService(std::make_unique<Localisation>(world, std::move(locales), stringsFolder));
}

// `tables_` is sized from `locales_`, not from the parameter, which has been moved from by then;
// this relies on `locales_` being declared first. The posted task shares the flag rather than
// holding `this`, so it can still run after this object is replaced.
Localisation::Localisation(World& world, std::vector<std::string> locales, const std::filesystem::path& stringsFolder)
    : locales_(std::move(locales)), tables_(locales_.size()) {
    if (!locales_.empty()) selected_ = 0;
    for (size_t i = 0; i < locales_.size(); ++i) readTable(stringsFolder / (locales_[i] + ".json"), tables_[i]);
    // Ready from the next frame on, as an outside system that initialises in the background.
    world.tasks().post([done = init_.done_] { *done = true; });
}

void Localisation::readTable(const std::filesystem::path& file, Table& into) {
    // Folder and file only, for messages: content/strings/en.json becomes "strings/en.json".
    const std::string name = file.parent_path().filename().string() + "/" + file.filename().string();
    // Drops entries already read too, so a table is either complete or empty, and sets the flag
    // that keeps `text` from warning about each of its keys.
    auto broken = [&](const std::string& what) {
        into.texts.clear();
        into.broken = true;
        log::error("string table " + name + ": " + what + "; its texts show their keys");
    };
    std::ifstream in(file, std::ios::binary);
    if (!in) return broken("cannot be read (" + file.string() + ")");
    std::ostringstream all;
    all << in.rdbuf();
    // With exceptions turned off, malformed text comes back as a discarded value, tested next.
    nlohmann::json j = nlohmann::json::parse(all.str(), nullptr, false);
    if (j.is_discarded()) return broken("is not valid JSON");
    if (!j.is_object()) return broken("must be a JSON object of key and text");
    for (auto& [key, value] : j.items()) {
        if (!value.is_string()) return broken("the value of \"" + key + "\" must be a text");
        into.texts.emplace(key, value.get<std::string>());
    }
}

std::string_view Localisation::selectedLocale() const {
    return selected_ >= 0 ? std::string_view(locales_[static_cast<size_t>(selected_)]) : std::string_view();
}

bool Localisation::setSelectedLocale(int index) {
    if (index < 0 || static_cast<size_t>(index) >= locales_.size()) return false;
    // Choosing the current locale again succeeds without raising the version, so nothing is
    // redrawn for it.
    if (index != selected_) {
        selected_ = index;
        ++version_;
    }
    return true;
}

const std::string* Localisation::find(int localeIndex, std::string_view key) const {
    if (localeIndex < 0 || static_cast<size_t>(localeIndex) >= tables_.size()) return nullptr;
    const auto& texts = tables_[static_cast<size_t>(localeIndex)].texts;
    auto it = texts.find(std::string(key));
    return it == texts.end() ? nullptr : &it->second;
}

// The result views either the table's string or the caller's own `key`, so it must not outlive
// whichever it came from.
std::string_view Localisation::text(std::string_view key) {
    if (const std::string* t = find(selected_, key)) return *t;
    if (selected_ >= 0 && !tables_[static_cast<size_t>(selected_)].broken) {
        // The line break keeps the pair apart: "pt" and "menu.play" give "pt\nmenu.play". Only the
        // first insertion of a pair succeeds and warns.
        std::string id = std::string(selectedLocale()) + "\n" + std::string(key);
        if (warned_.insert(std::move(id)).second)
            log::warning("no text for \"" + std::string(key) + "\" in the string table " + std::string(selectedLocale()) +
                         ": the key is shown");
    }
    return key;
}

}  // namespace zav::locale
