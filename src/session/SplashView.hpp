// SplashView: the start-up screen. Shows the brand animation, asks the operator which game server to
// use, reports a first install, and moves on to the lobby after a fixed 1.7 s whatever the network
// does. Lives only in the start-up scene; the HTTP answers it asks for are handled without it, since
// they may arrive after the lobby has replaced this scene.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Tracked.hpp"
#include "model/App.hpp"

namespace ludo::engine {
class DeviceInfo;
class Image;
class Slider;
} // namespace ludo::engine

namespace ludo::session {

class SplashView : public engine::Component {
public:
    /// The install report's form fields, in the order they are sent.
    using FieldList = std::vector<std::pair<std::string, std::string>>; // = ApiClient::OrderedFormFields

    static constexpr double kProgressSeconds = 1.5;       ///< the bar reaches 1 after this
    static constexpr double kLobbyDelaySeconds = 1.7;     ///< the lobby is loaded after this
    static constexpr float kLogoDegreesPerSecond = 50.0f; ///< the logo background's turn
    /// The product name the install report sends.
    static constexpr const char* kProductName = "Ludo";
    /// The game server this client plays on, by its name in the server settings.
    static constexpr const char* kServerName = "Ludo";

    SplashView();
    ~SplashView() override;

    /// The screen of the start-up scene while it exists.
    static SplashView* instance;

    /// The progress bar (borrowed).
    engine::Weak<engine::Slider> gameTarnelAnimSlider;
    /// The image behind the logo, turning while the screen is visible (borrowed).
    engine::Weak<engine::Image> LogoBgEffect;

    /// The game server chosen from a server-settings answer: the first entry named "Ludo". None for an
    /// HTML page, a text that is not the settings record, or no such entry.
    static std::optional<Ludo::model::App> chooseServer(std::string_view reply);
    /// Handles a server-settings answer: stores the chosen server and has the hub connect to it.
    static void onServerSettings(const std::string& reply);

    /// The version text as a decimal number times 100, written in its shortest decimal form
    /// ("1.2" gives "120"); "0" when the text is not a number.
    static std::string versionCode(std::string_view version);
    /// The install report's fields for this device, version and time (milliseconds since 1970).
    static FieldList installReportFields(const engine::DeviceInfo& device, const std::string& version,
                                         std::int64_t nowMilliseconds);

protected:
    void start() override;
    void update() override;

private:
    engine::Routine progressRoutine();
    void requestServerSettings();
    void reportInstall();
};

} // namespace ludo::session
