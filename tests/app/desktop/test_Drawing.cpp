#include <set>

#include "DesktopFixture.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Project.h"

namespace zav::test {

namespace {
// Scene files cannot say which kind a light is yet: the fixture's first light is the sun.
void makeSun(World& world) {
    auto lights = world.findAll<Light>();
    if (!lights.empty()) lights[0]->type = LightType::Directional;
}

// Where the current camera puts a world point in the picture (top-left origin).
std::pair<int, int> project(World& world, Vec3 p, int w, int h) {
    Camera* cam = Camera::findCurrent(world);
    Mat4 vp = cam->projectionMatrix(static_cast<float>(w) / static_cast<float>(h)) * cam->viewMatrix();
    Vec3 ndc = vp.transformPoint(p);
    return {static_cast<int>((ndc.x * 0.5f + 0.5f) * static_cast<float>(w)), static_cast<int>((0.5f - ndc.y * 0.5f) * static_cast<float>(h))};
}

}  // namespace

// Sky above, grass and road below, the bike's paint where the camera puts the bike,
// and the same picture again on a second run.
TEST_F(DesktopTest, DrawsTheStreetWhereTheCameraPutsIt) {
    Application::setShadowsEnabled(true);
    open(320, 180);
    app->loadScene(fixture("primitives.json"));
    makeSun(app->world());
    for (int i = 0; i < 3; ++i) app->frame();

    auto sky = pixel(160, 2);
    EXPECT_GT(sky[2], sky[0] + 40) << "blue sky at the top";
    auto grass = pixel(8, 110);
    EXPECT_GT(grass[1], grass[0] + 20) << "green grass at the bottom left";
    auto road = pixel(160, 172);
    EXPECT_LT(std::max({road[0], road[1], road[2]}), 90) << "dark road under the bike";
    auto [bx, by] = project(app->world(), {0, 0.7f, -0.4f}, 320, 180);
    auto paint = pixel(bx, by);
    EXPECT_GT(paint[0], 2 * paint[1]) << "red paint at the bike: " << paint[0] << "," << paint[1] << "," << paint[2];
    auto [rx, ry] = project(app->world(), {0, 1.5f, -0.1f}, 320, 180);
    auto jacket = pixel(rx, ry);
    EXPECT_GT(jacket[2], jacket[0] + 30) << "the rider's blue jacket";

    // Instancing: one draw per mesh here, whatever the colours (the road, the walls and the
    // bike's body are boxes), and the shadow map likewise.
    const desktop::DrawStats& s = app->stats();
    EXPECT_EQ(s.instances, 9);
    EXPECT_EQ(s.culled, 0);
    EXPECT_EQ(s.batches, 4);  // the grass's plane, the boxes, the tyres' cylinders, the jacket's capsule
    EXPECT_EQ(s.shadowBatches, 4);
    EXPECT_EQ(s.drawCalls, 4 + 1 + 4);  // the shadow map, the sky, the scene
    EXPECT_TRUE(s.shadows);

    auto first = app->picture();
    app->frame();
    EXPECT_EQ(app->picture(), first) << "a still scene draws the same picture";
    Application::setShadowsEnabled(false);
}

// The whole city, crowd, vehicles, buildings and riders, with the sun's shadows, is a few
// dozen instanced calls, and what lies outside the view is left out.
TEST_F(DesktopTest, TheCityIsAFewDozenDrawCalls) {
    Project project = Project::load(sourceDir() / "content/project.json");
    open(640, 360, &project);
    app->loadScene(sourceDir() / "content/scenes/city.json");
    app->frame();
    // The city's settings apply the stored shadow choice (off on a fresh store) at start.
    Application::setShadowsEnabled(true);
    for (int i = 0; i < 3; ++i) app->frame();
    const desktop::DrawStats& s = app->stats();
    EXPECT_TRUE(s.shadows);
    EXPECT_GT(s.instances, 300);
    EXPECT_GT(s.culled, 0);
    EXPECT_LT(s.drawCalls, 60);
    EXPECT_EQ(s.drawCalls, s.shadowBatches + 1 + s.batches + s.particleBatches);
    Application::setShadowsEnabled(false);
}

// A playing effect draws its particles in its colour, in one draw; a paused game holds the
// picture still; a stopped effect's particles die away and leave the picture clear.
TEST_F(DesktopTest, ParticlesShowWhilePlayingAndDieAwayWhenStopped) {
    open(320, 180);
    app->loadScene(fixture("particles.json"));
    auto greenPixels = [&] {
        int n = 0;
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 320; ++x) {
                auto c = pixel(x, y);
                if (c[1] > 120 && c[0] < 80 && c[2] < 80) ++n;
            }
        return n;
    };
    for (int i = 0; i < 40; ++i) app->frame();
    EXPECT_GT(greenPixels(), 2000);
    const desktop::DrawStats& s = app->stats();
    EXPECT_EQ(s.particleBatches, 1);
    EXPECT_GT(s.particles, 150);
    EXPECT_EQ(s.drawCalls, 1);  // nothing else in the scene, and no sky

