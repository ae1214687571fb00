// ShareService: the native share sheet (a file with a text) and the plain-text share chooser.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace ludo::engine {

/// How a share ended, as far as the platform tells: handed to a share sheet or mail program, or (where
/// there is none) only the text put on the clipboard, or nothing done.
enum class ShareOutcome { Handed, Clipboard, Failed };

struct ShareRequest {
    std::filesystem::path file; ///< empty for text only
    std::string subject;
    std::string text;
    std::string url;
    std::string chooserTitle;               ///< the title of the plain-text chooser ("Share Via")
    std::function<void(ShareOutcome)> done; ///< optional; called once, on the main thread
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
