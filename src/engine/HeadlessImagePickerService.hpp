// HeadlessImagePickerService: records requests and answers the oldest one when a test or the
// automation driver says so.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "engine/ImagePickerService.hpp"
#include "engine/ServiceRecord.hpp"

namespace ludo::engine {

class HeadlessImagePickerService final : public ImagePickerService {
public:
    void pickImage(const ImagePickRequest& request,
                   std::function<void(const ImagePickAnswer&)> done) override {
        requests.push_back(request);
        keepLast(requests);
        ServiceRecord::process().record(
            "imagePicker", "pickImage",
            {{"title", request.title}, {"outputName", request.outputName}, {"maxSize", request.maxSize}});
        pending_.push_back(std::move(done));
    }

    /// False when no pick waits; a cancelled pick is dropped without an answer.
    bool answer(const ImagePickAnswer& answer) {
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

    std::vector<ImagePickRequest> requests;

private:
    std::deque<std::function<void(const ImagePickAnswer&)>> pending_;
};

} // namespace ludo::engine
