/*
 * Clicks a button bound by component and method name, as a scene does it, and follows the 100
 * coins into the wallet, the save file and the log. Two failures are covered: no wallet in the
 * world, and a disk that refuses the save after the balance has changed.
 */
#include "engine/ui/Button.h"
#include "game/economy/AdicionarMoedas.h"
#include "tests/game/economy/EconomyTest.h"

using namespace zav;
using Strings = std::vector<std::string>;

namespace {

using AdicionarMoedasTest = test::EconomyTest;

// A button whose click is bound, as in a scene, to Adicionar100Moedas on its own object.
Button& addCoinsButton(World& world) {
    SceneObject& o = world.createObject("Adicionar");
    o.addComponent<AdicionarMoedas>();
    Button& b = o.addComponent<Button>();
    b.onClick.bindings.push_back({Ref<SceneObject>(&o), "AdicionarMoedas", "Adicionar100Moedas", {}});
    return b;
}

}  // namespace

TEST_F(AdicionarMoedasTest, AddsOneHundredThroughTheWalletAndSaysSo) {
    ManagerCoin& w = wallet(5);
    Button& b = addCoinsButton(world);
    log.clear();
    b.click();
    EXPECT_EQ(w.carteira, 105);
    // Starts from 0, since the 5 coins set up in the wallet do not count as earned.
    EXPECT_EQ(w.totalGanho, 100);
    EXPECT_EQ(logTexts(), (Strings{"Ganhou 100 Zav Azers!", "Jogo salvo com sucesso!", "Dados salvos com sucesso!",
                                   "100 Zav Azers adicionadas!"}));
}

TEST_F(AdicionarMoedasTest, WithoutAWalletLogsAnErrorAndChangesNothing) {
    Button& b = addCoinsButton(world);
    b.click();
    EXPECT_EQ(log.lines(), (std::vector<LogLine>{{LogLevel::Error, "ManagerCoin não encontrado!"}}));
    EXPECT_FALSE(stored());
}

TEST_F(AdicionarMoedasTest, AFailedSaveIsLoggedByTheFrameLoopAndSkipsTheClosingMessages) {
    ManagerCoin& w = wallet(5);
    Button& b = addCoinsButton(world);
    log.clear();
    // Accepts no bytes, so the save fails. The layer is declared after the disk it uses and is
    // therefore destroyed first.
    files::FullDisk full(0);
    files::ScopedFileLayer layer(full);
    b.click();
    EXPECT_EQ(w.carteira, 105);  // already changed in memory
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].text, "Ganhou 100 Zav Azers!");
    EXPECT_EQ(log.lines()[1].level, LogLevel::Error);
    EXPECT_NE(log.lines()[1].text.find("cannot write save file"), std::string::npos) << log.lines()[1].text;
}
