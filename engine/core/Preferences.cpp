/*
 * Keeps typed preferences in one in-memory JSON object backed by a file. The first lookup or
 * change loads the file; getters go through find, while setters and deletions go through changing,
 * which also marks the store as changed. Nothing reaches the disk until save is called.
 */
#include "engine/core/Preferences.h"

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"

namespace zav {
namespace {

// Values are stored as {"key": {"int": 1}} / {"float": 0.5} / {"text": "..."} so that a type read back is the type written.
struct Store {
    bool loaded = false;
    bool changed = false;
    nlohmann::json values = nlohmann::json::object();
};

Store& store() {
    static Store s;
    return s;
}

std::filesystem::path storePath() { return Application::dataFolder() / "preferences.json"; }

nlohmann::json& values() {
    Store& s = store();
    if (s.loaded) return s.values;
    // Set before the file is read, so a missing or corrupt file is tried once, not at each lookup.
    s.loaded = true;
    s.values = nlohmann::json::object();
    auto path = storePath();
    files::removeLeftoverTemporaries(path);  // of a write killed half-way
    if (!files::exists(path)) return s.values;
    try {
        auto parsed = nlohmann::json::parse(files::readText(path));
        if (!parsed.is_object()) throw std::runtime_error("not a JSON object");
        for (auto it = parsed.begin(); it != parsed.end(); ++it) {
            const auto& v = it.value();
            // One bad entry rejects the whole file, which lets the getters convert without
            // checking the JSON type again. {"int": 1.5} fails, while {"float": 2} passes because
            // any number will do.
            bool ok = v.is_object() && v.size() == 1 &&
                      ((v.contains("int") && v["int"].is_number_integer()) || (v.contains("float") && v["float"].is_number()) ||
                       (v.contains("text") && v["text"].is_string()));
            if (!ok) throw std::runtime_error("bad value for key \"" + it.key() + "\"");
        }
        s.values = std::move(parsed);
    } catch (const std::exception& e) {
        log::warning("preferences file " + path.string() + " is unreadable and was ignored: " + e.what());
        s.values = nlohmann::json::object();
    }
    return s.values;
}

// The result points into the store and holds only until that key is deleted or the values are
// replaced.
const nlohmann::json* find(std::string_view key) {
    auto& v = values();
    auto it = v.find(std::string(key));
    return it == v.end() ? nullptr : &*it;
}

// Every change goes through here, so that an orderly end writes only a store that changed.
nlohmann::json& changing() {
    // Loading comes first, so a set made before any read keeps the file's other keys for the next
    // save.
    nlohmann::json& v = values();
    store().changed = true;
    return v;
}

}  // namespace

bool Preferences::hasKey(std::string_view key) { return find(key) != nullptr; }

int Preferences::getInt(std::string_view key, int fallback) {
    const auto* v = find(key);
    // Types are not converted: a key stored as a float gives the fallback here.
    if (!v || !v->contains("int")) return fallback;
    // Read as 64 bits so that a stored 3000000000 is seen to be out of range and gives the
    // fallback.
    auto n = (*v)["int"].get<int64_t>();
    return n < INT32_MIN || n > INT32_MAX ? fallback : static_cast<int>(n);
}

float Preferences::getFloat(std::string_view key, float fallback) {
    const auto* v = find(key);
    if (!v || !v->contains("float")) return fallback;
    return (*v)["float"].get<float>();
}

std::string Preferences::getString(std::string_view key, std::string_view fallback) {
    const auto* v = find(key);
    if (!v || !v->contains("text")) return std::string(fallback);
    return (*v)["text"].get<std::string>();
}

// The whole entry is replaced, so a key that held a float keeps no trace of it.
void Preferences::setInt(std::string_view key, int value) { changing()[std::string(key)] = {{"int", value}}; }
void Preferences::setFloat(std::string_view key, float value) { changing()[std::string(key)] = {{"float", value}}; }
void Preferences::setString(std::string_view key, std::string_view value) {
    changing()[std::string(key)] = {{"text", std::string(value)}};
}
void Preferences::deleteKey(std::string_view key) { changing().erase(std::string(key)); }
void Preferences::deleteAll() { changing() = nlohmann::json::object(); }

void Preferences::save() {
    Application::ensureDataFolder();
    files::removeLeftoverTemporaries(storePath());
    files::writeFileAtomically(storePath(), values().dump(2) + "\n");
    // Not reached when the write throws, so a failed save leaves the store marked as changed.
    store().changed = false;
}

bool Preferences::changed() { return store().changed; }

// Unsaved changes are lost.
void Preferences::reload() {
    store().loaded = false;
    store().changed = false;
    store().values = nlohmann::json::object();
}

}  // namespace zav
