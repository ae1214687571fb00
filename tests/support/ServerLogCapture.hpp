// ServerLogCapture: keeps the lines the operator writes to spdlog's default logger while it lives.
//
// Servers log from their own threads, and a logger's list of sinks is not safe to change while
// another thread writes through it. So one distributing sink (which locks) is put on the default
// logger once, before main() starts any thread, and each capture adds and removes its ring there.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/sinks/ringbuffer_sink.h>

namespace ludo::testsupport {

class ServerLogCapture {
public:
    explicit ServerLogCapture(std::size_t lines = 512);
    ~ServerLogCapture();
    ServerLogCapture(const ServerLogCapture&) = delete;
    ServerLogCapture& operator=(const ServerLogCapture&) = delete;

    /// The lines caught so far, formatted, oldest first.
    std::vector<std::string> lines() const { return ring_->last_formatted(); }
    /// The word after `marker` in the last line that holds it; empty when none does.
    std::string after(const std::string& marker) const;
    /// The ring itself, for tests that read it directly.
    const std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt>& ring() const { return ring_; }

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> ring_;
};

} // namespace ludo::testsupport
