/*
 * A wait writes its terms into the promise of the suspended coroutine, and resumeSequences reads
 * them once a frame to decide whether to go on. Both lists may grow while the code they started is
 * running, so entries are reached by index or copied out before a call. An ended sequence is first
 * only marked cancelled; the sweep at the end of resumeSequences destroys it. A timed call holds a
 * Ref to its component and is dropped when due if that component is gone.
 */
#include "engine/core/World.h"

// The world's delayed sequences and timed calls: what a component asks to run later. The frame
// loop (World.cpp) resumes the sequences, then runs the due timed calls, after the updates.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace zav {

// --- waits ---------------------------------------------------------------------------------

void NextFrame::await_suspend(Sequence::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = WaitKind::Frame;
    // resumeSequences skips a sequence whose frame is not below the current one, so a wait begun
    // in frame 10 ends in frame 11 at the earliest.
    p.frame = p.world->time().frameCount;
}

void WaitSeconds::await_suspend(Sequence::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = WaitKind::Seconds;
    // At game time 10.0 a wait of 2 seconds is due at 12.0. A wait of 0 seconds is due at once but
    // still passes to the next frame through p.frame.
    p.until = p.world->time().time + seconds;
    p.frame = p.world->time().frameCount;
}

void WaitRealSeconds::await_suspend(Sequence::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = WaitKind::RealSeconds;
    p.until = p.world->time().unscaledTime + seconds;
    p.frame = p.world->time().frameCount;
}

void WaitUntil::await_suspend(Sequence::Handle h) {
    auto& p = h.promise();
    p.wait = WaitKind::Until;
    // await_ready has already asked the condition once, so a sequence suspends here only after a
    // false answer.
    p.condition = std::move(condition);
    p.frame = p.world->time().frameCount;
}

// --- delayed sequences ---------------------------------------------------------------------

void World::startSequence(SceneObject& owner, Sequence sequence) {
    // From here the world owns the coroutine and must destroy it, as the refusal below does.
    Sequence::Handle h = sequence.release();
    if (!h) return;
    if (!owner.activeInHierarchy_ || owner.destroyed_) {
        h.destroy();
        log::error("a delayed sequence cannot start on the inactive object " + owner.name);
        return;
    }
    // Must be set before the first resume, because await_suspend reads the clock through it.
    h.promise().world = this;
    sequences_.push_back({h, &owner});
    size_t index = sequences_.size() - 1;
    sequences_[index].running = true;
    h.resume();
    SequenceEntry& e = sequences_[index];  // the vector may have grown meanwhile
    e.running = false;
    if (std::exception_ptr error = h.promise().error) {
        guarded(&owner, "delayed sequence", [&] { std::rethrow_exception(error); });
        e.cancelled = true;
    } else if (h.done()) {
        e.cancelled = true;
    }
}

// Only marks the entries, since the caller may be one of these very sequences destroying its own
// object.
void World::stopSequencesOf(SceneObject& o) {
    for (auto& e : sequences_)
        if (e.owner == &o) e.cancelled = true;
}

size_t World::sequenceCount() const {
    size_t n = 0;
    for (auto& e : sequences_) n += e.cancelled ? 0 : 1;
    return n;
}

void World::resumeSequences() {
    // The count is fixed first: a sequence started by one resumed here has already run to its
    // first wait and is not visited again this frame.
    size_t n = sequences_.size();
    for (size_t i = 0; i < n; ++i) {
        if (sequences_[i].cancelled || sequences_[i].running) continue;
        Sequence::Handle h = sequences_[i].handle;
        // The promise lives in the coroutine frame, so p stays valid when sequences_ grows during
        // the resume; a reference to the entry would not.
        auto& p = h.promise();
        if (p.frame >= time_.frameCount) continue;
        bool ready = false;
        switch (p.wait) {
            case WaitKind::None:
            case WaitKind::Frame: ready = true; break;
            case WaitKind::Seconds: ready = time_.time + Time::kEpsilon >= p.until; break;
            case WaitKind::RealSeconds: ready = time_.unscaledTime + Time::kEpsilon >= p.until; break;
            case WaitKind::Until:
                // A condition that throws ends its sequence.
                if (!guarded(sequences_[i].owner, "delayed sequence", [&] { ready = p.condition(); })) {
                    sequences_[i].cancelled = true;
                    continue;
                }
                break;
        }
        if (!ready) continue;
        // Cleared before the resume, because the next co_await writes its own wait and condition
        // into the same promise.
        p.wait = WaitKind::None;
        p.condition = nullptr;
        SceneObject* owner = sequences_[i].owner;
        sequences_[i].running = true;
        h.resume();
        sequences_[i].running = false;
        if (std::exception_ptr error = p.error) {
            guarded(owner, "delayed sequence", [&] { std::rethrow_exception(error); });
            sequences_[i].cancelled = true;
        } else if (h.done()) {
            sequences_[i].cancelled = true;
        }
    }
    // Drop the ended ones (no allocation: erase in place).
    bool anyEnded = false;
    for (auto& e : sequences_)
        if (e.cancelled && !e.running) {
            e.handle.destroy();
            e.handle = {};
            anyEnded = true;
        }
    if (anyEnded)
        sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(), [](const SequenceEntry& e) { return !e.handle; }),
                         sequences_.end());
}

// --- timed calls ---------------------------------------------------------------------------

void World::callLater(Component& c, std::string_view operation, float seconds) {
    const TypeInfo* t = c.typeInfo();
    const OperationInfo* op = t ? t->op(operation) : nullptr;
    if (!op) {
        log::error("no operation " + std::string(operation) + " on " + std::string(c.typeName()) + " for a timed call");
        return;
    }
    timedCalls_.push_back({Ref<Component>(&c), op, time_.time + seconds, timedCallOrder_++});
}

void World::cancelCalls(Component& c, std::string_view operation) {
    timedCalls_.erase(std::remove_if(timedCalls_.begin(), timedCalls_.end(),
                                     [&](const TimedCall& t) {
                                         return t.target.get() == &c && (operation.empty() || t.op->name == operation);
                                     }),
                      timedCalls_.end());
}

bool World::isCallPending(const Component& c, std::string_view operation) const {
    for (auto& t : timedCalls_)
        if (t.target.get() == &c && t.op->name == operation) return true;
    return false;
}

void World::runTimedCalls() {
    if (timedCalls_.empty()) return;
    // Due calls run in order of their due time, then of their scheduling.
    uint64_t limit = timedCallOrder_;
    // A call scheduled by a call running here gets an order of at least limit and waits for a
    // later frame, so one that reschedules itself with no delay cannot loop forever.
    for (;;) {
        TimedCall* next = nullptr;
        for (auto& t : timedCalls_)
            if (t.order < limit && t.due <= time_.time + Time::kEpsilon && (!next || t.due < next->due || (t.due == next->due && t.order < next->order)))
                next = &t;
        if (!next) break;
        Ref<Component> target = next->target;
        const OperationInfo* op = next->op;
        uint64_t order = next->order;
        // Erased before it runs, so the operation can schedule itself again. The order number is
        // unique and finds the entry.
        timedCalls_.erase(std::find_if(timedCalls_.begin(), timedCalls_.end(), [&](const TimedCall& t) { return t.order == order; }));
        if (Component* c = target.get()) {
            struct NoPaths : LoadContext {
                SceneObject* resolve(std::string_view) override { return nullptr; }
            } ctx;
            guarded(*c, [&] { op->call(*c, Json(), ctx); });
        }
    }
}

}  // namespace zav
