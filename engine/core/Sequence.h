#pragma once
// Delayed sequences: C++20 coroutines started by a component. A sequence runs
// at once up to its first wait and then resumes in the frame loop after the
// per-frame updates. Only deactivating or destroying its object ends it.
//
//   Sequence MyPart::Blink() {
//       co_await waitSeconds(2.0f);   // game time: halts while the time scale is 0
//       lamp->setActive(false);
//       co_await nextFrame();
//   }
//   ... startSequence(Blink());
#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>

namespace zav {

class World;
class SceneObject;

enum class WaitKind { None, Frame, Seconds, RealSeconds, Until };

class Sequence {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;                 // game or real time to resume at
        long long frame = 0;              // frame of the suspension: resume in a later frame only
        std::function<bool()> condition;  // for Until
        std::exception_ptr error;
        World* world = nullptr;

        // Sequence frames come from the engine's pools, so a sequence started every few
        // seconds (a gear shift) costs no heap allocation once the pool has warmed up.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;

        Sequence get_return_object() { return Sequence{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = o.handle_;
            o.handle_ = {};
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() {
        if (handle_) handle_.destroy();
    }
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    Handle handle_;
};

// --- what a sequence can wait for ---------------------------------------------------------

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
inline NextFrame nextFrame() { return {}; }

// Waits `seconds` of game time (scaled); resumes on the first frame whose game time reaches it.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
inline WaitSeconds waitSeconds(float seconds) { return {seconds}; }

// Waits `seconds` of unscaled time (runs on while paused).
struct WaitRealSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
inline WaitRealSeconds waitRealSeconds(float seconds) { return {seconds}; }

// Waits until the condition holds (checked once a frame, after the updates).
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Sequence::Handle h);
    void await_resume() const noexcept {}
};
inline WaitUntil waitUntil(std::function<bool()> condition) { return {std::move(condition)}; }

// Anything with `bool isDone() const` (an asynchronous operation) can be awaited through this.
template <class Op>
WaitUntil waitFor(const Op& op) {
    return {[&op] { return op.isDone(); }};
}

}  // namespace zav
