#include <limits>

#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "tests/game/economy/EconomyTest.h"

using namespace zav;
using Strings = std::vector<std::string>;

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

using ManagerCoinTest = test::EconomyTest;

}  // namespace

TEST_F(ManagerCoinTest, FirstStartWithoutSaveKeepsAuthoredBalanceAndFirstChangeCreatesTheFile) {
    ManagerCoin& w = wallet(75);
    EXPECT_EQ(ManagerCoin::instancia.get(), &w);
    EXPECT_EQ(log.lines(), (std::vector<LogLine>{{LogLevel::Warning, "Nenhum arquivo de salvamento encontrado."},
                                                 {LogLevel::Info, "Nenhum dado salvo encontrado. Usando valores padrão."}}));
    EXPECT_EQ(w.carteira, 75);
    EXPECT_FALSE(stored());
    w.AdicionarZavAzer(0);
    EXPECT_EQ(stored(), (SaveData{75, 0, 0, 0, 0}));
}

TEST_F(ManagerCoinTest, LoadsTheThreeCoinValuesFromTheSaveFile) {
    store({150, 250, 100, 3, 1});
    log.clear();
    ManagerCoin& w = wallet(9);
    EXPECT_EQ(logTexts(), Strings{"Dados carregados com sucesso!"});
    EXPECT_EQ(w.carteira, 150);
    EXPECT_EQ(w.totalGanho, 250);
    EXPECT_EQ(w.totalGasto, 100);
}

TEST_F(ManagerCoinTest, AddingLogsTheGainThenBothSaveMessages) {
    struct Case {
        std::int32_t start, valor, carteira, totalGanho;
    };
    for (Case c : {Case{10, 5, 15, 5}, Case{10, 0, 10, 0}, Case{10, -3, 7, -3},  // negative added like any other
                   Case{kMax - 1, 5, kMax, 5}, Case{kMin + 1, -5, kMin, -5}}) {
        SCOPED_TRACE(c.valor);
        ManagerCoin::instancia.reset();
        std::filesystem::remove(saveFile());
        ManagerCoin& w = wallet(c.start);
        log.clear();
        w.AdicionarZavAzer(c.valor);
        EXPECT_EQ(w.carteira, c.carteira);
        EXPECT_EQ(w.totalGanho, c.totalGanho);
        EXPECT_EQ(logTexts(), (Strings{"Ganhou " + std::to_string(c.valor) + " Zav Azers!", "Jogo salvo com sucesso!",
                                       "Dados salvos com sucesso!"}));
        EXPECT_EQ(stored(), (SaveData{c.carteira, c.totalGanho, 0, 0, 0}));
    }
}

TEST_F(ManagerCoinTest, TotalEarnedSaturatesToo) {
    ManagerCoin& w = wallet(0);
    w.totalGanho = kMax;
    w.AdicionarZavAzer(kMax);
    EXPECT_EQ(w.carteira, kMax);
    EXPECT_EQ(w.totalGanho, kMax);
}

TEST_F(ManagerCoinTest, SpendingExactlyTheBalanceSucceedsAndOneMoreIsRefusedWithoutSaving) {
    ManagerCoin& w = wallet(150);
    log.clear();
    EXPECT_TRUE(w.GastarZavAzer(150));
    EXPECT_EQ(logTexts(), (Strings{"Gastou 150 Zav Azers! Saldo restante: 0", "Jogo salvo com sucesso!", "Dados salvos com sucesso!"}));
    EXPECT_EQ(stored(), (SaveData{0, 0, 150, 0, 0}));

    w.carteira = 40;  // memory now differs from the file: a refused spend must not write it
    std::string before = files::readText(saveFile());
    log.clear();
    EXPECT_FALSE(w.GastarZavAzer(41));
    EXPECT_EQ(logTexts(), Strings{"Saldo insuficiente!"});
    EXPECT_EQ(w.carteira, 40);
    EXPECT_EQ(w.totalGasto, 150);
    EXPECT_EQ(files::readText(saveFile()), before);
}

TEST_F(ManagerCoinTest, ResetGivesOneHundredCoinsZeroTotalsAndKeepsTheCounts) {
    store({5, 500, 495, 4, 2});
    ManagerCoin& w = wallet();
    PerformanceTracker& p = tracker();
    frames(1);
    log.clear();
    w.ResetarCarteira();
    EXPECT_EQ(logTexts(), (Strings{"Jogo salvo com sucesso!", "Carteira resetada!"}));
    EXPECT_EQ(stored(), (SaveData{100, 0, 0, 4, 2}));
    EXPECT_EQ(p.dancasRealizadas, 4);
}

TEST_F(ManagerCoinTest, SecondWalletDestroysItsOwnObjectAndTheFirstSurvivesSceneLoads) {
    store({150, 250, 100, 0, 0});
    ManagerCoin& first = wallet();
    frames(1);
    first.carteira = 151;  // unsaved: the second wallet must not load over it or write the file
    std::string fileBefore = files::readText(saveFile());

    SceneObject& other = world.createObjectLoading("Wallet 2");
    auto& second = other.addComponent<ManagerCoin>();
    second.carteira = 7;
    auto& label = other.addComponent<TextLabel>();
    world.awaken({&other});
    EXPECT_TRUE(other.isDestroyed());
    EXPECT_TRUE(label.isDestroyed());
    EXPECT_EQ(ManagerCoin::instancia.get(), &first);
    EXPECT_EQ(first.carteira, 151);
    EXPECT_EQ(files::readText(saveFile()), fileBefore);

    world.clearScene();
    frames(1);
    EXPECT_TRUE(first.isAlive());
    EXPECT_EQ(ManagerCoin::instancia.get(), &first);
}

