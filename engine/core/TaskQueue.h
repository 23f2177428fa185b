#pragma once
// The main-thread task queue: any thread posts an action, the frame loop runs every action
// posted before the drain began, in posting order, once a frame before the component updates
// (see World.h). An action posted while the queue drains runs in the next frame's drain. The
// queue lives in the World: it drains while the game is paused (time scale 0) and keeps its
// actions across scene loads.
//
// Threads: post() may be called from any thread; drain() only from the main thread, which is
// also where every action runs and is destroyed. One lock guards the list of posted actions
// and is held only to append to it or to swap it out, never while an action runs, so an action
// may post again. The queue must outlive every thread that posts to it.
//
// An action built on another thread may carry handles (Ref) into the main thread: handles can
// be copied, moved and dropped on any thread, but read (get, ->) only on the main thread, so
// check them inside the action:
//
//   world.tasks().post([self = Ref<Banner>(this), text] {
//       if (Banner* b = self.get()) b->OnLoaded(text);
//   });
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace zav {

class TaskQueue {
public:
    using Action = std::function<void()>;

    TaskQueue();
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    // Any thread. An empty action is ignored.
    void post(Action action);
    // Main thread: runs what was posted before this call, in order. What an action throws is
    // logged as "TEXT [main-thread task]" and the next one runs. Returns how many ran.
    size_t drain();
    // Actions waiting for the next drain (any thread; a snapshot).
    size_t pending() const;
    // Drops every waiting action without running it (main thread).
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<Action> posted_;   // guarded by mutex_
    std::vector<Action> running_;  // main thread only: the batch being drained
    bool draining_ = false;        // main thread only
};

}  // namespace zav
