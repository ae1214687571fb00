// HeadlessShareService: records what would have been shared.
#pragma once

#include <vector>

#include "engine/ShareService.hpp"

namespace ludo::engine {

class HeadlessShareService final : public ShareService {
public:
    void shareFile(const ShareRequest& request) override { files.push_back(request); }
    void shareText(const ShareRequest& request) override { texts.push_back(request); }

    std::vector<ShareRequest> files;
    std::vector<ShareRequest> texts;
};

} // namespace ludo::engine
