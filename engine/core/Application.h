#pragma once
// Process-wide application state: where the data folder is, the project's
// build settings, quit, and the quality and shadow settings.
#include <filesystem>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace zav {

class Application {
public:
    // The persistent data folder: --data-dir, else $XDG_DATA_HOME/zav, else ~/.local/share/zav.
    static const std::filesystem::path& dataFolder();
    static void setDataFolder(std::filesystem::path folder);
    // Creates the data folder if needed; throws std::runtime_error with a clear message when it can't.
    static void ensureDataFolder();

    // The project's "settings" object (content/project.json). Empty until loaded.
    static const nlohmann::json& buildSettings();
    static void setBuildSettings(const nlohmann::json& settings);
    // A text build setting; throws std::runtime_error naming the key when it is missing or not a text.
    static std::string buildSetting(const std::string& key);

    static void quit();
    static bool quitRequested();
    static void resetQuit();

    static int qualityLevel();
    static void setQualityLevel(int level);
    // How many quality presets the project has (project.json "quality"); the levels are
    // 0 to count - 1. Project::load sets it.
    static int qualityPresetCount();
    static void setQualityPresetCount(int count);
    static bool shadowsEnabled();
    static void setShadowsEnabled(bool on);
};

}  // namespace zav
