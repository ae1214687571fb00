/*
 * Gives the screens a profile picture loader, a container clearer, two clocks cut to whole seconds
 * and an e-mail check. The picture loader reads the signed-in user and passes web addresses to
 * ServerManager. The frame clock keeps static state between calls, so its result depends on
 * earlier ones.
 */
#include "session/GameUtil.hpp"

#include <chrono>
#include <regex>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Transform.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/ui/Image.hpp"
#include "model/Application.hpp"
#include "session/ServerManager.hpp"

namespace ludo::session {

void GameUtil::loadProfile(const std::string& /*url*/, engine::Image* image, ApiClient::SpriteAction action) {
    const auto& user = LudoGame::Application::user;
    if (!user) {
        engine::Log::warn("loadProfile: nobody is signed in; the picture is left as it is");
        return;
    }
    const std::string& picture = user->image;
    if (picture.find("http://") != std::string::npos || picture.find("https://") != std::string::npos) {
        ServerManager::loadImage(picture, image, std::move(action));
        return;
    }
    if (image) image->sprite = engine::Resources::instance().sprite("Avtar/" + picture);
}

engine::Transform& GameUtil::Clear(engine::Transform& transform) {
    for (const auto& child : transform.gameObject().children())
        child->destroy();
    return transform;
}

std::int64_t GameUtil::milliSecond() {
    using namespace std::chrono;
    // Casting to seconds drops the fraction before scaling: 1700000000.987 s becomes
    // 1700000000000.
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count() * 1000;
}

std::int64_t GameUtil::frameClockMilliSecond() {
    using namespace std::chrono;
    const double realtime = engine::Engine::exists() ? engine::Engine::instance().time().realtime : 0.0;
    const double wall =
        static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
    // The wall-clock moment at which the frame clock stood at 0; taken again when a new engine's
    // clock starts over.
    static double startMs = wall - realtime * 1000.0;
    static double lastRealtime = realtime;
    // Started at wall time 1000000 ms with realtime 0, the clock reads 1012000 at realtime 12.5.
    // If a new engine then begins at 0 when the wall shows 1060000, startMs moves there; without
    // this the result would fall back to 1000000.
    if (realtime < lastRealtime) startMs = wall - realtime * 1000.0;
    lastRealtime = realtime;
    const auto ms = static_cast<std::int64_t>(startMs + realtime * 1000.0);
    // Integer division cuts the milliseconds: 1012500 becomes 1012000.
    return ms / 1000 * 1000;
}

bool GameUtil::IsValidEmail(std::string_view strIn) {
    // Counts bytes, and runs before the expression sees the text: 254 bytes go on to the match,
    // 255 are refused.
    if (strIn.size() > maxEmailLength) return false;
    try {
        static const std::regex pattern(
            R"(^([a-zA-Z0-9_\-\.]+)@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.)|(([a-zA-Z0-9\-]+\.)+))([a-zA-Z]{2,4}|[0-9]{1,3})(\]?)$)",
            std::regex::ECMAScript | std::regex::icase);
        return std::regex_match(strIn.begin(), strIn.end(), pattern);
    } catch (const std::regex_error&) {
        // Only the engine's own limits can end up here; such a text is no address.
        return false;
    }
}

} // namespace ludo::session
