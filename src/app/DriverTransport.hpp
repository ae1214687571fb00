// DriverTransport: the line channel between the automation driver and its client.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "app/LineBuffer.hpp"

namespace ludo::app {

class DriverTransport {
public:
    virtual ~DriverTransport() = default;

    /// The next line from the client, waiting at most `wait` for one (zero: just a look).
    virtual std::optional<LineBuffer::Line> nextLine(std::chrono::milliseconds wait) = 0;
    /// Queues one answer line (the newline is added).
    virtual void send(std::string_view line) = 0;
    /// Tries for at most `limit` to hand every queued answer to the client.
    virtual void flush(std::chrono::milliseconds limit) = 0;
    /// Whether no command can come any more (standard input closed). A listening port never ends.
    virtual bool finished() const = 0;
};

} // namespace ludo::app
