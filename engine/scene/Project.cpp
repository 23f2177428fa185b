/*
 * Reads a project's JSON into a Project, checking values as it goes, and answers lookups of
 * scenes, layers and tags by name. The first fault ends the reading with a ProjectError that gives
 * the label, the place and what is wrong. The checking sits in fromJson; load adds the reading of
 * the file before it and, once it has succeeded, passes the settings, the preset count and the
 * folders on to the rest of the engine. The lookups also serve during reading, where a half-filled
 * Project is asked whether a name was already taken.
 */
#include "engine/scene/Project.h"

#include "engine/animation/AnimationGraph.h"

#include <algorithm>
#include <system_error>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/scene/ContentFiles.h"

namespace zav {

namespace {

using Json = nlohmann::json;

// Gives "LABEL: scenes/2/name: a scene needs a name"; an empty `where` leaves out the middle part.
[[noreturn]] void fail(std::string_view label, std::string_view where, std::string_view what) {
    std::string msg(label);
    if (!where.empty()) msg += ": " + std::string(where);
    msg += ": " + std::string(what);
    throw ProjectError(msg);
}

// Texts and numbers are shown as written, larger values only by kind, so a message stays short.
// The default case takes the signed, unsigned and floating number kinds.
std::string describe(const Json& j) {
    switch (j.type()) {
        case Json::value_t::string: return "the text " + j.dump();
        case Json::value_t::array: return "an array";
        case Json::value_t::object: return "an object";
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        default: return "the number " + j.dump();
    }
}

// The reference points into `obj`, which must outlive it.
const Json& member(const Json& obj, const char* key, std::string_view label, std::string_view where) {
    auto it = obj.find(key);
    if (it == obj.end()) fail(label, where, std::string("\"") + key + "\" is missing");
    return *it;
}

std::string text(const Json& j, std::string_view label, const std::string& where) {
    if (!j.is_string()) fail(label, where, "expected a text, got " + describe(j));
    return j.get<std::string>();
}

// The index goes into the place, so a fault in the third tag is reported at "tags/2".
std::vector<std::string> textList(const Json& j, std::string_view label, const std::string& where) {
    if (!j.is_array()) fail(label, where, "expected an array of texts, got " + describe(j));
    std::vector<std::string> out;
    for (size_t i = 0; i < j.size(); ++i) out.push_back(text(j[i], label, where + "/" + std::to_string(i)));
    return out;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetterOrDigit(char c) { return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

void checkSettings(const Json& s, std::string_view label) {
    if (!s.is_object()) fail(label, "settings", "expected an object, got " + describe(s));
    // The length is counted in bytes and each byte must pass `ok`, so the value has exactly
    // `length` ASCII characters.
    auto fixed = [&](const char* key, size_t length, bool (*ok)(char), const char* rule) {
        std::string v = text(member(s, key, label, "settings"), label, std::string("settings/") + key);
        if (v.size() != length || !std::all_of(v.begin(), v.end(), ok))
            fail(label, std::string("settings/") + key, "must be " + std::to_string(length) + " " + rule);
    };
    fixed("saveKey", 32, isLetterOrDigit, "ASCII letters and digits");
    fixed("saveIv", 16, isDigit, "ASCII digits");
    // These must be present and be texts, but an empty text passes.
    for (const char* key : {"bannerAdUnitId", "interstitialAdUnitId", "rewardedAdUnitId", "channelUrl"})
        text(member(s, key, label, "settings"), label, std::string("settings/") + key);
}

int integer(const Json& j, std::string_view label, const std::string& where, int min) {
    if (!j.is_number_integer()) fail(label, where, "expected an integer, got " + describe(j));
    auto v = j.get<int64_t>();
    // The range is checked on the 64-bit value, before the cast, so a large number is refused
    // rather than cut down to an int. The upper limit is 1048576.
    if (v < min || v > 1 << 20) fail(label, where, "out of range");
    return static_cast<int>(v);
}

}  // namespace

Project Project::fromJson(const Json& j, const std::filesystem::path& folder, std::string_view label) {
    if (!j.is_object()) fail(label, "", "the project must be a JSON object, got " + describe(j));
    Project p;
    p.raw_ = j;
    p.folder = folder;

    const Json& scenes = member(j, "scenes", label, "");
    if (!scenes.is_array()) fail(label, "scenes", "expected an array of {\"name\", \"file\"}, got " + describe(scenes));
    for (size_t i = 0; i < scenes.size(); ++i) {
        std::string at = "scenes/" + std::to_string(i);
        const Json& e = scenes[i];
        if (!e.is_object()) fail(label, at, "expected {\"name\", \"file\"}, got " + describe(e));
        SceneEntry s;
        s.name = text(member(e, "name", label, at), label, at + "/name");
        std::string f = text(member(e, "file", label, at), label, at + "/file");
        if (s.name.empty()) fail(label, at + "/name", "a scene needs a name");
        // p.scenes holds only the entries before this one, so a hit means the name was used
        // earlier; the entry itself is added at the end of the loop.
        if (p.sceneIndex(s.name) >= 0) fail(label, at + "/name", "the scene \"" + s.name + "\" is listed twice");
        try {
            s.file = content::resolve(folder, f, "scene file");
        } catch (const content::NameError& e) {
            // Turned into a ProjectError so that callers have one type to catch and the message
            // says which entry is at fault.
            fail(label, at + "/file", e.what());
        }
        p.scenes.push_back(std::move(s));
    }

    if (auto it = j.find("layers"); it != j.end()) {
        auto names = textList(*it, label, "layers");
        // The names are written into a fixed array of 32 below, so a longer list must stop here.
        if (names.size() > kLayerSlots) fail(label, "layers", "there are only 32 layer slots");
        for (size_t i = 0; i < names.size(); ++i) {
            // Looked up before it is stored, so a name is compared with the earlier slots only.
            // Empty names may repeat: they mark unused slots.
            if (!names[i].empty() && p.layerIndex(names[i]) >= 0)
                fail(label, "layers/" + std::to_string(i), "the layer \"" + names[i] + "\" is named twice");
            p.layers[i] = names[i];
        }
    }
    if (p.layers[0].empty()) p.layers[0] = "Default";

    if (auto it = j.find("tags"); it != j.end()) p.tags = textList(*it, label, "tags");
    // After this the tag list is never empty. That matters because an empty list means that any
    // tag is accepted.
    if (!p.hasTag("Untagged")) p.tags.insert(p.tags.begin(), "Untagged");

    if (auto it = j.find("quality"); it != j.end()) {
        if (!it->is_array()) fail(label, "quality", "expected an array of presets, got " + describe(*it));
        for (size_t i = 0; i < it->size(); ++i) {
            std::string at = "quality/" + std::to_string(i);
            const Json& e = (*it)[i];
            if (!e.is_object()) fail(label, at, "expected a preset object, got " + describe(e));
            QualityPreset q;
            // Walks the keys that are there, so a misspelt setting is refused and one left out
            // keeps its default from QualityPreset.
            for (auto kv = e.begin(); kv != e.end(); ++kv) {
                const std::string& k = kv.key();
                std::string where = at + "/" + k;
                if (k == "name") q.name = text(*kv, label, where);
                else if (k == "shadowMapSize") q.shadowMapSize = integer(*kv, label, where, 0);
                else if (k == "shadowCascades") q.shadowCascades = integer(*kv, label, where, 0);
                else if (k == "antiAliasing") q.antiAliasing = integer(*kv, label, where, 0);
                else if (k == "shadowDistance") {
                    if (!kv->is_number() || kv->get<double>() < 0) fail(label, where, "expected a number of metres, got " + describe(*kv));
                    q.shadowDistance = kv->get<float>();
                } else {
                    fail(label, where, "unknown quality setting \"" + k + "\"");
                }
            }
            if (q.name.empty()) fail(label, at, "a quality preset needs a \"name\"");
            p.quality.push_back(std::move(q));
        }
    }

    if (auto it = j.find("locales"); it != j.end()) {
        p.locales = textList(*it, label, "locales");
        // A locale names its string table, strings/LOCALE.json: a plain word, never a path.
        for (size_t i = 0; i < p.locales.size(); ++i) {
            const std::string& l = p.locales[i];
            std::string at = "locales/" + std::to_string(i);
            if (l.empty() || l.size() > 32 || !std::all_of(l.begin(), l.end(), [](char c) { return isLetterOrDigit(c) || c == '-' || c == '_'; }))
                fail(label, at, "a locale is 1 to 32 ASCII letters, digits, '-' and '_' (\"pt-BR\"), got \"" + l + "\"");
            // The search ends before position i; otherwise each locale would find itself.
            if (std::find(p.locales.begin(), p.locales.begin() + static_cast<std::ptrdiff_t>(i), l) != p.locales.begin() + static_cast<std::ptrdiff_t>(i))
                fail(label, at, "the locale \"" + l + "\" is listed twice");
        }
    }

    // Has to come after the scenes, since the name is looked up among them. Without the key the
    // first scene is taken, and with no scenes the name stays empty.
    if (auto it = j.find("startScene"); it != j.end()) {
        p.startScene = text(*it, label, "startScene");
        if (p.sceneIndex(p.startScene) < 0) fail(label, "startScene", "no scene named \"" + p.startScene + "\" in \"scenes\"");
    } else if (!p.scenes.empty()) {
        p.startScene = p.scenes[0].name;
    }

    // Unlike the other sections after "scenes", the settings are required.
    p.settings = member(j, "settings", label, "");
    checkSettings(p.settings, label);
    return p;
}

Project Project::load(const std::filesystem::path& file) {
    std::string label = file.string();
    std::string content;
    try {
        content = files::readText(file);
    } catch (const std::exception& e) {
        throw ProjectError(e.what());
    }
    Json j;
    try {
        j = Json::parse(content);
    } catch (const Json::parse_error& e) {
        fail(label, "", std::string("bad JSON: ") + e.what());
    }
    // The path is made absolute so that the folder and the scene files still hold if the working
    // folder changes later. If that fails, the path is used as given.
    std::error_code ec;
    auto absolute = std::filesystem::absolute(file, ec);
    Project p = fromJson(j, (ec ? file : absolute).parent_path(), label);
    p.file = ec ? file : absolute;
    // Reached only when the whole project was accepted, so a refused file leaves the engine's
    // settings and folders as they were.
    Application::setBuildSettings(p.settings);
    Application::setQualityPresetCount(static_cast<int>(p.quality.size()));
    // Animation graphs named by scenes live beside the project file.
    AnimationGraphLibrary::setFolder(p.file.parent_path() / "animation");
    content::setFolder(p.file.parent_path());
    return p;
}

Project Project::minimal() {
    Project p;
    p.layers[0] = "Default";
    return p;  // no tag list: any tag is accepted
}

std::optional<std::filesystem::path> Project::findUpwards(const std::filesystem::path& start) {
    std::error_code ec;
    auto dir = std::filesystem::absolute(start, ec);
    if (ec) return std::nullopt;
    while (true) {
        auto candidate = dir / "content" / "project.json";
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
        // At the root of the file system the parent is the folder itself, which ends the climb.
        if (!dir.has_parent_path() || dir.parent_path() == dir) return std::nullopt;
        dir = dir.parent_path();
    }
}

int Project::layerIndex(std::string_view name) const {
    // Without this an empty name would match the first unused slot.
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerSlots; ++i)
        if (layers[i] == name) return i;
    return -1;
}

// The view points into `layers`, so it holds only as long as the project lives and that slot is
// not changed.
std::string_view Project::layerName(int index) const {
    if (index < 0 || index >= kLayerSlots) return {};
    return layers[index];
}

std::optional<uint32_t> Project::slotBit(int slot) {
    if (slot < 0 || slot >= kLayerSlots) return std::nullopt;
    // Unsigned, so that slot 31 gives the top bit without overflowing a signed int.
    return 1u << slot;
}

namespace {
std::string noLayer(std::string_view name) { return "no layer named \"" + std::string(name) + "\" in the project"; }
}  // namespace

std::optional<uint32_t> Project::layerBit(std::string_view name) const {
    std::optional<uint32_t> bit = slotBit(layerIndex(name));
    if (!bit) log::error(noLayer(name));
    return bit;
}

// Layers in slots 0 and 3 give 1 | 8 = 9, and an empty list gives 0. An unknown name throws here,
// where layerBit only logs it, so a mask is never returned with a layer left out.
uint32_t Project::layerMask(const std::vector<std::string>& names) const {
    uint32_t mask = 0;
    for (auto& n : names) {
        std::optional<uint32_t> bit = slotBit(layerIndex(n));
        if (!bit) throw ProjectError(noLayer(n));
        mask |= *bit;
    }
    return mask;
}

// False for every tag when the list is empty, so a caller that wants "no list accepts any tag" has
// to test for the empty list itself.
bool Project::hasTag(std::string_view tag) const { return std::find(tags.begin(), tags.end(), tag) != tags.end(); }

int Project::sceneIndex(std::string_view name) const {
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i].name == name) return static_cast<int>(i);
    return -1;
}

int Project::sceneIndexOfFile(const std::filesystem::path& sceneFile) const {
    std::error_code ec;
    // Resolves links and dot parts and also takes a file that does not exist yet, so two spellings
    // of one path compare equal.
    auto want = std::filesystem::weakly_canonical(sceneFile, ec);
    if (ec) return -1;
    for (size_t i = 0; i < scenes.size(); ++i) {
        auto have = std::filesystem::weakly_canonical(scenes[i].file, ec);
        // A listed scene whose path cannot be resolved is passed over and the search goes on.
        if (!ec && have == want) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace zav
