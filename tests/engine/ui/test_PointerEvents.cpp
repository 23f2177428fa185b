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

// A press holds its element until its release, and the release goes there wherever the
// pointer lifts; hiding, disabling or destroying a held element releases it at once.
TEST_F(PointerEventsTest, TheReleaseGoesToThePressedElementAndHidingReleasesIt) {
    std::vector<std::string> seen;
    auto element = [&](const char* name) -> PointerEvents& {
        auto& p = world.createObject(name).addComponent<PointerEvents>();
        p.onPointerDown.addListener([&seen, name] { seen.push_back(std::string(name) + " down"); });
        p.onPointerUp.addListener([&seen, name] { seen.push_back(std::string(name) + " up"); });
        return p;
    };
    PointerEvents& gas = element("Gas");
    PointerEvents& left = element("Left");
    PointerEvents& other = element("Other");
    using Seen = std::vector<std::string>;

    gas.pointerDown();
    other.pointerUp();  // slid off the throttle and lifted over another element
    EXPECT_EQ(seen, (Seen{"Gas down", "Gas up"}));
    EXPECT_FALSE(gas.held());

    seen.clear();  // two fingers: the last press is the one that slid off
    gas.pointerDown();
    left.pointerDown();
    other.pointerUp();
    other.pointerUp();
    EXPECT_EQ(seen, (Seen{"Gas down", "Left down", "Left up", "Gas up"}));

    struct Case {
        const char* how;
        std::function<void()> hide, show;
    };
    const Case cases[] = {
        {"object hidden", [&] { gas.object().setActive(false); }, [&] { gas.object().setActive(true); }},
        {"parent hidden", [&] { gas.object().transform().setParent(&left.object().transform()); left.object().setActive(false); },
         [&] { left.object().setActive(true); gas.object().transform().setParent(nullptr); }},
        {"disabled", [&] { gas.setEnabled(false); }, [&] { gas.setEnabled(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        seen.clear();
        gas.pointerDown();
        c.hide();
        EXPECT_EQ(seen, (Seen{"Gas down", "Gas up"}));
        EXPECT_FALSE(gas.held());
        c.show();
        other.pointerUp();  // the finger lifts later: nothing is held any more
        EXPECT_EQ(seen, (Seen{"Gas down", "Gas up", "Other up"}));
    }

    seen.clear();
    gas.pointerDown();
    world.destroy(gas.object());
    EXPECT_EQ(seen, (Seen{"Gas down", "Gas up"}));
    frames(1);
    other.pointerUp();
    EXPECT_EQ(seen, (Seen{"Gas down", "Gas up", "Other up"}));
}
