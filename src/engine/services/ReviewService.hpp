// ReviewService: the in-app review prompt. It never tells whether the player rated.
#pragma once

#include <functional>
#include <string>

namespace ludo::engine {

class ReviewService {
public:
    virtual ~ReviewService() = default;
    /// Requests and, when granted, launches the review flow; `done` gets an error text or empty.
    virtual void requestReview(std::function<void(const std::string& error)> done) = 0;
    /// False where the platform has no review prompt of its own (the desktop): the game asks the
    /// player itself and opens the store page.
    virtual bool inApp() const { return true; }
};

} // namespace ludo::engine
