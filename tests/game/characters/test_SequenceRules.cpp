// The rules the character components rely on: a delayed sequence ends for good when its
// object or a parent is deactivated, while a timed call still runs on an inactive object.
#include <gtest/gtest.h>

#include "engine/core/Registry.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

struct Stepper : Component {
    int steps = 0, pings = 0;
    Sequence Run() {
        for (;;) {
            ++steps;
            co_await waitSeconds(0.5f);
        }
    }
    void Ping() { ++pings; }
};
ZAV_COMPONENT(Stepper) { t.op("Ping", &Stepper::Ping); }

class SequenceRulesTest : public test::TestWorld {};

TEST_F(SequenceRulesTest, DeactivatingAParentEndsASequenceButNotATimedCall) {
    auto& parent = world.createObject("Pai");
    auto& child = world.createObject("Filho", &parent);
    auto& s = child.addComponent<Stepper>();
    s.startSequence(s.Run());
    s.callLater("Ping", 1.0f);
    frames(40);
    EXPECT_EQ(s.steps, 2);
    parent.setActive(false);
    runFor(2);
    EXPECT_EQ(s.pings, 1);  // ran while its object was inactive
    parent.setActive(true);
    runFor(4);
    EXPECT_EQ(s.steps, 2);  // not resumed by coming back
    EXPECT_EQ(world.sequenceCount(), 0u);
}

TEST_F(SequenceRulesTest, DisablingOnlyTheComponentLeavesItsSequenceRunning) {
    auto& s = world.createObject("O").addComponent<Stepper>();
    s.startSequence(s.Run());
    s.setEnabled(false);
    runFor(1.2f);
    EXPECT_EQ(s.steps, 3);
}

}  // namespace
