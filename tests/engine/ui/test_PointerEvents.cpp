#include "engine/ui/PointerEvents.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {
using PointerEventsTest = test::TestWorld;
}

TEST_F(PointerEventsTest, DownAndUpRaiseTheirOwnEventsWhileActive) {
    auto& p = world.createObject("Pedal").addComponent<PointerEvents>();
    std::vector<std::string> seen;
    p.onPointerDown.addListener([&] { seen.push_back("down"); });
    p.onPointerUp.addListener([&] { seen.push_back("up"); });
    p.pointerDown();
    p.pointerUp();
    p.pointerUp();  // a release is not paired with a press
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "up", "up"}));

    seen.clear();
    p.object().setActive(false);
    p.pointerDown();
    p.object().setActive(true);
    p.setEnabled(false);
    p.pointerUp();
    EXPECT_TRUE(seen.empty());
}
