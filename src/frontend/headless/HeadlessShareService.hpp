// HeadlessShareService: records what would have been shared.
#pragma once

#include <vector>

#include "engine/services/ServiceRecord.hpp"
#include "engine/services/ShareService.hpp"

namespace ludo::frontend {

// Both calls take the same path: store a copy of the request, write an entry to the process's
// service record, then report Handed through the request's callback. All of it happens before the
// call returns, so no share is ever left waiting.
class HeadlessShareService final : public engine::ShareService {
public:
    void shareFile(const engine::ShareRequest& request) override {
        files.push_back(request);
        engine::keepLast(files);
        engine::ServiceRecord::process().record("share", "shareFile",
                                                {{"file", request.file.string()},
                                                 {"subject", request.subject},
                                                 {"text", request.text},
                                                 {"url", request.url}});
        // Comes last, so that the callback runs after the request has been listed and recorded. A
        // request without a callback is still recorded.
        if (request.done) request.done(engine::ShareOutcome::Handed);
    }
    void shareText(const engine::ShareRequest& request) override {
        texts.push_back(request);
        engine::keepLast(texts);
        engine::ServiceRecord::process().record(
            "share", "shareText",
            {{"subject", request.subject}, {"text", request.text}, {"chooserTitle", request.chooserTitle}});
        if (request.done) request.done(engine::ShareOutcome::Handed);
    }

    std::vector<engine::ShareRequest> files;
    std::vector<engine::ShareRequest> texts;
};

} // namespace ludo::frontend
