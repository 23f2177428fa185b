/*
 * Checks how the render components behave in a small test world: which camera is picked, how layer
 * bits are switched, when a material is shared or copied, how long a particle effect plays and
 * which fields the registry knows. Components are made in the world directly, while materials and
 * the light's type go in as JSON through their codecs. A named material is one object for all who
 * name it, so a change through one reference shows through the others until a renderer asks for
 * its own instance.
 */
#include <gtest/gtest.h>

#include "engine/core/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

// Lets a codec run without a scene: a path resolves to null, which is enough because the values
// loaded with it hold no object references.
struct NoObjects : LoadContext {
    SceneObject* resolve(std::string_view) override { return nullptr; }
};

// The JSON may be a bare text (a material's name), an object describing one, or null for no
// material. A FieldError from the codec passes through to the caller, which the refusal checks
// rely on.
MaterialRef materialFrom(const nlohmann::json& j) {
    NoObjects ctx;
    MaterialRef m;
    Codec<MaterialRef>::load(m, j, ctx);
    return m;
}

using RenderTest = test::TestWorld;

}  // namespace

TEST_F(RenderTest, CurrentCameraIsTheEnabledOneWithTheHighestDepth) {
    struct Spec {
        const char* name;
        float depth;
        bool enabled, active;
        const char* tag;
    };
    // Off (9) and Hidden (7) would win by depth, but one has its component disabled and the other
    // its object inactive. That leaves -1, 5 and 5, so the tie at 5 decides.
    const Spec specs[] = {
        {"Low", -1, true, true, "MainCamera"},
        {"Top", 5, true, true, "Untagged"},
        {"Off", 9, false, true, "MainCamera"},
        {"Hidden", 7, true, false, "Untagged"},
        {"TopToo", 5, true, true, "MainCamera"},
    };
    std::map<std::string, Camera*> cams;
    for (const Spec& s : specs) {
        auto& o = world.createObject(s.name);
        o.tag = s.tag;
        auto& c = o.addComponent<Camera>();
        c.depth = s.depth;
        c.setEnabled(s.enabled);
        o.setActive(s.active);
        cams[s.name] = &c;
    }
    EXPECT_EQ(Camera::findCurrent(world), cams["Top"]);  // equal depths: the first created
    // The main camera goes by tag and not by depth: Low at -1 is returned although TopToo at 5 has
    // the tag too.
    EXPECT_EQ(Camera::findMain(world), cams["Low"]);
    std::vector<Camera*> order;
    Camera::collectEnabled(world, order);
    EXPECT_EQ(order, (std::vector<Camera*>{cams["Low"], cams["Top"], cams["TopToo"]}));

    cams["Low"]->setEnabled(false);
    cams["Top"]->object().setActive(false);
    EXPECT_EQ(Camera::findCurrent(world), cams["TopToo"]);
    EXPECT_EQ(Camera::findMain(world), cams["TopToo"]);
    for (auto* c : {cams["TopToo"], cams["Top"], cams["Low"]}) c->object().setActive(false);
    EXPECT_EQ(Camera::findCurrent(world), nullptr);
    EXPECT_EQ(Camera::findMain(world), nullptr);
}

TEST_F(RenderTest, CullingMaskSwitchesOneLayerBit) {
    auto& cam = world.createObject("Cam").addComponent<Camera>();
    // The mask starts with all 32 bits set and layer 3 is the bit 1 << 3 = 8, so 0xFFFFFFFF - 8 =
    // 0xFFFFFFF7 remains.
    cam.setLayerDrawn(3, false);
    EXPECT_EQ(cam.cullingMask, 0xFFFFFFF7u);
    EXPECT_FALSE(cam.drawsLayer(3));
    EXPECT_TRUE(cam.drawsLayer(4));
    cam.setLayerDrawn(-1, false);  // a missing layer (-1) is bit 31
    EXPECT_EQ(cam.cullingMask, 0x7FFFFFF7u);
    cam.setLayerDrawn(3, true);
    EXPECT_EQ(cam.cullingMask, 0x7FFFFFFFu);
}

TEST_F(RenderTest, OwnMaterialInstancesAreIndependent) {
    MaterialRef glow = materialFrom({{"name", "RenderTestGlow"}, {"color", {1, 0, 0}}, {"emission", false}});
    auto& bikeA = world.createObject("BikeA").addComponent<MeshRenderer>();
    auto& bikeB = world.createObject("BikeB").addComponent<MeshRenderer>();
    bikeA.material = bikeB.material = glow;

    // The first call copies the shared material and puts the copy in the renderer, so the writes
    // below leave glow and BikeB alone.
    Material& own = bikeA.ownMaterial();
    own.emission = true;
    own.emissionColor = {1, 0.37f, 0, 1};
    own.setFloat("_OffsetX", 0.25f);
    EXPECT_EQ(&bikeA.ownMaterial(), &own);  // made once, then kept
    EXPECT_EQ(bikeA.material.get(), &own);
    EXPECT_EQ(own.name, "RenderTestGlow (Instance)");
    EXPECT_EQ(own.color, Color(1, 0, 0, 1));  // starts as a copy of the shared one
    EXPECT_FALSE(glow->emission);
    EXPECT_FALSE(bikeB.material->emission);
    EXPECT_FLOAT_EQ(bikeB.material->getFloat("_OffsetX"), 0.0f);
    EXPECT_FALSE(bikeB.hasOwnMaterial());

    // A copy of the object draws like the original but does not share its instance.
    SceneObject& copy = world.instantiate(bikeA.object());
    auto* copied = copy.getComponent<MeshRenderer>();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->material->emission);
    EXPECT_FALSE(copied->hasOwnMaterial());
    // The copy was drawing with BikeA's instance, so asking for its own material has to make
    // another one first; otherwise this write would put out BikeA's emission.
    copied->ownMaterial().emission = false;
    EXPECT_TRUE(own.emission);

    // Assigning a material (an outfit) replaces the instance.
    bikeA.material = glow;
    EXPECT_FALSE(bikeA.hasOwnMaterial());
    EXPECT_NE(&bikeA.ownMaterial(), &own);
}

