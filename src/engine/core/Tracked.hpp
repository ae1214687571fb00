// Lifetime tokens: a Weak<T> held across frames by something that does not own T (a tween's
// target, a routine's owner, a pending network callback's screen) reads as null once T is gone.
#pragma once

#include <memory>

namespace ludo::engine {

class Tracked {
public:
    Tracked() : life_(std::make_shared<char>(0)) {}
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    virtual ~Tracked() = default;

    std::weak_ptr<void> lifeToken() const { return life_; }

private:
    std::shared_ptr<char> life_;
};

template <class T> class Weak {
public:
    Weak() = default;
    Weak(T* p) : ptr_(p) { // NOLINT: implicit by design, like a raw pointer
        if (p) token_ = p->lifeToken();
    }
    Weak(T& p) : Weak(&p) {}

    T* get() const { return token_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool expired() const { return get() == nullptr; }
    /// The address it was made from, valid or not; only for identity comparisons.
    const void* address() const { return ptr_; }
    void reset() {
        ptr_ = nullptr;
        token_.reset();
    }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<void> token_;
};

} // namespace ludo::engine
