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
void hideLoader();
void showMessage(const std::string& text);
/// Whether the game-server client exists and is connected.
bool connected();

template <class T> std::optional<T> read(const net::PvObject& p) {
    return Ludo::model::RecordCodec::decode<T>(p.ToString());
}

} // namespace ludo::account::common
