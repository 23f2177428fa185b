/*
 * Checks how a dance or a somersault becomes a raised count, a payment into the wallet and a save.
 * Most tests put a wallet and a tracker in one world, step one frame so that the tracker has
 * loaded its counts, then call its methods directly. Wallet and tracker write the same file, so
 * balance and counts are compared there as one record.
 */
#include <limits>

#include "tests/game/economy/EconomyTest.h"

using namespace zav;
using Strings = std::vector<std::string>;

namespace {
using PerformanceTrackerTest = test::EconomyTest;
}

TEST_F(PerformanceTrackerTest, DancesAndSomersaultsPayTheirRatesAndSaveTwice) {
    struct Case {
        const char* what;
        void (PerformanceTracker::*op)();
        std::int32_t coins;
        SaveData file;
    };
    for (Case c : {Case{"dance", &PerformanceTracker::RegistrarDanca, 1, {11, 1, 0, 1, 0}},
                   Case{"somersault", &PerformanceTracker::RegistrarSaltoMortal, 2, {12, 2, 0, 0, 1}}}) {
        SCOPED_TRACE(c.what);
        // Without this reset and the removal of the file, the somersault case would load the 11
        // coins stored by the dance case instead of starting from the authored 10.
        ManagerCoin::instancia.reset();
        std::filesystem::remove(saveFile());
        ManagerCoin& w = wallet(10);
        PerformanceTracker& p = tracker();
        frames(1);
        log.clear();
        (p.*c.op)();
        EXPECT_EQ(w.carteira, 10 + c.coins);
        EXPECT_EQ(w.totalGanho, c.coins);
        // The payment comes first and saves through the wallet, which gives the first three
        // messages; the fourth comes from the tracker's own save.
        EXPECT_EQ(logTexts(), (Strings{"Ganhou " + std::to_string(c.coins) + " Zav Azers!", "Jogo salvo com sucesso!",
                                       "Dados salvos com sucesso!", "Jogo salvo com sucesso!"}));
        EXPECT_EQ(stored(), c.file);
        world.destroy(p.object());
    }
}

TEST_F(PerformanceTrackerTest, WithoutAWalletTheCountRisesButNothingIsPaidOrSaved) {
    PerformanceTracker& p = tracker();
    frames(1);
    log.clear();
    p.RegistrarDanca();
    p.RegistrarSaltoMortal();
    EXPECT_EQ(p.dancasRealizadas, 1);
    EXPECT_EQ(p.saltosMortaisRealizados, 1);
    p.ResetarPerformance();
    EXPECT_EQ(p.dancasRealizadas, 0);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(stored());
}

TEST_F(PerformanceTrackerTest, ResetZeroesTheCountsInMemoryAndFileAndLeavesTheBalance) {
    store({40, 60, 20, 5, 7});
    ManagerCoin& w = wallet();
    PerformanceTracker& p = tracker();
    frames(1);
    EXPECT_EQ(p.dancasRealizadas, 5);
    log.clear();
    p.ResetarPerformance();
    EXPECT_EQ(logTexts(), Strings{"Jogo salvo com sucesso!"});
    EXPECT_EQ(p.saltosMortaisRealizados, 0);
    EXPECT_EQ(w.carteira, 40);
    EXPECT_EQ(stored(), (SaveData{40, 60, 20, 0, 0}));
}

TEST_F(PerformanceTrackerTest, CountsSurviveARestart) {
    wallet();
    PerformanceTracker& p = tracker();
    frames(1);
    p.RegistrarDanca();
    p.RegistrarSaltoMortal();
    p.RegistrarSaltoMortal();

    // No wallet is created in the new world: the tracker takes its counts from the save file
    // during its first step.
    worldPtr = std::make_unique<World>();  // the game starts again
    World& again = *worldPtr;
    SceneObject& o = again.createObject("PerformanceTracker");
    auto& q = o.addComponent<PerformanceTracker>();
    again.step(1.0f / 60);
    EXPECT_EQ(q.dancasRealizadas, 1);
    EXPECT_EQ(q.saltosMortaisRealizados, 2);
}

TEST_F(PerformanceTrackerTest, TheCountStopsAtTheInt32Limit) {
    wallet();
    PerformanceTracker& p = tracker();
    frames(1);
    p.dancasRealizadas = std::numeric_limits<std::int32_t>::max();
    p.RegistrarDanca();
    EXPECT_EQ(p.dancasRealizadas, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(stored()->dancasRealizadas, std::numeric_limits<std::int32_t>::max());
}

TEST_F(PerformanceTrackerTest, AFailedSaveKeepsTheRaisedCountAndSkipsTheTrackersSave) {
    ManagerCoin& w = wallet();
    PerformanceTracker& p = tracker();
    frames(1);
    files::FullDisk full(0);
    files::ScopedFileLayer layer(full);
    log.clear();
    // The exception comes out of the wallet's payment, so the tracker's own save is not reached.
    // The count and the 2 coins were already changed in memory and are not rolled back.
    EXPECT_THROW(p.RegistrarSaltoMortal(), SaveFileError);
    EXPECT_EQ(p.saltosMortaisRealizados, 1);
    EXPECT_EQ(w.carteira, 2);
    EXPECT_EQ(logTexts(), Strings{"Ganhou 2 Zav Azers!"});
}
