#pragma once
// `zav check [SCENE...]`: loads scenes without running them and lists every problem with
// its file and JSON path: a file the content names that is not there (clip, texture,
// sprite, mesh, animation graph, template), a reference to no object, an unknown type or
// field, a binding to no operation. Without scenes it checks every scene of the project and
// every template in the content folder's prefabs/ that no scene uses.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/Runner.h"
#include "engine/scene/SceneLoader.h"

namespace CLI {
class App;
}

namespace zav::cli {

// The project file for a scene (null: the bundled game's).
using ProjectFinder = std::function<std::optional<std::filesystem::path>(const std::filesystem::path* scene)>;

// Adds the `check` command; its scene arguments land in `scenes`.
CLI::App* addCheckCommand(CLI::App& app, std::vector<std::string>& scenes);

// Writes one "error: ..." line a problem, then a summary line; returns 0 when there is none, else 1.
int checkContent(const std::vector<std::string>& scenes, const ProjectFinder& findProject, const LineWriter& out);

// The check of the files a loaded component names, taken from `contentFolder`.
// With `locales`, a TranslatedText's key must also have a text in each locale's string table
// (content/strings/LOCALE.json), and each table must read as an object of texts.
ComponentCheck contentFileCheck(std::filesystem::path contentFolder, std::vector<std::string> locales = {});

}  // namespace zav::cli