// A wallet save must never reset the stored dance and somersault counts: it takes them from
// a live tracker (looked up again if the one found at start is gone), else the last stored.
TEST_F(ManagerCoinTest, SavesWithoutATrackerCarryTheStoredCountsForward) {
    store({10, 10, 0, 6, 3});
    ManagerCoin& w = wallet();
    w.AdicionarZavAzer(1);  // no tracker ever: the counts loaded at creation
    EXPECT_EQ(stored(), (SaveData{11, 11, 0, 6, 3}));

    PerformanceTracker& p = tracker();
    frames(1);
    p.RegistrarDanca();
    p.ResetarPerformance();  // the tracker's own save: the wallet must remember these zeros
    p.RegistrarSaltoMortal();
    EXPECT_EQ(stored(), (SaveData{14, 14, 0, 0, 1}));

    world.clearScene();  // the tracker goes with its scene (the menu has none)
    w.AdicionarZavAzer(1);
    EXPECT_EQ(stored(), (SaveData{15, 15, 0, 0, 1}));
    w.ResetarCarteira();
    EXPECT_EQ(stored(), (SaveData{100, 0, 0, 0, 1}));

    PerformanceTracker& again = tracker();  // the game scene is loaded again
    frames(1);
    again.dancasRealizadas = 9;
    w.AdicionarZavAzer(1);
    EXPECT_EQ(w.performanceTracker.get(), &again);
    EXPECT_EQ(stored(), (SaveData{101, 1, 0, 9, 1}));
}

TEST_F(ManagerCoinTest, AFailedSaveEndsTheOperationAfterTheValuesChanged) {
    ManagerCoin& w = wallet(10);
    log.clear();
    files::FullDisk full(0);
    files::ScopedFileLayer layer(full);
    EXPECT_THROW(w.AdicionarZavAzer(5), SaveFileError);
    EXPECT_EQ(w.carteira, 15);
    EXPECT_EQ(logTexts(), Strings{"Ganhou 5 Zav Azers!"});
    EXPECT_THROW(w.GastarZavAzer(15), SaveFileError);
    EXPECT_EQ(w.carteira, 0);
    EXPECT_FALSE(log.contains("Dados salvos com sucesso!"));
    EXPECT_FALSE(stored());
}

TEST_F(ManagerCoinTest, AFailedLoadAtCreationLeavesTheAuthoredValuesAndTheInstanceSet) {
    files::writeFileAtomically(saveFile(), "not base64 at all!");
    ManagerCoin& w = wallet(33);
    EXPECT_EQ(ManagerCoin::instancia.get(), &w);
    EXPECT_EQ(w.carteira, 33);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_FALSE(log.contains("Dados carregados com sucesso!"));
    w.AdicionarZavAzer(1);  // the next save replaces the unreadable file
    EXPECT_EQ(stored(), (SaveData{34, 1, 0, 0, 0}));
}

// A tracker that has not loaded its counts holds zeros: a wallet save in that window (a click
// that shows the tracker's object and pays at once, or a disabled tracker found at start)
// must carry the stored counts forward, not write 0/0 over them.
TEST_F(ManagerCoinTest, ATrackerThatHasNotLoadedItsCountsLeavesTheStoredOnes) {
    for (bool showLate : {true, false}) {
        SCOPED_TRACE(showLate ? "shown by the click" : "disabled component");
        ManagerCoin::instancia.reset();
        world.clearScene();
        store({100, 100, 0, 40, 20});
        nlohmann::json scene = {
            {"name", "late tracker"},
            {"objects",
             {{{"name", "ManagerCoin"}, {"components", {{{"type", "ManagerCoin"}}}}},
              {{"name", "Tracker"},
               {"active", !showLate},
               {"components", {{{"type", "PerformanceTracker"}, {"enabled", showLate}}}}},
              {{"name", "Pay"},
               {"components",
                {{{"type", "Button"},
                  {"onClick",
                   {{{"target", "Tracker"}, {"component", "SceneObject"}, {"method", "setActive"}, {"arg", true}},
                    {{"target", "ManagerCoin"}, {"component", "ManagerCoin"}, {"method", "AdicionarZavAzer"}, {"arg", 5}}}}}}}}}}};
        if (!showLate) scene["objects"][2]["components"][0]["onClick"].erase(0);
        loadSceneJson(world, scene, "late tracker");
        frames(1);
        world.findByPath("Pay")->getComponent<Button>()->click();
        EXPECT_EQ(stored(), (SaveData{105, 105, 0, 40, 20}));
        frames(1);
        if (showLate) {  // started now: its counts are the player's, and the next save takes them
            world.findByPath("Tracker")->getComponent<PerformanceTracker>()->RegistrarDanca();
            EXPECT_EQ(stored(), (SaveData{106, 106, 0, 41, 20}));
        }
    }
}
