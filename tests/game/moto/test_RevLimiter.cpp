#include <gtest/gtest.h>

#include "engine/ui/PointerEvents.h"
#include "game/moto/MotoStatus.h"
#include "game/moto/RevLimiter.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

// The bike's "Motor" (glow and explosion) and "Corte" (limiter sound), and the limiter
// button whose press and release go to ButtonCorte, as the scene binds them.
class RevLimiterTest : public test::TestWorld {
protected:
    SceneObject& bike = world.createObject("Moto");
    MotoStatus* status = nullptr;
    SceneObject& motor = world.createObject("Motor", &bike);
    SceneObject& corte = world.createObject("Corte", &bike);
    SceneObject& button = world.createObject("BotaoCorte");
    AudioSource* boom = nullptr;
    ExplosionEffect* engine = nullptr;
    CorteController* limiter = nullptr;
    PointerEvents* press = nullptr;
    MaterialRef material = std::make_shared<Material>();

    RevLimiterTest() {
        bike.setActive(false);
        button.setActive(false);
        status = &bike.addComponent<MotoStatus>();
        boom = &motor.addComponent<AudioSource>();
        boom->playWhenEnabled = false;
        boom->clip = {"explosao.wav", 2};
        engine = &motor.addComponent<ExplosionEffect>();
        engine->explosionAudio = boom;
        engine->targetMaterial = material;
        engine->motoStatusObject = &bike;
        limiter = &corte.addComponent<CorteController>();
        limiter->audioClip1 = {"revup.wav", 0.8f};
        limiter->audioClip2 = {"limiter.wav", 0.5f};
        limiter->audioClip3 = {"closing.wav", 0.6f};
        auto& relay = button.addComponent<ButtonCorte>();
        press = &button.addComponent<PointerEvents>();
        press->onPointerDown.addListener([&relay] { relay.ButtonDown(); });
        press->onPointerUp.addListener([&relay] { relay.ButtonUp(); });
    }
    void start() {
        bike.setActive(true);
        button.setActive(true);
        frames(1);
    }
    const AudioClip& playing() { return limiter->audioSource->clip; }
};

}  // namespace

// The loop starts only once the hold has lasted holdTime and the rev-up clip has ended.
TEST_F(RevLimiterTest, TheLimiterLoopWaitsForTheHoldAndTheRevUp) {
    start();
    press->pointerDown();
    EXPECT_EQ(playing().file, "revup.wav");
    frames(47);  // 0.78 s: the 0.8 s rev-up still plays
    EXPECT_EQ(playing().file, "revup.wav");
    frames(3);
    EXPECT_EQ(playing().file, "limiter.wav");
    EXPECT_TRUE(limiter->audioSource->loop);
    press->pointerUp();
    EXPECT_EQ(playing().file, "closing.wav");
    EXPECT_FALSE(limiter->audioSource->loop);

    limiter->audioClip1 = {"short.wav", 0.1f};
    press->pointerDown();  // a short rev-up: the loop waits for the half second
    frames(29);
    EXPECT_EQ(playing().file, "short.wav");
    frames(1);
    EXPECT_EQ(playing().file, "limiter.wav");
    press->pointerUp();
}

// Thirty seconds of hold explode the engine on the frame that reaches them, once per press;
// a 15 s hold released for 0.25 s leaves 7.5 s, so the next explosion comes 22.5 s in.
TEST_F(RevLimiterTest, TheEngineExplodesAtThirtySecondsOfHoldOncePerPress) {
    start();
    press->pointerDown();
    frames(1799);
    EXPECT_FALSE(status->dislodged);
    EXPECT_GT(material->emissionColor.r, 0.6f);  // about 63 % of the way to orange
    frames(1);
    EXPECT_TRUE(status->dislodged);
    EXPECT_TRUE(boom->isPlaying());
    status->dislodged = false;
    frames(1800);  // still held: no second explosion
    EXPECT_FALSE(status->dislodged);
    press->pointerUp();

    frames(60);  // cooled down: the heat has drained
    EXPECT_EQ(engine->holdTimer, 0);
    press->pointerDown();
    frames(900);
    press->pointerUp();
    frames(15);
    EXPECT_NEAR(engine->holdTimer, 7.5f, 1e-3f);
    press->pointerDown();
    frames(1349);
    EXPECT_FALSE(status->dislodged);
    frames(1);
    EXPECT_TRUE(status->dislodged);
}

// A held limiter button hidden (a crash hides the controls) counts as released: the engine
// cools instead of exploding 30 s after the player let go.
TEST_F(RevLimiterTest, HidingTheHeldButtonReleasesTheLimiter) {
    start();
    press->pointerDown();
    frames(60);
    button.setActive(false);
    EXPECT_FALSE(engine->isHolding);
    EXPECT_FALSE(limiter->isHolding);
    frames(1800);
    EXPECT_FALSE(status->dislodged);
}

// Tuning values that would divide by zero: a holdTime of 0 is an instant full hold, and an
// intensity of 0 keeps the ramp in the component; the material never holds NaN.
TEST_F(RevLimiterTest, ZeroHoldTimeAndZeroIntensityStayFinite) {
    engine->holdTime = 0;
    engine->emissionIntensity = 0;
    start();
    press->pointerDown();
    frames(1);
    EXPECT_TRUE(status->dislodged);
    for (float c : {material->emissionColor.r, material->emissionColor.g, material->emissionColor.b, material->emissionColor.a})
        EXPECT_TRUE(std::isfinite(c));
    press->pointerUp();
    frames(5);
    EXPECT_FALSE(engine->emissionResetting);
    EXPECT_EQ(material->emissionColor, (Color{0, 0, 0, 0}));
}

TEST_F(RevLimiterTest, IntensityScalesTheStoredColourOnly) {
    engine->emissionIntensity = 2;
    start();
    EXPECT_EQ(material->emissionColor, (Color{0, 0, 0, 2}));
    EXPECT_TRUE(material->emission);
    press->pointerDown();
    frames(1800);
    EXPECT_NEAR(material->emissionColor.r / 2, 1 - std::exp(-1.0f), 0.01f);
}

TEST_F(RevLimiterTest, MissingObjectsAreReportedAtStart) {
    auto& lone = world.createObject("Lone").addComponent<ButtonCorte>();
    motor.setActive(false);
    corte.setActive(false);
    engine->motoStatusObject = nullptr;
    start();
    EXPECT_TRUE(log.contains("Objeto 'Corte' não encontrado na cena."));
    EXPECT_TRUE(log.contains("Objeto 'Motor' não encontrado na cena."));
    lone.ButtonDown();
    lone.ButtonUp();
}
