// InstanceChannel: one running game per data folder. The first start listens on a local socket in
// the user's runtime folder; a later start with a link hands the link over that socket and ends,
// so a link opened from the desktop reaches the game already on the screen.
//
// Protocol: the link as one line (at most 8 KiB, no control characters), answered by "ok\n". The
// socket's folder is the user's own (mode 0700) and the socket is mode 0600, so only this user's
// programs reach it. Nothing here waits in the frame: poll() accepts and reads without blocking.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace ludo::frontend::desktop {

class InstanceChannel {
public:
    static constexpr std::size_t kMaxLink = 8192;

    enum class HandOver { Delivered, NoneRunning, Failed };

    /// The socket for the data folder `dataDir` under `runtimeDir` ($XDG_RUNTIME_DIR).
    static std::filesystem::path socketPath(const std::filesystem::path& runtimeDir,
                                            const std::filesystem::path& dataDir);

    /// Sends `link` to the game listening at `socket` and waits (at most `timeoutMs`) for its answer.
    static HandOver handOver(const std::filesystem::path& socket, const std::string& link,
                             int timeoutMs = 3000);

    /// Listens at `socket`; none (with `why`) when another game listens there or the socket cannot be
    /// made. A socket file left by a game that ended is replaced.
    static std::unique_ptr<InstanceChannel> listen(const std::filesystem::path& socket, std::string& why);

    ~InstanceChannel();
    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;

    /// Accepts, reads and answers what has come, without waiting; complete links wait for poll().
    /// Safe between frames (a driven headless game runs no frames while it waits for commands), so
    /// a later start gets its answer at once.
    void serviceIo();
    /// serviceIo(), then `onLink` gets each link that has come, oldest first.
    void poll(const std::function<void(const std::string&)>& onLink);

    /// Keeps an engine object (across scene loads) that polls this channel every frame and hands each
    /// link to `onLink`. The channel must outlive the engine's objects or be destroyed after them.
    void pumpEveryFrame(std::function<void(const std::string&)> onLink);

    const std::filesystem::path& path() const { return path_; }

private:
    struct Impl;
    explicit InstanceChannel(std::unique_ptr<Impl> impl, std::filesystem::path path);

    std::unique_ptr<Impl> impl_;
    std::filesystem::path path_;
};

} // namespace ludo::frontend::desktop
