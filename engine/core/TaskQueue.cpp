#include "engine/core/TaskQueue.h"

#include "engine/core/World.h"

namespace zav {

TaskQueue::TaskQueue() {
    posted_.reserve(64);
    running_.reserve(64);
}

void TaskQueue::post(Action action) {
    if (!action) return;
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(action));
}

size_t TaskQueue::drain() {
    if (draining_) return 0;  // an action that drains: its own batch is still running
    {
        // The two lists trade places, so each keeps its capacity: a steady frame allocates nothing.
        std::lock_guard lock(mutex_);
        if (posted_.empty()) return 0;
        posted_.swap(running_);
    }
    draining_ = true;
    size_t ran = running_.size();
    for (Action& action : running_) World::guarded(nullptr, "main-thread task", action);
    running_.clear();  // captures are released here, on the main thread
    draining_ = false;
    return ran;
}

size_t TaskQueue::pending() const {
    std::lock_guard lock(mutex_);
    return posted_.size();
}

void TaskQueue::clear() {
    std::vector<Action> dropped;  // destroyed outside the lock: a capture's destructor may post
    {
        std::lock_guard lock(mutex_);
        dropped.swap(posted_);
    }
}

}  // namespace zav
