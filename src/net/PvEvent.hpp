// PvEvent: one received game-server message, its command and its parameters, and the names of the
// connection's callback slots.
#pragma once

#include <string>
#include <string_view>

#include "net/PvObject.hpp"

namespace ludo::net {

class PvEvent {
public:
    static constexpr std::string_view LOGIN = "LOGIN";
    static constexpr std::string_view LOGIN_ERROR = "LOGIN_ERROR";
    static constexpr std::string_view REGISTER = "REGISTER";
    static constexpr std::string_view REGISTER_ERROR = "REGISTER_ERROR";
    static constexpr std::string_view LOGOUT = "LOGOUT";
    static constexpr std::string_view CONNECTION = "CONNECTION";
    static constexpr std::string_view CONNECTION_LOST = "CONNECTION_LOST";
    static constexpr std::string_view CONNECTION_RETRY = "CONNECTION_RETRY";
    static constexpr std::string_view CONNECTION_RESUME = "CONNECTION_RESUME";
    static constexpr std::string_view PING_PONG = "PING_PONG";
    static constexpr std::string_view ROOM_JOIN = "ROOM_JOIN";
    static constexpr std::string_view ROOM_LEAVE = "ROOM_LEAVE";
    static constexpr std::string_view RESPONSE = "RESPONSE";

    /// An event with an empty command and empty parameters.
    PvEvent() = default;
    /// `Data` parsed from a parameter text; the caller sets `Command`.
    explicit PvEvent(std::string_view param) : data_(param) {}
    /// `Data` taken as given (shared).
    PvEvent(std::string command, PvObject data) : Command(std::move(command)), data_(std::move(data)) {}

    /// The message's "_URI".
    std::string Command;
    /// The message's parameters.
    const PvObject& Data() const { return data_; }

private:
    PvObject data_;
};

} // namespace ludo::net
