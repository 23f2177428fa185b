/*
 * Holds the application's settings in one static struct that the accessors read and write through
 * state(), without locking. The data folder is worked out on first request and then kept until
 * setDataFolder replaces it; making it on disk is the separate step of ensureDataFolder.
 */
#include "engine/core/Application.h"

#include <cstdlib>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace zav {
namespace {
struct AppState {
    std::filesystem::path dataFolder;
    bool dataFolderSet = false;
    nlohmann::json settings = nlohmann::json::object();
    bool quit = false;
    int quality = 0;
    int qualityPresets = 0;
    bool shadows = false;
};
AppState& state() {
    // Built on the first call, so code that runs during static initialisation can already use it.
    static AppState s;
    return s;
}
std::filesystem::path defaultDataFolder() {
    // A variable that is set but empty counts as absent; joined as it is, it would give the
    // relative path "zav".
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "zav";
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".local/share/zav";
    return std::filesystem::path(".zav-data");
}
}  // namespace

const std::filesystem::path& Application::dataFolder() {
    auto& s = state();
    // The environment is read once at most, and not at all if a folder was set first. The returned
    // reference is to the stored path, so a later setDataFolder shows through it.
    if (!s.dataFolderSet) {
        s.dataFolder = defaultDataFolder();
        s.dataFolderSet = true;
    }
    return s.dataFolder;
}

void Application::setDataFolder(std::filesystem::path folder) {
    state().dataFolder = std::move(folder);
    state().dataFolderSet = true;
}

void Application::ensureDataFolder() {
    std::error_code ec;
    const auto& folder = dataFolder();
    std::filesystem::create_directories(folder, ec);
    // A folder that already exists is no error. The second test catches a path that names
    // something else when the call itself reported nothing, which is why the message has two
    // endings.
    if (ec || !std::filesystem::is_directory(folder))
        throw std::runtime_error("cannot create the data folder " + folder.string() + ": " +
                                 (ec ? ec.message() : std::string("not a directory")));
}

const nlohmann::json& Application::buildSettings() { return state().settings; }
void Application::setBuildSettings(const nlohmann::json& settings) { state().settings = settings; }

std::string Application::buildSetting(const std::string& key) {
    const auto& s = state().settings;
    // On JSON that is not an object, find() gives end(), so that case ends in the same error as a
    // missing key.
    auto it = s.find(key);
    if (it == s.end() || !it->is_string())
        throw std::runtime_error("build setting settings." + key + " is missing from content/project.json or is not a text");
    return it->get<std::string>();
}

void Application::quit() { state().quit = true; }
bool Application::quitRequested() { return state().quit; }
void Application::resetQuit() { state().quit = false; }

int Application::qualityLevel() { return state().quality; }
void Application::setQualityLevel(int level) { state().quality = level; }
int Application::qualityPresetCount() { return state().qualityPresets; }
// A negative count is stored as 0, meaning no presets.
void Application::setQualityPresetCount(int count) { state().qualityPresets = count < 0 ? 0 : count; }
bool Application::shadowsEnabled() { return state().shadows; }
void Application::setShadowsEnabled(bool on) { state().shadows = on; }

}  // namespace zav
