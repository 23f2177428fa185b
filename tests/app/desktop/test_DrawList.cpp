#include <set>
#include <string>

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
        o.setLayer(layer);
        auto& r = o.addComponent<MeshRenderer>();
        r.mesh = mesh;
        r.material = std::move(material);
        return r;
    }
    MeshLibrary meshes;
    DrawList list;
};
}  // namespace

// Textures by name, as the renderer's would give them: "missing" has no picture.
struct NamedTextures final : TextureSource {
    uint32_t texture(const Material& m, const SceneObject*) override {
        if (m.mainTexture == "missing") return 0;
        return m.mainTexture == "brick" ? 7 : 9;
    }
};

const DrawBatch* batchOf(const DrawList& list, const Instance& first) {
    for (const DrawBatch& b : list.batches)
        if (&list.instances[b.first] == &first) return &b;
    return nullptr;
}

// Draw calls follow mesh, texture and see-through-ness, not materials: a colour, a glow,
// a gloss and a texture offset travel with each instance, so a renderer's own material
// (a bike's paint) and two materials on one picture still share a call.
TEST_F(DrawListTest, BatchesAreMeshTextureAndSeeThroughWithTheMaterialPerInstance) {
    MaterialRef brick = std::make_shared<Material>(), glass = std::make_shared<Material>();
    MaterialRef bricks = std::make_shared<Material>(), oldBricks = std::make_shared<Material>(), broken = std::make_shared<Material>();
    glass->color = Color{0.6f, 0.8f, 1, 0.4f};
    bricks->mainTexture = oldBricks->mainTexture = "brick";
    oldBricks->mainTextureOffset = {0.25f, 0.5f};
    oldBricks->mainTextureScale = {2, 3};
    oldBricks->setFloat("_OffsetX", 0.5f);
    broken->mainTexture = "missing";
    broken->color = Color{0.2f, 0.2f, 0.2f, 1};
    for (int i = 0; i < 10; ++i) add("Building", "box", brick);
    for (int i = 0; i < 4; ++i) add("Dome", "sphere", brick);
    for (int i = 0; i < 3; ++i) add("Window", "box", glass);
    MeshRenderer& own = add("Odd", "box", brick);
    Material& red = own.ownMaterial();
    red.color = Color{1, 0, 0, 1};
    red.emission = true;
    red.emissionColor = Color{2, 1, 0.5f, 1};
    red.setFloat("_Glossiness", 0.75f);
    add("New", "box", bricks);
    add("Old", "box", oldBricks);
    add("Broken", "box", broken);
    NamedTextures textures;
    list.collect(world, nullptr, meshes, &textures);
    list.cull(nullptr, nullptr);
    list.batch();
    EXPECT_EQ(list.items.size(), 21u);
    ASSERT_EQ(list.instances.size(), 21u);
    ASSERT_EQ(list.batches.size(), 4u);  // boxes, spheres, textured boxes, then the glass
    struct Expect {
        uint32_t mesh, texture;
        bool seeThrough;
        uint32_t count;
    };
    const Expect expected[] = {{0, 0, false, 12}, {0, 7, false, 2}, {1, 0, false, 4}, {0, 0, true, 3}};
    uint32_t next = 0;
    for (size_t i = 0; i < 4; ++i) {
        const DrawBatch& b = list.batches[i];
        EXPECT_EQ(b.mesh, expected[i].mesh) << i;
        EXPECT_EQ(b.texture, expected[i].texture) << i;
        EXPECT_EQ(b.seeThrough, expected[i].seeThrough) << i;
        EXPECT_EQ(b.count, expected[i].count) << i;
        EXPECT_EQ(b.first, next) << "batches cover the instances in order";
        next += b.count;
    }
    auto values = [](const Instance& in) {
        return std::vector<float>{in.color[0], in.color[1], in.color[2], in.color[3], in.emission[0], in.emission[1], in.emission[2],
                                  in.emission[3], in.uv[0],    in.uv[1],    in.uv[2],    in.uv[3]};
    };
    // The plain boxes keep their scene order: ten buildings, the red one, the broken one,
    // whose missing picture draws magenta, untextured.
    const auto& in = list.instances;
    EXPECT_EQ(values(in[0]), (std::vector<float>{1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(values(in[10]), (std::vector<float>{1, 0, 0, 1, 2, 1, 0.5f, 0.75f, 0, 0, 1, 1}));
    EXPECT_EQ(values(in[11]), (std::vector<float>{1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(values(in[13]), (std::vector<float>{1, 1, 1, 1, 0, 0, 0, 0, 0.75f, 0.5f, 2, 3}));
    EXPECT_EQ(in[18].color[3], 0.4f);
    EXPECT_EQ(batchOf(list, in[18]), &list.batches[3]);

    // A glow switched off, and the emission colour is not drawn.
    red.emission = false;
    list.collect(world, nullptr, meshes, &textures);
    list.cull(nullptr, nullptr);
    list.batch();
    EXPECT_EQ(list.instances[10].emission[0], 0.0f);
}

// What lies outside the view is not drawn, and only what the sun's box holds casts;
// bounds follow the object's scale and rotation, so a long wall whose centre is out of
// sight but whose end reaches in is still drawn.
TEST_F(DrawListTest, CullingKeepsWhatTheViewAndTheSunSee) {
    MaterialRef m = std::make_shared<Material>(), faint = std::make_shared<Material>();
    faint->color.a = 0.3f;
    auto at = [&](const char* name, const char* mesh, Vec3 p, MaterialRef mat = nullptr) -> MeshRenderer& {
        MeshRenderer& r = add(name, mesh, mat ? mat : m);
        r.object().transform().setPosition(p);
        return r;
    };
    at("Ahead", "box", {0, 0, 10});
    at("Behind", "box", {0, 0, -10});
    at("BeyondFar", "sphere", {0, 0, 150});
    at("FarLeft", "box", {-40, 0, 10});
    at("Wall", "box", {-79, 0, 40}).object().transform().setLocalScale({80, 1, 1});  // its end reaches the view
    MeshRenderer& turned = at("Turned", "box", {-40, 0, 30});
    turned.object().transform().setLocalScale({1, 1, 60});
    turned.object().transform().setEulerAngles({0, 90, 0});  // now long along X, into the view
    at("NoShadow", "box", {0, 0, 12}).castShadows = false;
    at("Faint", "box", {0, 0, 14}, faint);
    at("ShadowOnly", "sphere", {0, 0, -10});  // out of sight, yet its shadow may fall in view

    Camera& cam = world.createObject("Cam").addComponent<Camera>();
    cam.farClip = 100;
    Mat4 viewProj = cam.projectionMatrix(16.0f / 9.0f) * cam.viewMatrix();
    // The sun's box: everything within 20 of the origin, the region behind the camera included.
    Mat4 sunBox = Mat4::orthographic(-20, 20, -20, 20, -20, 20);
    Frustum view(viewProj), sun(sunBox);
    list.collect(world, &cam, meshes);
    list.cull(&view, &sun);
    list.batch();
    std::set<std::string> seen, casting;
    for (const DrawItem& it : list.items) {
        if (it.seen) seen.insert(it.object->name);
        if (it.casts) casting.insert(it.object->name);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Ahead", "Wall", "Turned", "NoShadow", "Faint"}));
    EXPECT_EQ(list.seen, 5);
    EXPECT_EQ(list.culled, 4);
    EXPECT_EQ(casting, (std::set<std::string>{"Ahead", "Behind", "ShadowOnly"}));
    // The casters go by mesh alone: the boxes, then the sphere.
    ASSERT_EQ(list.shadowBatches.size(), 2u);
    EXPECT_EQ(list.shadowBatches[0].count, 2u);
    EXPECT_EQ(list.shadowBatches[1].mesh, static_cast<uint32_t>(Shape::Sphere));
    ASSERT_EQ(list.casters.size(), 3u);
    EXPECT_EQ(list.casters[2].m[14], -10.0f);

    // Without a shadow pass nothing casts.
    list.cull(&view, nullptr);
    list.batch();
    EXPECT_TRUE(list.casters.empty());
    EXPECT_TRUE(list.shadowBatches.empty());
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
        o.setLayer(layer);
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

namespace zav::desktop {

// The normal matrix is the inverse transpose of the model's 3x3 part: its transpose times
// that part is the identity, for scaled, turned, mirrored and sheared placements.
TEST(NormalMatrixTest, IsTheInverseTransposeOfTheModel) {
    Mat4 shear;
    shear.m[4] = 0.7f;  // x grows with y
    const Mat4 cases[] = {Mat4{},
                          Mat4::trs({1, 2, 3}, Quat::euler({0, 90, 0}), {2, 4, 0.5f}),
                          Mat4::trs({0, 0, 0}, Quat::euler({30, -45, 10}), {-1, 1, 1}),
                          Mat4::trs({0, 0, 0}, Quat::euler({20, 0, 0}), {3, 1, 1}) * shear};
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Mat4& m = cases[k];
        float n[9];
        normalMatrix(m, n);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                float sum = 0;  // (N^T A)_ij = column i of N . column j of A
                for (int r = 0; r < 3; ++r) sum += n[i * 3 + r] * m.m[j * 4 + r];
                EXPECT_NEAR(sum, i == j ? 1.0f : 0.0f, 1e-5f) << "case " << k << " at " << i << "," << j;
            }
    }
}

}  // namespace zav::desktop
