// Scene files, checked against the bundled project's layers and tags as `zav check`
// and a scene load do: a bad scene is one SceneError naming the JSON path.
#include "FuzzSupport.h"
#include "engine/scene/Project.h"
#include "engine/scene/SceneLoader.h"

using namespace zav;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Project project = [] {
        fuzz::silenceLog();
        // Run from the repository's root, as scripts/fuzz.sh and ctest do.
        return Project::load("content/project.json");
    }();
    auto j = nlohmann::json::parse(fuzz::text(data, size), nullptr, false);
    if (j.is_discarded()) return 0;
    try {
        checkSceneJson(j, "fuzz.json", &project);
    } catch (const SceneError&) {
    }
    return 0;
}
