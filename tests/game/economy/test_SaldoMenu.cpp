/*
 * Checks that the menu label shows the wallet's balance right after a dollar sign, follows it from
 * frame to frame, and keeps its own text while there is no wallet.
 */
#include "engine/ui/TextLabel.h"
#include "game/economy/SaldoMenu.h"
#include "tests/game/economy/EconomyTest.h"

using namespace zav;

namespace {
using SaldoMenuTest = test::EconomyTest;

TextLabel& menuLabel(World& world) {
    SceneObject& o = world.createObject("Saldo");
    TextLabel& label = o.addComponent<TextLabel>();
    label.text = "authored";
    o.addComponent<SaldoMenu>();
    return label;
}
}  // namespace

TEST_F(SaldoMenuTest, ShowsTheBalanceWithoutASpaceAndFollowsItEveryFrame) {
    ManagerCoin& w = wallet(150);
    TextLabel& label = menuLabel(world);
    frames(1);
    EXPECT_EQ(label.text, "$150");
    // Set directly, with no wallet method called, so the label has to read the balance afresh.
    w.carteira = -7;
    frames(1);
    EXPECT_EQ(label.text, "$-7");
}

TEST_F(SaldoMenuTest, WithoutAWalletTheLabelKeepsItsText) {
    TextLabel& label = menuLabel(world);
    frames(2);
    EXPECT_EQ(label.text, "authored");
}
