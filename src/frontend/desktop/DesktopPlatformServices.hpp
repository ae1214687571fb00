// The desktop's push, deep-link, review, notification and share services.
//
// Push: the desktop has no push source; the service says so when started. Deep links: the link of
// the command line (`--deep-link`) and those handed over by later starts. Review: no prompt of its
// own, so the game asks and opens the store page. Notifications: org.freedesktop.Notifications on the
// session bus while the window lacks the focus. Sharing: the desktop portal's e-mail composer
// (org.freedesktop.portal.Email) with the picture attached when a portal runs, else the text on the
// clipboard.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/services/DeepLinkService.hpp"
#include "engine/services/PushService.hpp"
#include "engine/services/ReviewService.hpp"
#include "engine/services/ShareService.hpp"
#include "engine/services/SystemNotificationService.hpp"

namespace ludo::frontend::desktop {

class DesktopPushService final : public engine::PushService {
public:
    static constexpr const char* unavailableText = "the desktop has no push-message service";
    void start(std::function<void(bool, std::string)> done) override;
    void subscribe(std::string_view) override {}
};

class DesktopDeepLinkService final : public engine::DeepLinkService {
public:
    explicit DesktopDeepLinkService(std::optional<std::string> launch) : launch_(std::move(launch)) {}
    std::optional<std::string> launchLink() const override { return launch_; }

private:
    std::optional<std::string> launch_;
};

class DesktopReviewService final : public engine::ReviewService {
public:
    void requestReview(std::function<void(const std::string&)> done) override;
    bool inApp() const override { return false; }
};

class DesktopNotificationService final : public engine::SystemNotificationService {
public:
    /// `focused` tells whether the game's window has the input focus.
    explicit DesktopNotificationService(std::function<bool()> focused) : focused_(std::move(focused)) {}
    bool focused() const override { return !focused_ || focused_(); }
    void notify(const std::string& title, const std::string& body) override;

private:
    std::function<bool()> focused_;
};

class DesktopShareService final : public engine::ShareService {
public:
    /// `clipboard` puts a text on the clipboard; true when it did.
    explicit DesktopShareService(std::function<bool(const std::string&)> clipboard)
        : clipboard_(std::move(clipboard)) {}
    void shareFile(const engine::ShareRequest& request) override;
    void shareText(const engine::ShareRequest& request) override;

private:
    void compose(const engine::ShareRequest& request);
    void toClipboard(const engine::ShareRequest& request);

    std::function<bool(const std::string&)> clipboard_;
};

} // namespace ludo::frontend::desktop
