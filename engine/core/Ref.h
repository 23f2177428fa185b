#pragma once
// Handles for references that can outlive their target. A handle reads empty
// from the moment its target is destroyed, so game code never holds a
// dangling pointer. Dereferencing an empty handle throws MissingReference,
// which the frame loop logs like any other error in a component callback.
#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace zav {

class MissingReference : public std::runtime_error {
public:
    explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

// The shared "still alive" flag of a target, counted by the handles that see it. The count is
// atomic, so a handle may be copied, moved or dropped on any thread (an action posted to the
// main-thread task queue carries one); the flag itself, and what it guards, are read on the
// main thread only.
struct LifeFlag {
    std::atomic<uint32_t> refs{1};
    bool alive = true;
    static LifeFlag* retain(LifeFlag* f) {
        if (f) f->refs.fetch_add(1, std::memory_order_relaxed);
        return f;
    }
    static void release(LifeFlag* f) {
        if (f && f->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete f;
    }
};

// Base of everything a handle can point at: owns the shared "still alive" flag.
class Lifetime {
public:
    Lifetime() : alive_(new LifeFlag) {}
    // A copy is a new thing with a life of its own.
    Lifetime(const Lifetime&) : alive_(new LifeFlag) {}
    Lifetime& operator=(const Lifetime&) { return *this; }
    ~Lifetime() {
        alive_->alive = false;
        LifeFlag::release(alive_);
    }

    bool isAlive() const { return alive_->alive; }
    LifeFlag* lifeFlag() const { return alive_; }

protected:
    void markDead() { alive_->alive = false; }

private:
    LifeFlag* alive_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target), alive_(target ? LifeFlag::retain(target->lifeFlag()) : nullptr) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(other.get()) {}
    Ref(const Ref& o) : ptr_(o.ptr_), alive_(LifeFlag::retain(o.alive_)) {}
    Ref(Ref&& o) noexcept : ptr_(o.ptr_), alive_(o.alive_) {
        o.ptr_ = nullptr;
        o.alive_ = nullptr;
    }
    Ref& operator=(const Ref& o) {
        if (this != &o) {
            LifeFlag* f = LifeFlag::retain(o.alive_);
            LifeFlag::release(alive_);
            alive_ = f;
            ptr_ = o.ptr_;
        }
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) {
            LifeFlag::release(alive_);
            ptr_ = o.ptr_;
            alive_ = o.alive_;
            o.ptr_ = nullptr;
            o.alive_ = nullptr;
        }
        return *this;
    }
    ~Ref() { LifeFlag::release(alive_); }

    T* get() const { return alive_ && alive_->alive ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return &deref(); }
    T& operator*() const { return deref(); }
    // True when it was set to something (alive or not).
    bool wasSet() const { return ptr_ != nullptr; }
    void reset() {
        LifeFlag::release(alive_);
        ptr_ = nullptr;
        alive_ = nullptr;
    }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    T& deref() const {
        T* p = get();
        if (!p) throw MissingReference("a reference is empty or its target was destroyed");
        return *p;
    }
    T* ptr_ = nullptr;
    LifeFlag* alive_ = nullptr;
};

}  // namespace zav
