#include <gtest/gtest.h>

#include "app/desktop/DrawList.h"
#include "app/desktop/Notices.h"
#include "engine/render/Camera.h"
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
