// Event<Args...>: a multicast list of handlers with self-removing subscriptions.
//
// Adding a handler returns a Subscription; resetting or destroying it removes the handler. Raising is
// safe while handlers are added or removed (also by a handler removing itself or another): removed
// handlers are skipped, added ones run from the next raise on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ludo::engine {

class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> remove) : remove_(std::move(remove)) {}
    Subscription(Subscription&& o) noexcept : remove_(std::exchange(o.remove_, nullptr)) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            reset();
            remove_ = std::exchange(o.remove_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    /// Removes the handler now; harmless when already removed or when the event is gone.
    void reset() {
        if (auto r = std::exchange(remove_, nullptr)) r();
    }
    bool active() const { return static_cast<bool>(remove_); }

private:
    std::function<void()> remove_;
};

template <class... Args> class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() : state_(std::make_shared<State>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    [[nodiscard]] Subscription add(Handler h) {
        const auto id = ++state_->nextId;
        state_->slots.push_back({id, std::make_shared<Handler>(std::move(h))});
        std::weak_ptr<State> weak = state_;
        return Subscription([weak, id] {
            if (auto s = weak.lock()) s->remove(id);
        });
    }

    /// Calls every handler present when the raise began and still present when its turn comes.
    void raise(Args... args) const {
        auto state = state_; // keeps the list alive if a handler destroys the event's owner
        std::vector<std::pair<std::uint64_t, std::weak_ptr<Handler>>> snapshot;
        snapshot.reserve(state->slots.size());
        for (auto& s : state->slots)
            snapshot.emplace_back(s.id, s.handler);
        for (auto& [id, weak] : snapshot) {
            if (auto h = weak.lock()) (*h)(args...);
        }
    }
    void operator()(Args... args) const { raise(args...); }

    bool hasHandlers() const { return !state_->slots.empty(); }
    std::size_t handlerCount() const { return state_->slots.size(); }
    void clear() { state_->slots.clear(); }

private:
    struct Slot {
        std::uint64_t id;
        std::shared_ptr<Handler> handler;
    };
    struct State {
        std::uint64_t nextId = 0;
        std::vector<Slot> slots;
        void remove(std::uint64_t id) {
            std::erase_if(slots, [id](const Slot& s) { return s.id == id; });
        }
    };
    std::shared_ptr<State> state_;
};

} // namespace ludo::engine
