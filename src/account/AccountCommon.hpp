// Small shared steps of the account screens: sounds, the loader, the message dialog, the connection.
#pragma once

#include <optional>
#include <string>

#include "model/RecordCodec.hpp"
#include "net/PvObject.hpp"

namespace ludo::account::common {

inline constexpr const char* pleaseWait = "Please Wait";

void buttonSound();
void popUpSound();
void showLoader();
void showLoader(const std::string& text);
void hideLoader();
void showMessage(const std::string& text);
/// Whether the game-server client exists and is connected.
bool connected();
/// The stored access token, or "".
std::string accessToken();
/// Whether a player is signed in now.
bool signedIn();

template <class T> std::optional<T> read(const net::PvObject& p) {
    return Ludo::model::RecordCodec::decode<T>(p.ToString());
}

} // namespace ludo::account::common

#include <cstdint>
#include <vector>

namespace ludo::account::common {

/// The largest photo file the player may pick; the operator keeps no more either.
inline constexpr std::uintmax_t maxPhotoBytes = 4u << 20;
inline constexpr const char* photoTooLargeText = "Please choose a picture of at most 4 MB.";
inline constexpr const char* notAPictureText = "Please choose a JPEG or PNG picture.";

/// A picked photo made ready for upload: reduced by the hub so that its larger side is at most
/// `maxSide`, then encoded as JPEG at quality 100. `problem` says why there are no bytes.
struct PreparedPhoto {
    std::vector<std::uint8_t> bytes;
    std::string problem;
};
PreparedPhoto preparePhoto(const std::string& path, int maxSide);

} // namespace ludo::account::common
