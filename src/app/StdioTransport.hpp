// StdioTransport: commands on standard input, answers on standard output.
//
// Input is read with poll() and read() on the descriptor rather than a stream, so the frame loop can
// wait with a timeout and a script redirected from a file works as well as a pipe. Answers are
// written whole and at once; the log must go to standard error meanwhile.
#pragma once

#include "app/DriverTransport.hpp"

namespace ludo::app {

class StdioTransport : public DriverTransport {
public:
    StdioTransport(int inFd = 0, int outFd = 1) : in_(inFd), out_(outFd) {}

    std::optional<LineBuffer::Line> nextLine(std::chrono::milliseconds wait) override;
    void send(std::string_view line) override;
    void flush(std::chrono::milliseconds) override {}
    bool finished() const override { return eof_ && drained_; }

private:
    int in_;
    int out_;
    LineBuffer buffer_;
    bool eof_ = false;
    bool drained_ = false;
    bool outputBroken_ = false;
};

} // namespace ludo::app
