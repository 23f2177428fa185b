// The economy as the bundled city wires it: the buttons' bindings, the display's labels
// and the purchases, driven through the scene file itself.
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
    CityEconomyTest() {
        Project project = Project::load(std::filesystem::path(ZAV_SOURCE_DIR) / "content/project.json");
        loadScene(world, std::filesystem::path(ZAV_SOURCE_DIR) / "content/scenes/city.json", &project);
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

TEST_F(CityEconomyTest, EarningAndSpendingThroughTheSceneButtons) {
    EXPECT_EQ(text("Canvas/HUD/Carteira"), "$ 0");
    EXPECT_EQ(text("Canvas/HUD/TotalGanho"), "$ 200");
    click("Canvas/Acoes/Adicionar100");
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
