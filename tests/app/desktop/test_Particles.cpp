#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "app/desktop/Particles.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "support/TestWorld.h"

namespace zav::desktop {

namespace {
class ParticleFieldTest : public test::TestWorld {
protected:
    ParticleSystem& add(const char* name = "Fx") { return world.createObject(name).addComponent<ParticleSystem>(); }
    // Frames of 1/60 s, the field following the world as the player draws it.
    void run(int n, const Camera* camera = nullptr) {
        for (int i = 0; i < n; ++i) {
            world.step(1.0f / 60.0f);
            field.update(world, camera);
        }
    }
    bool sameParticles(const std::vector<ParticleInstance>& a) const {
        return a.size() == field.instances.size() && std::memcmp(a.data(), field.instances.data(), a.size() * sizeof(ParticleInstance)) == 0;
    }
    ParticleField field;
};
}  // namespace

// How many are alive after two seconds: rate times lifetime once settled, never over the
// cap, none without a rate or a life or while the effect's time stands still.
TEST_F(ParticleFieldTest, EmitsAtTheRateForTheLifetimeUpToTheCap) {
    struct Case {
        float rate, lifetime, speed;
        int most;
        size_t low, high;
    } cases[] = {
        {100, 0.5f, 1, 1000, 48, 52},  // 100 a second living half a second
        {100, 0.5f, 0, 1000, 0, 0},    // the effect's time stands still
        {100, 5, 1, 30, 30, 30},       // the cap holds it
        {0, 5, 1, 1000, 0, 0},
        {100, 0, 1, 1000, 0, 0},
    };
    for (const Case& c : cases) {
        auto& p = add();
        p.rateOverTime = c.rate;
        p.startLifetime = c.lifetime;
        p.simulationSpeed = c.speed;
        p.maxParticles = c.most;
        run(120);
        EXPECT_GE(field.instances.size(), c.low) << c.rate << " " << c.lifetime << " " << c.most;
        EXPECT_LE(field.instances.size(), c.high) << c.rate << " " << c.lifetime << " " << c.most;
        world.destroy(p.object());
        run(1);
        EXPECT_TRUE(field.instances.empty()) << "a destroyed effect leaves no particles";
    }
}

// Stopped, an effect emits no more and its particles live out their time; a paused game
// freezes them; an inactive object shows none.
TEST_F(ParticleFieldTest, StopsPausesAndHides) {
    auto& p = add();
    p.rateOverTime = 50;
    p.startLifetime = 1;
    run(30);
    ASSERT_GT(field.instances.size(), 10u);
    const auto before = field.instances;
    world.time().timeScale = 0;
    run(10);
    EXPECT_TRUE(sameParticles(before)) << "paused: not one particle moves, none is born or dies";
    world.time().timeScale = 1;
    p.stop();
    run(30);
    EXPECT_FALSE(field.instances.empty()) << "half a second after the stop some are still falling";
    run(31);
    EXPECT_TRUE(field.instances.empty());
    EXPECT_EQ(field.systems, 0);
    p.play();
    run(10);
    EXPECT_FALSE(field.instances.empty());
    p.object().setActive(false);
    run(1);
    EXPECT_TRUE(field.instances.empty());
}

// Rain: a box above the camera wherever it stands, falling straight down in the world
// whatever the emitter's turn, as streaks; and the same particles on every run, the game's
// random numbers untouched.
TEST_F(ParticleFieldTest, ABoxFollowingTheCameraFallsInTheWorld) {
    auto rainIn = [](World& w) -> const Camera* {
        SceneObject& eye = w.createObject("Eye");
        eye.transform().setPosition({100, 2, -40});
        auto& camera = eye.addComponent<Camera>();
        auto& rain = w.createObject("Rain").addComponent<ParticleSystem>();
        rain.transform().setLocalPosition({0, 9, 0});
        rain.transform().setLocalRotation(Quat::euler(40, 70, 0));
        rain.shape = ParticleShape::Box;
        rain.boxSize = {20, 2, 20};
        rain.direction = {0, -1, 0};
        rain.followCamera = true;
        rain.startSpeed = 14;
        rain.stretch = 0.04f;
        rain.startSize = 0.03f;
        rain.startLifetime = 0.5f;
        rain.rateOverTime = 2000;
        return &camera;
    };
    const Camera* camera = rainIn(world);
    const uint32_t gameRandom = Random(world.random()).next();
    run(2, camera);  // the first frame the field sees starts its clock
    ASSERT_GT(field.instances.size(), 20u);
    for (const ParticleInstance& d : field.instances) {
        EXPECT_NEAR(d.position[0], 100, 10.01f);
        EXPECT_NEAR(d.position[2], -40, 10.01f);
        EXPECT_GT(d.position[1], 10 - 14.0f / 60 - 0.01f);
        EXPECT_LT(d.position[1], 12.01f);
        EXPECT_NEAR(d.axis[1], -1, 1e-4f);
        EXPECT_NEAR(d.length, 14 * 0.04f, 1e-3f);
    }
    run(39, camera);
    EXPECT_EQ(Random(world.random()).next(), gameRandom) << "the particles draw no numbers from the game's generator";

    World again;
    const Camera* camera2 = rainIn(again);
    ParticleField field2;
    for (int i = 0; i < 41; ++i) {
        again.step(1.0f / 60.0f);
        field2.update(again, camera2);
    }
    EXPECT_GT(field.instances.size(), 500u);
    EXPECT_TRUE(sameParticles(field2.instances)) << "the same particles on every run";
}

}  // namespace zav::desktop
