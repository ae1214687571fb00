// ShareService: the native share sheet (a file with a text) and the plain-text share chooser.
#pragma once

#include <filesystem>
#include <string>

namespace ludo::engine {

struct ShareRequest {
    std::filesystem::path file; ///< empty for text only
    std::string subject;
    std::string text;
    std::string url;
    std::string chooserTitle; ///< the title of the plain-text chooser ("Share Via")
};

class ShareService {
public:
    virtual ~ShareService() = default;
    /// The share sheet with the file, subject, text and link; the outcome is the platform's.
    virtual void shareFile(const ShareRequest& request) = 0;
    /// A plain-text ("text/plain") send through a chooser.
    virtual void shareText(const ShareRequest& request) = 0;
};

} // namespace ludo::engine
