// HeadlessReviewService: records each prompt and finishes it when a test or the driver says so.
#pragma once

#include <cstddef>
#include <deque>

#include "engine/services/ReviewService.hpp"
#include "engine/services/ServiceRecord.hpp"

namespace ludo::frontend {

class HeadlessReviewService final : public engine::ReviewService {
public:
    void requestReview(std::function<void(const std::string&)> done) override {
        ++requests;
        engine::ServiceRecord::process().record("review", "requestReview");
        pending_.push_back(std::move(done));
    }
    /// Ends the oldest prompt with `error` (empty: it ran); false when none waits.
    bool finish(const std::string& error = {}) {
        if (pending_.empty()) return false;
        auto done = std::move(pending_.front());
        pending_.pop_front();
        if (done) done(error);
        return true;
    }
    std::size_t waiting() const { return pending_.size(); }

    int requests = 0;

private:
    std::deque<std::function<void(const std::string&)>> pending_;
};

} // namespace ludo::frontend
