// The first-person view of every vehicle in the driving scenes, as their files build them.
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Project.h"
#include "engine/scene/SceneLoader.h"
#include "platform/vehicles/VehicleController.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {
bool isPartOf(const SceneObject& o, const SceneObject& vehicle) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (&t->object() == &vehicle) return true;
    return false;
}
}  // namespace

// The driver looks out through the windscreen: no opaque part of the vehicle itself stands in the
// first three metres ahead of the driver's eyes (an opaque windscreen filled the whole view).
TEST(DriverViews, EveryVehicleLooksOutThroughItsWindscreen) {
    for (const char* scene : {"conducao.json", "veiculos.json"}) {
        Project project = Project::load(std::filesystem::path(ZAV_SOURCE_DIR) / "content/project.json");
        World world;
        loadScene(world, std::filesystem::path(ZAV_SOURCE_DIR) / "content/scenes" / scene, &project);
        int views = 0;
        for (const auto& v : world.objects()) {
            auto* vehicle = v->getComponent<VehicleController>();
            SceneObject* eye = vehicle ? vehicle->driverView.get() : nullptr;
            if (!eye) continue;
            ++views;
            for (const auto& part : world.objects()) {
                auto* r = part->getComponent<MeshRenderer>();
                if (!r || r->mesh != "box" || !isPartOf(*part, *v)) continue;
                if (r->material && r->material->color.a < 0.999f) continue;  // glass
                auto inside = [&](Vec3 world) {
                    Vec3 p = part->transform().inverseTransformPoint(world);
                    return std::abs(p.x) < 0.5f && std::abs(p.y) < 0.5f && std::abs(p.z) < 0.5f;
                };
                if (inside(eye->transform().position())) continue;  // the cabin around the eyes: its faces look away
                for (float d = 0.05f; d <= 3.0f; d += 0.05f) {
                    if (inside(eye->transform().position() + eye->transform().forward() * d)) {
                        ADD_FAILURE() << scene << ": " << part->path() << " stands " << d << " m in front of " << eye->path();
                        break;
                    }
                }
            }
        }
        EXPECT_GT(views, 0) << scene;
    }
}
