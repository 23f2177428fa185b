// The project file: a bad one is a ProjectError naming the key.
#include "FuzzSupport.h"
#include "engine/scene/Project.h"

using namespace zav;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto j = nlohmann::json::parse(fuzz::text(data, size), nullptr, false);
    // Only text that is not JSON stops here; arrays and plain numbers still go on to fromJson.
    if (j.is_discarded()) return 0;
    try {
        Project p = Project::fromJson(j, "/nonexistent/content", "fuzz/project.json");
        // Names and slots must agree both ways: the name in slot i has to look up to i again, so a
        // name used twice fails.
        for (int i = 0; i < Project::kLayerSlots; ++i)
            if (!p.layerName(i).empty()) FUZZ_CHECK(p.layerIndex(p.layerName(i)) == i);
        for (size_t i = 0; i < p.scenes.size(); ++i) FUZZ_CHECK(p.sceneIndex(p.scenes[i].name) == static_cast<int>(i));
        FUZZ_CHECK(p.hasTag("Untagged"));
    } catch (const ProjectError&) {
    }
    return 0;
}
