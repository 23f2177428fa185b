/*
 * Checks what a SceneEvent does when its listeners change the listener list from inside raise():
 * additions wait for the next raise, and listeners removed before their turn are not called.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneEvent.h"

using namespace zav;

TEST(SceneEventTest, ListenersChangedWhileRaisedTakeEffectAfterTheRaise) {
    SceneEvent e;
    std::vector<std::string> seen;
    int self = 0;
    // The listener captures self by reference, because its id is known only once addListener
    // returns.
    self = e.addListener([&] {
        seen.push_back("first");
        e.removeListener(self);                            // removes itself while it runs
        e.addListener([&] { seen.push_back("added"); });  // runs from the next raise on
    });
    int second = e.addListener([&] { seen.push_back("second"); });
    e.raise();
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
    // The two left are "second" and the listener added during the raise.
    EXPECT_EQ(e.listenerCount(), 2u);
    seen.clear();
    e.removeListener(second);
    e.raise();
    EXPECT_EQ(seen, (std::vector<std::string>{"added"}));
}

TEST(SceneEventTest, RemovingAllListenersWhileRaisedStopsTheRest) {
    SceneEvent e;
    int calls = 0;
    e.addListener([&] {
        ++calls;
        e.removeAllListeners();
    });
    e.addListener([&] { ++calls; });
    e.raise();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(e.empty());
    e.raise();
    EXPECT_EQ(calls, 1);
}
