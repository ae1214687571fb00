// HeadlessShareService: records what would have been shared.
#pragma once

#include <vector>

#include "engine/ServiceRecord.hpp"
#include "engine/ShareService.hpp"

namespace ludo::engine {

// Shares nothing; it appends each request to the list for its kind and notes it in the process's
// service record. The lists hold the whole request, the record only selected fields.
class HeadlessShareService final : public ShareService {
public:
    // The record leaves out chooserTitle, which can still be read from files.
    void shareFile(const ShareRequest& request) override {
        files.push_back(request);
        keepLast(files);
        ServiceRecord::process().record("share", "shareFile",
                                        {{"file", request.file.string()},
                                         {"subject", request.subject},
                                         {"text", request.text},
                                         {"url", request.url}});
    }
    // The record leaves out file and url, so a check on those must look in texts.
    void shareText(const ShareRequest& request) override {
        texts.push_back(request);
        keepLast(texts);
        ServiceRecord::process().record(
            "share", "shareText",
            {{"subject", request.subject}, {"text", request.text}, {"chooserTitle", request.chooserTitle}});
    }

    std::vector<ShareRequest> files;
    std::vector<ShareRequest> texts;
};

} // namespace ludo::engine
