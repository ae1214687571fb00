// WireTrace: a small record of the game-server messages sent and received, for the automation driver.
//
// Thread-safe and bounded (the oldest entries give way). Parameters are stored with credentials
// masked: values of password and token keys, the session identifier, and the user name of a login by
// token (whose user name is the access token) never enter the record.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/value.hpp>

#include "engine/core/BoundedRecord.hpp"

namespace ludo::net {

class WireTrace {
public:
    enum class Direction { Sent, Received };

    struct Entry {
        Direction direction{};
        std::string command;
        std::string param;     // compact JSON, masked
        std::int64_t timeMs{}; // milliseconds since 1970-01-01 00:00 UTC
    };

    static constexpr std::size_t kDefaultCapacity = 2000;
    static constexpr std::string_view kMask = "***";

    explicit WireTrace(std::size_t capacity = kDefaultCapacity) : entries_(capacity) {}

    /// The record of this process; off until switched on (the automation driver does).
    static WireTrace& process();

    void setEnabled(bool on);
    bool enabled() const;

    /// Records one message; does nothing while off. `param` is masked before it is kept.
    void record(Direction direction, std::string_view command, const boost::json::value& param);

    /// Entries recorded since the last drain, oldest first, and forgets them.
    std::vector<Entry> drain();
    /// The same as a JSON array text: [{"dir":"sent"|"received","cmd":..,"param":{..},"time":ms},..]
    std::string drainJson();
    /// How many entries were pushed out by the capacity since the last drain.
    std::size_t dropped() const;

    /// `param` with every credential value replaced by the mask (used by record; public for tools).
    static boost::json::value masked(std::string_view command, const boost::json::value& param);

private:
    std::atomic<bool> enabled_{false};
    engine::BoundedRecord<Entry> entries_;
};

} // namespace ludo::net