TEST_F(RenderTest, SharedMaterialsByNameInScenes) {
    MaterialRef a = materialFrom("RenderTestLamp");
    MaterialRef b = materialFrom("RenderTestLamp");
    EXPECT_EQ(a, b);
    a->emission = true;
    EXPECT_TRUE(MaterialLibrary::find("RenderTestLamp")->emission);  // one asset, seen everywhere

    // Describing it again resets the same object in place.
    MaterialRef c = materialFrom(nlohmann::json::parse(
        R"({"name": "RenderTestLamp", "mainTexture": "lamp", "emissiveLighting": "realtime",
            "floats": [{"name": "_Glossiness", "value": 0.5}]})"));
    EXPECT_EQ(c, a);
    // Emission was switched on above and the new description leaves it out: a missing key goes
    // back to its default instead of keeping the old value.
    EXPECT_FALSE(a->emission);
    EXPECT_EQ(a->mainTexture, "lamp");
    EXPECT_EQ(a->emissiveLighting, EmissiveLighting::Realtime);
    EXPECT_FLOAT_EQ(a->getFloat("_Glossiness"), 0.5f);

    // Unnamed descriptions are private; bad values are refused.
    EXPECT_NE(materialFrom(nlohmann::json::parse(R"({"color": [0, 1, 0]})")),
              materialFrom(nlohmann::json::parse(R"({"color": [0, 1, 0]})")));
    EXPECT_EQ(materialFrom(nullptr), nullptr);
    EXPECT_THROW(materialFrom(""), FieldError);
    EXPECT_THROW(materialFrom(nlohmann::json::parse(R"({"emissiveLighting": "sometimes"})")), FieldError);
    EXPECT_THROW(materialFrom(nlohmann::json::parse(R"({"glow": true})")), FieldError);

    auto& r = world.createObject("Lamp").addComponent<MeshRenderer>();
    r.material = a;
    std::string out;
    ASSERT_TRUE(printField(r, "material", out));
    EXPECT_EQ(out, "RenderTestLamp");
    ASSERT_TRUE(printField(r, "material.mainTexture", out));
    EXPECT_EQ(out, "lamp");
    ASSERT_TRUE(printField(r, "mesh", out));
    EXPECT_EQ(out, "box");
}

TEST_F(RenderTest, ParticleSystemPlaysForItsDurationInGameTime) {
    auto& o = world.createObject("Explosion");
    auto& fx = o.addComponent<ParticleSystem>();
    EXPECT_TRUE(fx.isPlaying());  // plays when enabled
    // Adding the component has already started it, and play() does not restart a running effect,
    // so it is stopped before it gets its new duration.
    fx.stop();
    fx.duration = 1;
    fx.loop = false;
    fx.play();
    runFor(0.5f);
    EXPECT_TRUE(fx.isPlaying());
    fx.play();  // already playing: goes on, not restarted
    world.time().timeScale = 0;
    frames(120);
    EXPECT_TRUE(fx.isPlaying());
    world.time().timeScale = 1;
    // At 60 frames a second the effect has now played 0.5 s + 29/60 s = 59/60 s, just under its
    // duration of 1; two more frames make 61/60 s and end it. The 120 frames at time scale 0 add
    // nothing.
    frames(29);
    EXPECT_TRUE(fx.isPlaying());
    frames(2);
    EXPECT_FALSE(fx.isPlaying());

    fx.play();  // a finished effect plays again from the start
    fx.loop = true;
    runFor(world.time().time + 3.0f);
    EXPECT_TRUE(fx.isPlaying());
    EXPECT_LT(fx.time(), 1.0f);

    o.setActive(false);
    EXPECT_FALSE(fx.isPlaying());
    fx.playWhenEnabled = false;
    o.setActive(true);
    EXPECT_FALSE(fx.isPlaying());
}

TEST_F(RenderTest, RenderTypesAreRegisteredWithTheirFields) {
    struct Case {
        const char* type;
        std::vector<const char*> fields;
    };
    const Case cases[] = {
        {"Camera", {"depth", "fieldOfView", "nearClip", "farClip", "cullingMask", "clearColor", "clearFlags"}},
        {"Light", {"lightType", "color", "intensity", "range", "spotAngle", "shadows"}},
        {"MeshRenderer", {"material", "mesh", "meshSource", "castShadows"}},
        {"ParticleSystem", {"duration", "loop", "playWhenEnabled", "isPlaying"}},
    };
    for (const Case& c : cases) {
        const TypeInfo* t = Registry::get().find(c.type);
        ASSERT_NE(t, nullptr) << c.type;
        for (const char* f : c.fields) EXPECT_NE(t->field(f), nullptr) << c.type << "." << f;
    }
    auto& light = world.createObject("Sun").addComponent<Light>();
    NoObjects ctx;
    // The registered name lightType stands for the member called type, and the text is turned into
    // the enum value; a text that matches no light type throws.
    Registry::get().find("Light")->field("lightType")->load(&light, "spot", ctx);
    EXPECT_EQ(light.type, LightType::Spot);
    EXPECT_THROW(Registry::get().find("Light")->field("lightType")->load(&light, "laser", ctx), FieldError);
}
