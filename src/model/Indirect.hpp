// A value-semantic, possibly empty holder on the heap, for records that nest their own type
// (a `User` that carries the `User` who referred it). Copies are deep, so records stay plain values.
#pragma once

#include <memory>
#include <utility>

namespace Ludo::model {

template <class T> class Indirect {
public:
    Indirect() = default;
    Indirect(const T& value) : ptr_(std::make_unique<T>(value)) {}
    Indirect(T&& value) : ptr_(std::make_unique<T>(std::move(value))) {}
    Indirect(const Indirect& other) : ptr_(other.ptr_ ? std::make_unique<T>(*other.ptr_) : nullptr) {}
    Indirect(Indirect&&) noexcept = default;
    Indirect& operator=(const Indirect& other) {
        if (this != &other) ptr_ = other.ptr_ ? std::make_unique<T>(*other.ptr_) : nullptr;
        return *this;
    }
    Indirect& operator=(Indirect&&) noexcept = default;
    ~Indirect() = default;

    bool has_value() const { return ptr_ != nullptr; }
    explicit operator bool() const { return has_value(); }

    /// Replaces the held value (if any) with a default one and returns it.
    T& emplace() {
        ptr_ = std::make_unique<T>();
        return *ptr_;
    }
    void reset() { ptr_.reset(); }

    // Precondition: has_value().
    T& operator*() { return *ptr_; }
    const T& operator*() const { return *ptr_; }
    T* operator->() { return ptr_.get(); }
    const T* operator->() const { return ptr_.get(); }

    /// The held value or nullptr.
    T* get() { return ptr_.get(); }
    const T* get() const { return ptr_.get(); }

private:
    std::unique_ptr<T> ptr_;
};

} // namespace Ludo::model
