#include <gtest/gtest.h>

#include "game/moto/BikeLights.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {
using BikeLightsTest = test::TestWorld;
}

TEST_F(BikeLightsTest, TheHeadlightSwitchesItsLightAndLampsAndReportsAMissingLamp) {
    SceneObject& farolObject = world.createObject("Farol");
    farolObject.setActive(false);
    Light& light = farolObject.addComponent<Light>();
    auto& farol = farolObject.addComponent<MotoFarol>();
    auto lamp = std::make_shared<Material>();
    lamp->emissionColor = {0.1f, 0.2f, 0.3f, 1};
    farol.materiaisFarol = {lamp, nullptr};
    farol.corEmission = {1, 0.9f, 0.5f, 1};
    farol.intensidadeEmission = 2;
    auto& button = world.createObject("BotaoFarol").addComponent<BotaoFarol>();
    farolObject.setActive(true);
    frames(1);
    EXPECT_FALSE(light.enabled());
    EXPECT_FALSE(lamp->emission);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Um dos materiais do farol não foi encontrado."});

    log.clear();
    button.AlternarFarol();
    EXPECT_TRUE(light.enabled());
    EXPECT_TRUE(lamp->emission);
    EXPECT_EQ(lamp->emissionColor, (Color{2, 1.8f, 1, 2}));
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Um dos materiais do farol não foi encontrado."});  // on every toggle
    button.AlternarFarol();
    EXPECT_FALSE(lamp->emission);
    EXPECT_EQ(lamp->emissionColor, (Color{2, 1.8f, 1, 2}));  // switching off keeps the colour
}

// Without its light the headlight says so once and still switches its lamps; the button
// without a headlight reports it at start and on each press.
TEST_F(BikeLightsTest, MissingLightOrHeadlight) {
    auto& farol = world.createObject("Farol").addComponent<MotoFarol>();
    auto lamp = std::make_shared<Material>();
    farol.materiaisFarol = {lamp};
    frames(1);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find("[Farol: MotoFarol]"), std::string::npos);
    farol.AlternarFarol();
    EXPECT_TRUE(lamp->emission);

    world.destroy(farol.object());
    frames(1);
    log.clear();
    auto& button = world.createObject("BotaoFarol").addComponent<BotaoFarol>();
    frames(1);
    button.AlternarFarol();
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Não foi possível encontrar o script MotoFarol na cena!",
                                                     "Farol da moto não foi encontrado!"}));
}

// The first horn comes one full interval after start; a turn is skipped while it still plays;
// time scale 0 stops the count.
TEST_F(BikeLightsTest, TheHornSoundsEveryIntervalOfGameTime) {
    SceneObject& o = world.createObject("Buzina");
    o.setActive(false);
    auto& source = o.addComponent<AudioSource>();
    source.playWhenEnabled = false;
    source.clip = {"horn.wav", 1.5f};
    auto& horn = o.addComponent<BuzinaManager>();
    horn.interval = 1;
    o.setActive(true);
    frames(59);
    EXPECT_FALSE(source.isPlaying());
    frames(1);
    EXPECT_TRUE(source.isPlaying());
    frames(60);  // still playing (1.5 s clip) when the next turn comes: skipped
    EXPECT_TRUE(source.isPlaying());
    EXPECT_GT(source.time(), 0.9f);
    world.time().timeScale = 0;
    float left = horn.timer;
    frames(120);
    EXPECT_EQ(horn.timer, left);

    auto& bare = world.createObject("Mudo").addComponent<BuzinaManager>();
    log.clear();
    world.time().timeScale = 1;
    frames(1);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Nenhum componente FonteSonora encontrado no Elemento. Adicione um FonteSonora."});
    (void)bare;
}
