/*
 * Checks that logging works from several threads at once and from inside a sink. A LogCapture
 * collects what reaches the sinks, and it is read only after the worker threads have been joined,
 * so the list is complete.
 */
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/Log.h"

using namespace zav;

TEST(LogThreads, LinesFromManyThreadsEachReachTheSinksWhole) {
    constexpr int kThreads = 4, kEach = 500;
    LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) log::info("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    for (int i = 0; i < kEach; ++i) log::warning("main line " + std::to_string(i));
    for (auto& th : threads) th.join();
    std::vector<std::string> texts = capture.texts();
    ASSERT_EQ(texts.size(), static_cast<size_t>((kThreads + 1) * kEach));
    // Each thread's lines keep their order.
    std::vector<int> next(kThreads, 0);
    // Threads may interleave freely, so only the order within each thread is checked. Lines from
    // the main thread do not match the pattern and are passed over.
    for (const std::string& text : texts) {
        int t = 0, i = 0;
        if (std::sscanf(text.c_str(), "thread %d line %d", &t, &i) != 2) continue;
        EXPECT_EQ(i, next[t]) << text;
        next[t] = i + 1;
    }
}

TEST(LogThreads, ASinkThatLogsOrRemovesItselfGoesOnWithoutWaitingForItself) {
    LogCapture capture;
    // Captured by reference because the id is known only once addSink has returned, yet the sink
    // needs it to remove itself.
    int echoId = 0;
    echoId = Log::addSink([&](LogLevel level, std::string_view text) {
        // Also stops the recursion: the echo is an info line, so when it comes back to this sink
        // it goes no further.
        if (level != LogLevel::Error) return;
        log::info("echo: " + std::string(text));  // written at once, to every sink
        Log::removeSink(echoId);                  // the echo ends after this line
    });
    std::thread worker([] { log::error("from a worker"); });
    worker.join();
    log::error("again");
    EXPECT_EQ(capture.texts(), (std::vector<std::string>{"from a worker", "echo: from a worker", "again"}));
}
