#pragma once
// The scene manager: loads the project's scenes by name or build index,
// replacing the current scene (objects marked to survive loads stay). It
// lives in the World as a service, so game code asks for a load without
// holding any component:
//
//   Scenes::requestLoad(world(), 1);        // "load scene 1"
//   Scenes::requestLoad(world(), "menu");
//   Scenes::requestRestart(world());        // the current scene again
//
// A request made during a frame is carried out after that frame ends: whoever
// drives the frame loop calls applyPending() after each World::step (or uses
// Scenes::step). When several requests come in one frame, the last one wins.
// A scene that fails to load leaves the current scene as it was.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/World.h"
#include "engine/scene/Project.h"
#include "engine/scene/SceneLoader.h"

namespace zav {

class Scenes : public World::Service {
public:
    static constexpr char kServiceKey = 0;

    // Adds a scene manager for `project` to the world (or returns the one there).
    static Scenes& install(World& world, Project project);
    static Scenes* of(World& world) { return world.service<Scenes>(); }

    Scenes(World& world, Project project);

    // Loads at once (call between frames); throws SceneError, or std::out_of_range
    // for an index or name that is not in the project.
    void load(int buildIndex);
    void load(std::string_view name);
    // A scene file that may not be in the project (`zav run FILE`).
    void loadFile(const std::filesystem::path& file);

    // Asks for a load after the current frame; an unknown scene is logged and ignored.
    void request(int buildIndex);
    void request(std::string_view name);
    void requestRestart();
    bool hasPendingLoad() const { return pending_.has_value(); }
    // Carries out the pending request, if any; true when a scene was loaded. Throws SceneError.
    bool applyPending();
    // One frame, then the pending load.
    void step(float realDelta);

    // For game code: the same through the world's scene manager; logs an error when it has none.
    static void requestLoad(World& world, int buildIndex);
    static void requestLoad(World& world, std::string_view name);
    static void requestRestart(World& world);
    // The mask bit of a named layer of the world's project: Project::layerBit, and no bit
    // with one error when the world has no scene manager.
    static std::optional<uint32_t> layerBit(World& world, std::string_view name);

    // The current scene: its name ("" before the first load), its build index (-1 when
    // it is not one of the project's scenes) and its file.
    const std::string& currentName() const { return currentName_; }
    int currentIndex() const { return currentIndex_; }
    const std::filesystem::path& currentFile() const { return currentFile_; }
    const Project& project() const { return project_; }
    int loadCount() const { return loads_; }

private:
    void replaceWith(const std::filesystem::path& file, int buildIndex);
    World& world_;
    Project project_;
    std::string currentName_;
    std::filesystem::path currentFile_;
    int currentIndex_ = -1;
    int loads_ = 0;
    struct Request {
        std::filesystem::path file;
        int index;
    };
    std::optional<Request> pending_;
};

}  // namespace zav
