/*
 * Switches a world from one scene to another, either at once or at the end of a frame. The load
 * calls replace the scene immediately and throw on failure, while the request calls only record a
 * target, which step applies after the world has stepped. Both routes end in replaceWith, which
 * keeps the current name, file and index that a restart relies on. The static helpers look up the
 * instance installed in a world, and log an error if there is none.
 */
#include "engine/scene/Scenes.h"

#include <stdexcept>

#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"

namespace zav {

// A world that already has an instance keeps it, and the project passed here is then ignored.
Scenes& Scenes::install(World& world, Project project) {
    if (Scenes* s = of(world)) return *s;
    return world.addService(std::make_unique<Scenes>(world, std::move(project)));
}

// Layer masks print by the names of the project being run.
Scenes::Scenes(World& world, Project project) : world_(world), project_(std::move(project)) { setLayerNames(project_.layers); }

void Scenes::replaceWith(const std::filesystem::path& file, int buildIndex) {
    nlohmann::json j = readSceneFile(file);
    std::string label = file.string();
    // Check first, so that a broken file leaves the current scene running.
    checkSceneJson(j, label, &project_);
    world_.clearScene();
    currentName_ = loadSceneJson(world_, j, label, &project_).name;
    currentFile_ = file;
    currentIndex_ = buildIndex;
    ++loads_;
}

void Scenes::load(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(project_.scenes.size()))
        throw std::out_of_range("no scene with build index " + std::to_string(buildIndex) + " in the project");
    replaceWith(project_.scenes[static_cast<size_t>(buildIndex)].file, buildIndex);
}

void Scenes::load(std::string_view name) {
    int index = project_.sceneIndex(name);
    if (index < 0) throw std::out_of_range("no scene named \"" + std::string(name) + "\" in the project");
    load(index);
}

void Scenes::loadFile(const std::filesystem::path& file) { replaceWith(file, project_.sceneIndexOfFile(file)); }

// Unlike load, a bad index is logged and leaves an earlier request in place. A valid one
// overwrites it, so after requests for 1 and then 2 only 2 is loaded.
void Scenes::request(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(project_.scenes.size())) {
        log::error("no scene with build index " + std::to_string(buildIndex) + " in the project");
        return;
    }
    pending_ = Request{project_.scenes[static_cast<size_t>(buildIndex)].file, buildIndex};
}

void Scenes::request(std::string_view name) {
    int index = project_.sceneIndex(name);
    if (index < 0) {
        log::error("no scene named \"" + std::string(name) + "\" in the project");
        return;
    }
    request(index);
}

void Scenes::requestRestart() {
    if (currentFile_.empty()) {
        log::error("no scene has been loaded to restart");
        return;
    }
    // The index is carried over unchecked, since the file alone decides what is loaded.
    pending_ = Request{currentFile_, currentIndex_};
}

bool Scenes::applyPending() {
    if (!pending_) return false;
    Request r = std::move(*pending_);
    // Cleared before loading, so a load that throws is not retried next frame, and a request made
    // while the new scene awakens survives until the next call.
    pending_.reset();
    replaceWith(r.file, r.index);
    return true;
}

void Scenes::step(float realDelta) {
    world_.step(realDelta);
    applyPending();
}

namespace {
Scenes* managerOf(World& world) {
    Scenes* s = Scenes::of(world);
    if (!s) log::error("no scene manager: scenes cannot be loaded here");
    return s;
}
}  // namespace

void Scenes::requestLoad(World& world, int buildIndex) {
    if (Scenes* s = managerOf(world)) s->request(buildIndex);
}
void Scenes::requestLoad(World& world, std::string_view name) {
    if (Scenes* s = managerOf(world)) s->request(name);
}
void Scenes::requestRestart(World& world) {
    if (Scenes* s = managerOf(world)) s->requestRestart();
}

std::optional<uint32_t> Scenes::layerBit(World& world, std::string_view name) {
    if (Scenes* s = of(world)) return s->project().layerBit(name);
    log::error("no layer named \"" + std::string(name) + "\": no project is loaded");
    return std::nullopt;
}

}  // namespace zav
