// Animation graphs, as a scene's controller holds one: a bad graph is a FieldError with
// its JSON path; a graph that loads then plays a few frames on a controller, with every
// parameter swept through small, large and odd values.
#include <cmath>
#include <limits>
#include <memory>

#include "FuzzSupport.h"
#include "engine/animation/AnimationController.h"
#include "engine/core/World.h"

using namespace zav;

namespace {
struct NoObjects : LoadContext {
    SceneObject* resolve(std::string_view) override { return nullptr; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        fuzz::silenceLog();
        return true;
    }();
    (void)ready;
    auto j = nlohmann::json::parse(fuzz::text(data, size), nullptr, false);
    if (!j.is_object()) return 0;
    AnimationGraphRef graph;
    try {
        NoObjects none;
        Codec<AnimationGraphRef>::load(graph, j, none);
    } catch (const FieldError&) {
        return 0;
    }
    FUZZ_CHECK(graph != nullptr);

    constexpr float kValues[] = {0, 1, -1, 0.5f, 2.5e9f, -3e9f, std::numeric_limits<float>::infinity(), 1e-30f};
    constexpr int32_t kInts[] = {0, 1, -1, 7, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};
    World world;
    auto& anim = world.createObject("Rider").addComponent<AnimationController>();
    anim.graph = graph;
    for (int frame = 0; frame < 12; ++frame) {
        for (auto& p : graph->parameters) {
            switch (p.type) {
                case AnimationParameterType::Float: anim.setFloat(p.hash, kValues[frame % std::size(kValues)]); break;
                case AnimationParameterType::Int: anim.setInt(p.hash, kInts[frame % std::size(kInts)]); break;
                case AnimationParameterType::Bool: anim.setBool(p.hash, frame % 3 == 1); break;
                case AnimationParameterType::Trigger: if (frame % 4 == 2) anim.setTrigger(p.hash); break;
            }
        }
        world.step(frame == 5 ? 1.0f : 1.0f / 60.0f);
        auto info = anim.currentStateInfo();
        FUZZ_CHECK(!std::isnan(info.normalizedTime));
    }
    return 0;
}
