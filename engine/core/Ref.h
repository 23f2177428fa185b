#pragma once
// Handles for references that can outlive their target. A handle reads empty
// from the moment its target is destroyed, so game code never holds a
// dangling pointer. Dereferencing an empty handle throws MissingReference,
// which the frame loop logs like any other error in a component callback.
#include <memory>
#include <stdexcept>
#include <string>

namespace zav {

class MissingReference : public std::runtime_error {
public:
    explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

// Base of everything a handle can point at: owns the shared "still alive" flag.
class Lifetime {
public:
    Lifetime() : alive_(std::make_shared<bool>(true)) {}
    // A copy is a new thing with a life of its own.
    Lifetime(const Lifetime&) : alive_(std::make_shared<bool>(true)) {}
    Lifetime& operator=(const Lifetime&) { return *this; }
    ~Lifetime() { *alive_ = false; }

    bool isAlive() const { return *alive_; }
    const std::shared_ptr<bool>& lifeFlag() const { return alive_; }

protected:
    void markDead() { *alive_ = false; }

private:
    std::shared_ptr<bool> alive_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target), alive_(target ? target->lifeFlag() : nullptr) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return alive_ && *alive_ ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return &deref(); }
    T& operator*() const { return deref(); }
    // True when it was set to something (alive or not).
    bool wasSet() const { return ptr_ != nullptr; }
    void reset() {
        ptr_ = nullptr;
        alive_.reset();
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
    std::shared_ptr<bool> alive_;
};

}  // namespace zav
