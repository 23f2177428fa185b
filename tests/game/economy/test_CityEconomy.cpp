// The economy as the bundled scenes wire it: the city's buttons, the display's labels and
// the purchases, and the riding test scene's "+100", driven through the scene files themselves.
#include "engine/audio/AudioSource.h"
#include "engine/scene/Project.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "game/world/WallFlip.h"
#include "tests/game/economy/EconomyTest.h"

using namespace zav;

namespace {

class CityEconomyTest : public test::EconomyTest {
protected:
    void load(const char* scene) {
        Project project = Project::load(std::filesystem::path(ZAV_SOURCE_DIR) / "content/project.json");
        loadScene(world, std::filesystem::path(ZAV_SOURCE_DIR) / "content/scenes" / scene, &project);
        frames(1);
    }
    void click(const char* path) {
        SceneObject* o = world.findByPath(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_NE(o->getComponent<Button>(), nullptr) << path;
        o->getComponent<Button>()->click();
        frames(1);
    }
    std::string text(const char* path) { return world.findByPath(path)->getComponent<TextLabel>()->text; }
};

}  // namespace

// A player who comes back with the 100 coins of earlier visits.
TEST_F(CityEconomyTest, EarningAndSpendingThroughTheSceneButtons) {
    store(SaveData{100, 100, 0, 0, 0});
    load("city.json");
    EXPECT_EQ(text("Canvas/HUD/Carteira"), "$ 100");
    EXPECT_EQ(text("Canvas/HUD/TotalGanho"), "$ 200");
    click("Canvas/Acoes/Dancar");
    // A somersault: the wall flip's end event, as the scene binds it.
    world.findByPath("Selecao/Piloto1")->getComponent<vWallFlipAction>()->OnEndAnimation.raise();
    frames(1);
    EXPECT_EQ(text("Canvas/HUD/Carteira"), "$ 103");
    EXPECT_EQ(text("Canvas/HUD/TotalGanho"), "$ 203");
    EXPECT_EQ(stored(), (SaveData{103, 103, 0, 1, 1}));

    click("Canvas/Loja/Capacete");
    EXPECT_FALSE(world.findByPath("Canvas/Loja/Capacete")->activeSelf());
    EXPECT_TRUE(world.findByPath("Canvas/Loja/SomCompra")->getComponent<AudioSource>()->isPlaying());
    EXPECT_EQ(text("Canvas/HUD/Carteira"), "$ 3");
    click("Canvas/Loja/Jaqueta");
    EXPECT_TRUE(world.findByPath("Canvas/SaldoInsuficiente")->activeSelf());
    EXPECT_EQ(stored(), (SaveData{3, 103, 100, 1, 1}));
}

// Free coins are a tester's button: the riding test scene has it, the player's city does not.
TEST_F(CityEconomyTest, TheHundredCoinButtonLivesInTheTestSceneOnly) {
    {
        World city;
        Project project = Project::load(std::filesystem::path(ZAV_SOURCE_DIR) / "content/project.json");
        loadScene(city, std::filesystem::path(ZAV_SOURCE_DIR) / "content/scenes/city.json", &project);
        EXPECT_EQ(city.findFirst("AdicionarMoedas", true), nullptr);
    }
    load("riding-test.json");
    EXPECT_EQ(text("Teste/Saldo"), "$0");
    click("Teste/Adicionar100");
    EXPECT_EQ(text("Teste/Saldo"), "$100");
    EXPECT_EQ(stored(), (SaveData{100, 100, 0, 0, 0}));
}

// The reward zone stands in the driving scene, on the road ahead of the truck: driving the
// truck through pays once, and nobody earns anything by waiting beside it.
TEST_F(CityEconomyTest, DrivingTheTruckThroughTheRewardZonePaysOnceAndWaitingPaysNothing) {
    load("conducao.json");
    frames(2);
    click("MenuCarretas/DirigirCaminhao");
    auto* wallet = world.findFirst<ManagerCoin>();
    ASSERT_NE(wallet, nullptr);
    frames(60 * 10);
    EXPECT_EQ(wallet->carteira, 0);  // parked and waiting
    world.input().setAxis("Vertical", 1);
    frames(60 * 8);  // about 50 m down the road, through the zone
    world.input().setAxis("Vertical", 0);
    frames(60 * 3);
    EXPECT_EQ(wallet->carteira, 200);
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->carteira, 200);
    EXPECT_GT(world.findByPath("Caminhao")->transform().position().z, 5.0f);
}
