// Room: one table of the game server, from the wait for players to the end of the match.
//
// The room holds the authoritative state of its match: seats, pieces, whose turn it is and the
// stage of that turn. It drives the waiting and countdown states, fills empty seats with bots after
// a wait, runs the turn cycle with a turn timer (missed turns are counted; too many take the player
// off the table), applies moves and captures, ranks the finishers and ends the match. Players that
// drop keep their seat and get it back when they log in again; meanwhile the computer opponent plays
// for them (unless the operator turned that off) and they are told its moves when they are back.
// The dice of a table come from a seed whose SHA-256 is sent at the start and the seed itself at the
// end, so every player can check every face. Runs on the server's I/O thread.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/json/object.hpp>

#include "model/Game.hpp"
#include "offline/rules/CommittedDice.hpp"
#include "offline/rules/DiceBag.hpp"
#include "offline/rules/GameState.hpp"
#include "offline/rules/SeededRandom.hpp"
#include "server/ServerConfig.hpp"

namespace ludo::server {

class GameConnection;

class Room : public std::enable_shared_from_this<Room> {
public:
    enum class Category { normal = 0, privates = 1 };
    enum class Phase { Waiting, Countdown, Initialising, Playing, Finished };
    /// Player.status on the wire.
    enum class Status { ACTIVE = 0, DISCONNECT = 1, LEAVE = 2, WINNER = 3, LOSS = 4 };

    /// Who sits down: a signed-in player or a bot.
    struct Person {
        std::int64_t userId = 0; ///< negative for bots
        std::string userName;    ///< the real one: told to this player only
        std::string handle;      ///< what the others see instead (PublicName)
        std::string name;
        std::string image;
        bool bot = false;
        std::shared_ptr<GameConnection> connection;
    };

    /// What the room asks of the server around it.
    struct Hooks {
        /// Takes the entry amount from a player when the match starts; false: not enough balance.
        std::function<bool(std::int64_t userId, double amount)> charge;
        /// Credits a prize.
        std::function<void(std::int64_t userId, double amount)> credit;
        /// A player no longer belongs to the room (left before the start, or the match ended).
        std::function<void(std::int64_t userId)> released;
        /// The match is over and every message is sent; the room may be dropped.
        std::function<void(const std::string& roomName)> finished;
    };

    Room(boost::asio::io_context& io, const ServerConfig& config, Hooks hooks, Ludo::model::Game game,
         std::string name, Category category, int seats, std::uint32_t seed);
    ~Room();

    const std::string& name() const { return name_; }
    const Ludo::model::Game& game() const { return game_; }
    Category category() const { return category_; }
    Phase phase() const { return phase_; }
    bool isFull() const;
    bool hasSeat(std::int64_t userId) const;
    /// Whether the match of this player is unfinished (they are still playing or may come back).
    bool isPlaying(std::int64_t userId) const;

    /// Seats a person; false when the room is full or already started. The waiting starts with the first.
    bool add(Person person);
    /// The seat refresh and the current state, to one player ("PlayerUpdateRequest").
    void playerUpdate(std::int64_t userId);
    void diceClick(std::int64_t userId);
    void pinClick(std::int64_t userId, int pinId);
    /// "_leave_room": before the start the seat is freed, afterwards the player has left the match.
    void leave(std::int64_t userId);
    /// The player's connection dropped.
    void disconnected(std::int64_t userId);
    /// The player is back on a new connection.
    void reconnected(std::int64_t userId, std::shared_ptr<GameConnection> connection);
    /// Relays a chat message to everybody at the table. "to" names a seat by what the sender was told.
    void chat(std::int64_t userId, const boost::json::object& param);

    /// The seat list as "UPDATE_PLAYER_EVENT" carries it.
    boost::json::object playerList() const;

private:
    struct Seat {
        Person person;
        int pos = 0;
        Status status = Status::ACTIVE;
        int noOfSkipTurn = 0;
        int winPos = 0;
        double winAmount = 0;
        bool charged = false;
        std::array<int, 4> pins{-1, -1, -1, -1};
        rules::DiceBag dice; ///< the same dice as the offline game
        int rolls = 0;       ///< rolls of this seat so far: the index of its next face in its stream
        /// While the computer played for this player: its rolls, and the moves it made.
        struct AwayMove {
            int dice = 0, pinId = 0, from = 0, to = 0, captured = 0;
        };
        int awayRolls = 0;
        std::vector<AwayMove> awayMoves;
    };
    enum class Stage { Roll, Move, Animating };

    Seat* seatOf(std::int64_t userId);
    const Seat* seatOf(std::int64_t userId) const;
    boost::json::object playerJson(const Seat& seat, bool withMovable) const;
    void send(const Seat& seat, std::string_view command, const boost::json::object& param) const;
    void broadcast(std::string_view command, const boost::json::object& param) const;
    void broadcastWaiting();
    void schedule(double seconds, std::function<void()> action);
    int elapsedSeconds() const;

    void waitingTimeout();
    void fillWithBots();
    void startCountdown();
    void startInitialising();
    void startPlaying();
    void startTurn(std::size_t seatIndex);
    void roll();
    void turnTimeout();
    void move(int pinId);
    void afterMove(bool extraTurn);
    void nextTurn(bool extraTurn);
    bool stillPlaying(const Seat& seat) const;
    std::vector<int> movablePins(const Seat& seat, int dice) const;
    int captureBy(const Seat& mover, int target) const;
    rules::GameState rulesState(const Seat& mover) const;
    int bestPinFor(const Seat& seat) const;
    void finishIfDecided();
    void finishMatch();
    boost::json::object diceTurnEvent() const;
    /// The computer rolls and moves for this seat: a bot, or a dropped player while the operator wants that.
    bool playedByComputer(const Seat& seat) const;
    /// "GAME_EXIT" of the table's end, with the dice seed revealed.
    boost::json::object exitMessage(std::string_view message) const;
    boost::json::object pinTurnEvent() const;

    [[maybe_unused]] boost::asio::io_context& io_;
    const ServerConfig& config_;
    Hooks hooks_;
    Ludo::model::Game game_;
    std::string name_;
    Category category_;
    std::vector<int> positions_; ///< seat positions in the order they are given out
    std::vector<Seat> seats_;
    Phase phase_ = Phase::Waiting;
    std::chrono::steady_clock::time_point phaseStart_;
    boost::asio::steady_timer timer_;
    rules::SeededRandom random_;
    /// The table's committed dice; none when the operator does not commit.
    std::optional<rules::CommittedDice> committed_;
    int tableRolls_ = 0; ///< rolls of the whole table so far
    int diceIndex_ = 0;  ///< the last roll's index in its seat's stream

    // The turn.
    std::size_t turn_ = 0;
    Stage stage_ = Stage::Roll;
    int dice_ = 0;
    std::vector<int> movable_;
    int places_ = 0;
};

} // namespace ludo::server
