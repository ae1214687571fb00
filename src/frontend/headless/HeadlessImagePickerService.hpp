// HeadlessImagePickerService: records requests and answers the oldest one when a test or the
// automation driver says so.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "engine/services/ImagePickerService.hpp"
#include "engine/services/ServiceRecord.hpp"

namespace ludo::frontend {

class HeadlessImagePickerService final : public engine::ImagePickerService {
public:
    void pickImage(const engine::ImagePickRequest& request,
                   std::function<void(const engine::ImagePickAnswer&)> done) override {
        requests.push_back(request);
        engine::keepLast(requests);
        engine::ServiceRecord::process().record(
            "imagePicker", "pickImage",
            {{"title", request.title}, {"outputName", request.outputName}, {"maxSize", request.maxSize}});
        pending_.push_back(std::move(done));
    }

    /// False when no pick waits; a cancelled pick is dropped without an answer.
    bool answer(const engine::ImagePickAnswer& answer) {
        if (pending_.empty()) return false;
        auto done = std::move(pending_.front());
        pending_.pop_front();
        if (done) done(answer);
        return true;
    }
    bool cancel() {
        if (pending_.empty()) return false;
        pending_.pop_front();
        return true;
    }
    std::size_t waiting() const { return pending_.size(); }

    std::vector<engine::ImagePickRequest> requests;

private:
    std::deque<std::function<void(const engine::ImagePickAnswer&)>> pending_;
};

} // namespace ludo::frontend
