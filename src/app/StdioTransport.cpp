/*
 * Turns bytes from the input descriptor into lines and writes answers to the output descriptor.
 * Each nextLine() call first serves what is already buffered, and otherwise does at most one poll
 * and one read. End of input, a read error and a failed write all set eof_, after which the
 * buffered lines still come out before finished() turns true.
 */
#include "app/StdioTransport.hpp"

#include <cerrno>
#include <string>

#include <poll.h>
#include <unistd.h>

#include "engine/core/Log.hpp"

namespace ludo::app {

std::optional<LineBuffer::Line> StdioTransport::nextLine(std::chrono::milliseconds wait) {
    if (auto line = buffer_.take()) return line;
    if (eof_) {
        auto rest = buffer_.takeRest();
        // Set only once the buffer yields nothing after end of input, so a last line without a
        // newline is still delivered before finished() reports true.
        if (!rest) drained_ = true;
        return rest;
    }
    pollfd p{in_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(wait.count()));
    if (ready <= 0) return std::nullopt; // timeout, or a signal (the caller looks at its stop flag)
    char chunk[64 * 1024];
    const ssize_t n = ::read(in_, chunk, sizeof chunk);
    if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) return std::nullopt;
        engine::Log::error("automation: reading standard input failed (errno {}); no more commands", errno);
        eof_ = true;
    } else if (n == 0) {
        eof_ = true;
    } else {
        buffer_.append(std::string_view(chunk, static_cast<std::size_t>(n)));
    }
    if (auto line = buffer_.take()) return line;
    if (eof_) {
        auto rest = buffer_.takeRest();
        if (!rest) drained_ = true;
        return rest;
    }
    return std::nullopt;
}

void StdioTransport::send(std::string_view line) {
    if (outputBroken_) return;
    std::string out(line);
    out += '\n';
    std::string_view left = out;
    // write() may accept only part of the text: if 10 of 25 bytes go out, the loop retries with
    // the remaining 15.
    while (!left.empty()) {
        const ssize_t n = ::write(out_, left.data(), left.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            // The reader went away (SIGPIPE is ignored); nobody is left to answer.
            outputBroken_ = true;
            // Ends the input side too, so finished() can become true although standard input is
            // still open.
            eof_ = true;
            engine::Log::warn("automation: standard output closed; no more answers");
            return;
        }
        left.remove_prefix(static_cast<std::size_t>(n));
    }
}

} // namespace ludo::app
