// LineBuffer: splits a byte stream into lines for the automation driver.
//
// A line longer than the limit is dropped up to its newline and reported as one overlong line, so
// a runaway client costs bounded memory and still gets one error answer per line it sent.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace ludo::app {

class LineBuffer {
public:
    struct Line {
        std::string text; ///< without the newline (and without a trailing carriage return)
        bool tooLong = false;
    };

    static constexpr std::size_t defaultLimit = 1 << 20;

    explicit LineBuffer(std::size_t limit = defaultLimit) : limit_(limit) {}

    void append(std::string_view bytes);
    /// The next complete line, if one has arrived.
    std::optional<Line> take();
    /// At the end of the stream: what is left without a newline, as a last line.
    std::optional<Line> takeRest();
    void clear();

private:
    std::size_t limit_;
    std::deque<Line> complete_;
    std::string current_;     ///< the line in progress
    bool discarding_ = false; ///< inside an overlong line, dropping up to its newline
};

} // namespace ludo::app
