/*
 * Tests a display that shows the wallet's balance and an earned figure worked out from the
 * tracker's counts and rates. Labels refresh both every frame and at once when the wallet
 * announces a change. If the wallet, tracker or trigger is absent, both labels keep their texts.
 */
#include <algorithm>
#include <limits>

#include "engine/ui/TextLabel.h"
#include "game/economy/CoinUI.h"
#include "game/economy/triggerScript.h"
#include "tests/game/economy/EconomyTest.h"

using namespace zav;

namespace {

class CoinUITest : public test::EconomyTest {
protected:
    // The display with its two labels; the trigger wired as the author does, if wanted.
    CoinUI& display(bool withTrigger = true) {
        balance = &world.createObject("Carteira").addComponent<TextLabel>();
        earned = &world.createObject("TotalGanho").addComponent<TextLabel>();
        // A marker text the display would not produce, so an untouched label can be recognised.
        balance->text = earned->text = "authored";
        triggerScript* t = withTrigger ? &world.createObject("Reward").addComponent<triggerScript>() : nullptr;
        return spawn<CoinUI>("CoinUI", [&](CoinUI& c) {
            c.carteiraText = balance;
            c.totalGanhoText = earned;
            c.trigger = t;
        });
    }
    TextLabel* balance = nullptr;
    TextLabel* earned = nullptr;
};

}  // namespace

TEST_F(CoinUITest, ShowsTheBalanceAndTheComputedEarnedFigure) {
    // The save is written before the wallet is created, because the wallet reads it when it
    // starts.
    store({150, 999, 0, 3, 1});
    wallet();
    PerformanceTracker& p = tracker();
    CoinUI& ui = display();
    frames(1);
    EXPECT_EQ(balance->text, "$ 150");
    EXPECT_EQ(earned->text, "$ 205");  // 200 + 1 x 3 + 2 x 1, not the wallet's 999
    // The rate for the single somersault rises from 2 to 10, so the figure becomes 200 + 1 x 3 +
    // 10 x 1 = 213 without any new event.
    p.moedasPorSalto = 10;
    frames(1);
    EXPECT_EQ(earned->text, "$ 213");
    EXPECT_EQ(ui.totalGanhoAtual, 213);
}

TEST_F(CoinUITest, TheWalletRefreshesItAtOnceAndOtherChangesShowNextFrame) {
    ManagerCoin& w = wallet(10);
    tracker();
    display();
    frames(1);
    w.AdicionarZavAzer(5);  // through the wallet's AtualizarUI, no frame needed
    EXPECT_EQ(balance->text, "$ 15");
    w.carteira = 3;  // as a purchase does it: no refresh call
    EXPECT_EQ(balance->text, "$ 15");
    frames(1);
    EXPECT_EQ(balance->text, "$ 3");
}

struct MissingPart {
    const char* name;
    bool wallet, tracker, trigger;
};
// Test names and failure messages show the case's name, not its bytes.
void PrintTo(const MissingPart& m, std::ostream* os) { *os << m.name; }

class CoinUIMissingPart : public CoinUITest, public ::testing::WithParamInterface<MissingPart> {};

TEST_P(CoinUIMissingPart, LeavesTheAuthoredTexts) {
    MissingPart c = GetParam();
    ManagerCoin* w = c.wallet ? &wallet(150) : nullptr;
    if (c.tracker) tracker();
    display(c.trigger);
    frames(2);
    // Also tries the direct refresh made by the wallet, so both ways of updating must respect the
    // absent part.
    if (w) w->AdicionarZavAzer(1);
    frames(1);
    EXPECT_EQ(balance->text, "authored");
    EXPECT_EQ(earned->text, "authored");
    auto errors = std::count_if(log.lines().begin(), log.lines().end(), [](const LogLine& l) { return l.level == LogLevel::Error; });
    // Three frames have run, so a missing wallet is reported once and not per frame.
    EXPECT_EQ(errors, c.wallet ? 0 : 1);
    if (!c.wallet) {
        EXPECT_TRUE(log.contains("ManagerCoin não encontrado! Certifique-se de que ele está na cena correta."));
    }
}

INSTANTIATE_TEST_SUITE_P(CoinUI, CoinUIMissingPart,
                         ::testing::Values(MissingPart{"NoWallet", false, true, true}, MissingPart{"NoTracker", true, false, true},
                                           MissingPart{"NoTrigger", true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoinUITest, TheEarnedFigureIsComputedWideAndHeldToTheInt32Range) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    wallet();
    PerformanceTracker& p = tracker();
    CoinUI& ui = display();
    frames(1);
    // The product is about 4.6e18, which fits in 64 bits. In 32 bits it would wrap round to 1 and
    // show a small, believable figure instead of the maximum.
    p.moedasPorDanca = kMax;
    p.dancasRealizadas = kMax;
    frames(1);
    EXPECT_EQ(ui.totalGanhoAtual, kMax);
    p.moedasPorDanca = -kMax;
    frames(1);
    EXPECT_EQ(ui.totalGanhoAtual, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(earned->text, "$ -2147483648");
}
