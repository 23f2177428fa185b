#include <gtest/gtest.h>

#include "app/desktop/DrawList.h"
#include "app/desktop/Notices.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "support/TestWorld.h"

namespace zav::desktop {

namespace {
class DrawListTest : public test::TestWorld {
protected:
    DrawListTest() { takeNotices(); }
    MeshRenderer& add(const char* name, const char* mesh, MaterialRef material, int layer = 0) {
        SceneObject& o = world.createObject(name);
        o.layer = layer;
        auto& r = o.addComponent<MeshRenderer>();
        r.mesh = mesh;
        r.material = std::move(material);
        return r;
    }
    MeshLibrary meshes;
    DrawList list;
};
}  // namespace

// Draw calls follow the mesh-material pairs, not the objects.
TEST_F(DrawListTest, RenderersSharingMeshAndMaterialAreOneBatch) {
    MaterialRef brick = std::make_shared<Material>(), glass = std::make_shared<Material>();
    for (int i = 0; i < 10; ++i) add("Building", "box", brick);
    for (int i = 0; i < 4; ++i) add("Dome", "sphere", brick);
    for (int i = 0; i < 3; ++i) add("Window", "box", glass);
    MeshRenderer& own = add("Odd", "box", brick);
    own.ownMaterial().color = Color{1, 0, 0, 1};  // its own copy: a batch of its own
    list.collect(world, nullptr, meshes);
    EXPECT_EQ(list.items.size(), 18u);
    ASSERT_EQ(list.batches.size(), 4u);
    uint32_t covered = 0;
    for (const DrawBatch& b : list.batches) {
        for (uint32_t i = b.first; i < b.first + b.count; ++i) {
            EXPECT_EQ(list.items[i].mesh, b.mesh);
            EXPECT_EQ(list.items[i].material, b.material);
        }
        covered += b.count;
    }
    EXPECT_EQ(covered, 18u);
}

TEST_F(DrawListTest, OnlyWhatTheCameraDrawsAndWhatIsLive) {
    MaterialRef m = std::make_shared<Material>();
    add("Seen", "box", m, 0);
    add("Masked", "box", m, 8);
    add("Hidden", "box", m).object().setActive(false);
    add("Off", "box", m).setEnabled(false);
    add("NoMaterial", "plane", nullptr);
    auto& cam = world.createObject("Cam").addComponent<Camera>();
    cam.setLayerDrawn(8, false);
    list.collect(world, &cam, meshes);
    ASSERT_EQ(list.items.size(), 2u);
    for (const DrawItem& it : list.items) {
        EXPECT_NE(it.object->name, "Masked");
        if (it.object->name == "NoMaterial") {
            EXPECT_EQ(it.material, &DrawList::defaultMaterial());
        }
    }
}

// The lights a frame is lit by: the first live directional light is the sun; point and
// spot lights fill the shader's slots in scene order, as the shader reads them; lights do
// not follow the camera's layers (a masked lamp still lights what is seen).
TEST_F(DrawListTest, LightsAreTheSunAndTheFirstEightLamps) {
    auto light = [&](const char* name, LightType type, Vec3 at, int layer = 0) -> Light& {
        SceneObject& o = world.createObject(name);
        o.layer = layer;
        o.transform().setPosition(at);
        auto& l = o.addComponent<Light>();
        l.type = type;
        return l;
    };
    light("Moon", LightType::Directional, {}).setEnabled(false);
    Light& sun = light("Sun", LightType::Directional, {});
    light("Second sun", LightType::Directional, {});
    light("Dark", LightType::Point, {}).object().setActive(false);
    Light& lamp = light("Lamp", LightType::Point, {1, 2, 3}, 8);
    lamp.color = Color{1, 0.5f, 0, 1};
    lamp.intensity = 2;
    lamp.range = 0;
    Light& spot = light("Spot", LightType::Spot, {0, 5, 0});
    spot.spotAngle = 60;
    spot.range = 12;
    spot.transform().setEulerAngles({90, 0, 0});  // pointing down
    for (int i = 0; i < 10; ++i) light("Street", LightType::Point, {static_cast<float>(10 + i), 0, 0});
    auto& cam = world.createObject("Cam").addComponent<Camera>();
    cam.setLayerDrawn(8, false);

    for (int frame = 0; frame < 2; ++frame) {  // a second frame starts afresh
        list.collect(world, &cam, meshes);
        const SceneLights& l = list.lights;
        EXPECT_EQ(l.sun, &sun);
        ASSERT_EQ(l.count, SceneLights::kMax);
        EXPECT_EQ(std::vector<float>(l.position, l.position + 3), (std::vector<float>{1, 2, 3}));
        EXPECT_EQ(std::vector<float>(l.color, l.color + 3), (std::vector<float>{2, 1, 0}));
        EXPECT_FLOAT_EQ(l.range[0], 1e-3f);  // never a division by zero in the shader
        EXPECT_EQ(l.cosHalfAngle[0], -2.0f);
        EXPECT_NEAR(l.direction[3 + 1], -1.0f, 1e-5f);
        EXPECT_NEAR(l.cosHalfAngle[1], std::sqrt(3.0f) / 2, 1e-6f);
        EXPECT_EQ(l.range[1], 12.0f);
        EXPECT_EQ(l.position[3 * 7], 15.0f);  // streets 10..15 took the last six slots
    }
    sun.setEnabled(false);
    list.collect(world, &cam, meshes);
    EXPECT_EQ(list.lights.sun->object().name, "Second sun");
}

TEST_F(DrawListTest, UnknownMeshIsAMagentaBoxWithOneWarning) {
    add("Statue", "dragon", std::make_shared<Material>());
    add("Ground", "heightfield", std::make_shared<Material>());
    for (int frame = 0; frame < 3; ++frame) list.collect(world, nullptr, meshes);
    ASSERT_EQ(list.items.size(), 2u);
    for (const DrawItem& it : list.items) {
        EXPECT_EQ(it.mesh, static_cast<uint32_t>(Shape::Box));
        EXPECT_EQ(it.material, &DrawList::standInMaterial());
    }
    auto notes = takeNotices();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_NE(notes[0].find("Statue"), std::string::npos);
    EXPECT_NE(notes[0].find("\"dragon\""), std::string::npos);
    EXPECT_NE(notes[1].find("Ground"), std::string::npos);
}

}  // namespace zav::desktop
