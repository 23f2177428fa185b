/*
 * Checks when and where actions given to the world's task queue run. Actions go in through post(),
 * also from other threads, and come out on the main thread when frames() runs a frame, before the
 * component updates. They keep their posting order, and neither a time scale of zero nor a scene
 * load holds them back or drops them.
 */
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/TaskQueue.h"
#include "support/TestWorld.h"

using namespace zav;
using Strings = std::vector<std::string>;

namespace {

// Notes its updates, so that a test sees where in the frame the queue drains.
struct UpdateNoter : Component {
    Strings* out = nullptr;
    void onUpdate() override {
        if (out) out->push_back("update " + std::to_string(world().time().frameCount));
    }
};

using TaskQueueTest = test::TestWorld;
using TaskQueueThreads = test::TestWorld;  // run again under ThreadSanitizer

}  // namespace

TEST_F(TaskQueueTest, DrainsOnceAFrameBeforeTheUpdatesInPostingOrder) {
    Strings seen;
    world.createObject("U").addComponent<UpdateNoter>().out = &seen;
    TaskQueue& tasks = world.tasks();
    tasks.post([&] {
        seen.push_back("first");
        tasks.post([&] { seen.push_back("posted while draining"); });  // waits for the next frame
    });
    tasks.post([&] { throw std::runtime_error("broken action"); });
    tasks.post([&] { seen.push_back("second"); });
    // Frame 1 drains the three actions posted above, then updates; the action posted during that
    // drain runs in frame 2, again ahead of the update.
    frames(2);
    EXPECT_EQ(seen, (Strings{"first", "second", "update 1", "posted while draining", "update 2"}));
    // The exception is logged and the drain goes on, which is why "second" still runs.
    EXPECT_EQ(logTexts(), (Strings{"broken action [main-thread task]"}));
    EXPECT_EQ(tasks.pending(), 0u);
}

TEST_F(TaskQueueTest, DrainsWhilePausedAndKeepsItsActionsAcrossSceneLoads) {
    int ran = 0;
    world.createObject("Scene object");
    world.time().timeScale = 0;
    world.tasks().post([&] { ++ran; });
    world.clearScene();
    world.tasks().post([&] { ++ran; });
    frames(1);
    EXPECT_EQ(ran, 2);
}

TEST_F(TaskQueueThreads, ActionsPostedFromOtherThreadsAllRunOnTheMainThreadInEachThreadsOrder) {
    constexpr int kThreads = 4, kEach = 2000;
    UpdateNoter& target = world.createObject("Target").addComponent<UpdateNoter>();
    Ref<UpdateNoter> handle(&target);
    const std::thread::id mainThread = std::this_thread::get_id();
    // Plain ints are enough here, since only drained actions touch them until the posters are
    // joined. If order holds, next[t] counts 0, 1, 2 up to 2000.
    std::vector<int> next(kThreads, 0);
    int outOfOrder = 0, offMain = 0, targetSeen = 0;
    std::atomic<int> finished{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                world.tasks().post([&, t, i, self = handle] {  // the handle is copied on this thread
                    if (std::this_thread::get_id() != mainThread) ++offMain;
                    if (next[t] != i) ++outOfOrder;
                    next[t] = i + 1;
                    if (self.get() == &target) ++targetSeen;
                });
            ++finished;
        });
    while (finished < kThreads) frames(1);  // draining while the others post
    for (auto& p : posters) p.join();
    // Actions posted after the loop's last drain are still queued, so one more frame is needed
    // after the joins.
    frames(1);
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_EQ(offMain, 0);
    EXPECT_EQ(targetSeen, kThreads * kEach);
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kEach);
}
