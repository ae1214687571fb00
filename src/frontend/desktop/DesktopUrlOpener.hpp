// DesktopUrlOpener: hands an address to the desktop's opener (xdg-open) as a child process.
//
// The address travels as one argument vector element, never through a shell. The frame never
// waits for the child; finished children are reaped on the next call and at destruction.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "engine/services/UrlOpener.hpp"

namespace ludo::frontend {

class DesktopUrlOpener final : public engine::UrlOpener {
public:
    /// `program` is found on PATH unless it contains a slash.
    explicit DesktopUrlOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
    DesktopUrlOpener(const DesktopUrlOpener&) = delete;
    DesktopUrlOpener& operator=(const DesktopUrlOpener&) = delete;
    ~DesktopUrlOpener() override;

    bool openUrl(std::string_view address) override;

    /// Waits until every child started so far has ended (shutdown, tests).
    void waitForChildren();

private:
    void reap(bool block);

    std::string program_;
    std::vector<pid_t> children_;
};

} // namespace ludo::frontend