    app->world().time().timeScale = 0;
    app->frame();
    auto still = app->picture();
    for (int i = 0; i < 5; ++i) app->frame();
    EXPECT_EQ(app->picture(), still) << "paused, the particles stand still";
    app->world().time().timeScale = 1;

    app->world().findByPath("Fx")->getComponent<ParticleSystem>()->stop();
    for (int i = 0; i < 20; ++i) app->frame();
    EXPECT_GT(greenPixels(), 0) << "a third of a second after the stop the last ones still show";
    for (int i = 0; i < 50; ++i) app->frame();
    EXPECT_EQ(greenPixels(), 0);
    EXPECT_EQ(app->stats().particleBatches, 0);
    EXPECT_EQ(app->stats().drawCalls, 0);
}

// The sun's shadow map darkens the grass behind the bike only while shadows are on, in the
// player's setting and on the sun itself, and only what receives shadows.
TEST_F(DesktopTest, ShadowsFollowTheSetting) {
    open(320, 180);
    app->loadScene(fixture("primitives.json"));
    makeSun(app->world());
    auto brightness = [&] {
        long sum = 0;
        for (int y = 100; y < 180; ++y)
            for (int x = 0; x < 320; ++x) {
                auto c = pixel(x, y);
                sum += c[0] + c[1] + c[2];
            }
        return sum;
    };
    Application::setShadowsEnabled(false);
    app->frame();
    long lit = brightness();
    EXPECT_FALSE(app->stats().shadows);
    Application::setShadowsEnabled(true);
    app->frame();
    EXPECT_TRUE(app->stats().shadows);
    EXPECT_LT(brightness(), lit);
    for (MeshRenderer* r : app->world().findAll<MeshRenderer>()) r->receiveShadows = false;
    app->frame();
    EXPECT_TRUE(app->stats().shadows);
    EXPECT_EQ(brightness(), lit) << "the shadows fall on nothing that receives them";
    for (MeshRenderer* r : app->world().findAll<MeshRenderer>()) r->receiveShadows = true;
    app->world().findAll<Light>()[0]->shadows = false;
    app->frame();
    EXPECT_FALSE(app->stats().shadows) << "a sun that casts none";
    EXPECT_EQ(brightness(), lit);
    Application::setShadowsEnabled(false);
}

}  // namespace zav::test

namespace zav::test {

// A system without OpenGL 3.3 (here: SDL's dummy video, which has no GL at all) is a
// clear error that says what was asked for and points to --headless.
TEST_F(DesktopTest, NoGlContextIsAClearError) {
    const char* was = std::getenv("SDL_VIDEODRIVER");
    std::string keep = was ? was : "";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    try {
        open(320, 180);
        ADD_FAILURE() << "a window without GL";
    } catch (const desktop::WindowError& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("OpenGL 3.3 core"), std::string::npos) << what;
        EXPECT_NE(what.find("--headless"), std::string::npos) << what;
    }
    setenv("SDL_VIDEODRIVER", keep.c_str(), 1);
}

}  // namespace zav::test
