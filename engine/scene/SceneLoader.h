#pragma once
// Loads a scene file (JSON, see docs/scene-format.md) into a World.
//
// Loading is all or nothing. First every object and component is created
// (their lifecycle held back), then every field is read, so a reference may
// name an object further down the file; only when everything has loaded are
// the objects awakened, in file order. A scene that fails to load leaves
// nothing in the world and no component hook has run.
//
// An object entry {"template": "prefabs/riding.json", ...} stands for the
// objects of that template file, copied in its place with the entry's changes;
// paths written in the template name objects of the same copy first.
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace zav {

class World;
class SceneObject;
class Component;
class Project;

// "FILE: objects/2/components/0/carteira: expected an integer, got the text \"x\"".
class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct LoadedScene {
    std::string name;
    std::vector<SceneObject*> roots;    // the top-level objects, in file order
    std::vector<SceneObject*> objects;  // every object, in creation (file) order
};

// `project` names the layers and tags and the content folder that template names are
// taken from (without one: the scene file's folder); null means Project::minimal() (the
// "Default" layer only, any tag). Throws SceneError.
LoadedScene loadScene(World& world, const std::filesystem::path& file, const Project* project = nullptr);
// The same for JSON already parsed; `label` stands for the file in messages.
LoadedScene loadSceneJson(World& world, const nlohmann::json& scene, std::string_view label, const Project* project = nullptr);
// Loads the scene into a scratch world and throws it away: the same checks, nothing run.
void checkSceneJson(const nlohmann::json& scene, std::string_view label, const Project* project = nullptr);
// Reads and parses a scene file; throws SceneError for a missing file or bad JSON.
nlohmann::json readSceneFile(const std::filesystem::path& file);

// --- finding every problem (zav check) -------------------------------------------------------

// Called for each component once its fields are read; `report(subPath, what)` adds a problem
// at the component entry's place ("clip/file", "could not find ...").
using ComponentReport = std::function<void(std::string_view subPath, const std::string& what)>;
using ComponentCheck = std::function<void(const Component&, const ComponentReport& report)>;

struct SceneReport {
    std::vector<std::string> problems;            // each as a SceneError would say it, in file order
    std::vector<std::filesystem::path> templates;  // every template file the scene copied
};

// Loads the scene into a scratch world without running anything, going on past each problem
// (an object, component or field with a problem is left out, and the rest is still read).
SceneReport inspectSceneJson(const nlohmann::json& scene, std::string_view label, const Project* project,
                             const ComponentCheck& check = {});
// The same for a template file on its own: its objects as the whole of a scene.
SceneReport inspectTemplateFile(const std::filesystem::path& file, const Project* project, const ComponentCheck& check = {});

}  // namespace zav
