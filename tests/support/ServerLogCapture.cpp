/*
 * Feeds the default logger's lines to a ring buffer per capture through one shared distributing
 * sink, so captures come and go without touching the logger's own list.
 */
#include "support/ServerLogCapture.hpp"

#include <spdlog/sinks/dist_sink.h>
#include <spdlog/spdlog.h>

namespace ludo::testsupport {

namespace {

std::shared_ptr<spdlog::sinks::dist_sink_mt> hub() {
    static const auto sink = [] {
        auto d = std::make_shared<spdlog::sinks::dist_sink_mt>();
        spdlog::default_logger()->sinks().push_back(d);
        return d;
    }();
    return sink;
}

// Put on the logger during static initialisation, while this process has no other thread yet.
[[maybe_unused]] const bool installedEarly = (hub(), true);

} // namespace

ServerLogCapture::ServerLogCapture(std::size_t lines)
    : ring_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(lines)) {
    hub()->add_sink(ring_);
}

ServerLogCapture::~ServerLogCapture() {
    hub()->remove_sink(ring_);
}

std::string ServerLogCapture::after(const std::string& marker) const {
    std::string found;
    for (const std::string& line : ring_->last_formatted())
        if (const auto at = line.find(marker); at != std::string::npos) {
            // Keeps scanning, so the newest match wins. With the marker "port=", the line "port=80
            // up" gives "80"; a word that ends the line is cut at its line break.
            found = line.substr(at + marker.size());
            found = found.substr(0, found.find_first_of(" \r\n"));
        }
    return found;
}

} // namespace ludo::testsupport
