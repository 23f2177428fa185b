#pragma once
// The project file, content/project.json: the scenes in build order, the 32
// layer slots, the tags, the quality presets, the locales and the build
// settings. Loading it hands the settings to Application.
//
//   {
//     "scenes":  [{"name": "city", "file": "scenes/city.json"}, ...],
//     "layers":  ["Default", "", ...],            up to 32 slots; "" is an unused slot
//     "tags":    ["Untagged", "Player", ...],
//     "quality": [{"name": "Baixo", "shadowMapSize": 512, "shadowDistance": 20,
//                  "shadowCascades": 1, "antiAliasing": 0}, ...],
//     "locales": ["pt-BR", "en", ...],           plain words: each names strings/LOCALE.json
//     "startScene": "menu",                       where `zav play` starts (default: the first scene)
//     "settings": {"saveKey": ..., "saveIv": ..., "bannerAdUnitId": ..., ...}
//   }
//
// Scene files are named relative to the folder that holds project.json. Other
// top-level keys are kept in raw() for the subsystems that own them.
#include <array>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace zav {

class ProjectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SceneEntry {
    std::string name;
    std::filesystem::path file;  // absolute once loaded from a file
};

struct QualityPreset {
    std::string name;
    int shadowMapSize = 1024;
    float shadowDistance = 50;
    int shadowCascades = 1;
    int antiAliasing = 0;
};

class Project {
public:
    static constexpr int kLayerSlots = 32;

    // Reads and checks a project file and hands its settings to Application::setBuildSettings.
    // Throws ProjectError naming the file, the key and what is wrong.
    static Project load(const std::filesystem::path& file);
    // The same from JSON already read; scene files are taken relative to `folder`.
    // Does not touch Application.
    static Project fromJson(const nlohmann::json& j, const std::filesystem::path& folder, std::string_view label);
    // A project with only the "Default" layer and no tag list (a scene run without a project).
    static Project minimal();

    // Looks for content/project.json in `start` and each folder above it.
    static std::optional<std::filesystem::path> findUpwards(const std::filesystem::path& start);

    std::filesystem::path file;    // the project file (empty for minimal())
    std::filesystem::path folder;  // its folder: scene files are relative to it
    std::vector<SceneEntry> scenes;
    std::array<std::string, kLayerSlots> layers;
    std::vector<std::string> tags;  // empty (minimal()): any tag is accepted
    std::vector<QualityPreset> quality;
    std::vector<std::string> locales;
    std::string startScene;  // a name in `scenes`; empty only when there are no scenes
    nlohmann::json settings = nlohmann::json::object();

    // Layer slot of a name, or -1. Names are case-sensitive.
    int layerIndex(std::string_view name) const;
    // The name in a slot ("" for an unused or out-of-range slot).
    std::string_view layerName(int index) const;
    // The mask bit of a layer slot (1 << slot); none for a slot outside 0..31 (-1, no layer).
    static std::optional<uint32_t> slotBit(int slot);
    // The mask bit of a named layer. A name the project does not have gives no bit and one
    // error line: no layer named "cabeca" in the project.
    std::optional<uint32_t> layerBit(std::string_view name) const;
    // Bit mask of the named layers; throws ProjectError on an unknown name.
    uint32_t layerMask(const std::vector<std::string>& names) const;
    bool hasTag(std::string_view tag) const;
    // Build index of a scene name, or -1.
    int sceneIndex(std::string_view name) const;
    // Build index of a scene file (compared as canonical paths), or -1.
    int sceneIndexOfFile(const std::filesystem::path& sceneFile) const;
    const nlohmann::json& raw() const { return raw_; }

private:
    nlohmann::json raw_;
};

}  // namespace zav
