/*
 * Passes a link from a later start of the game to the one already running, over a Unix stream
 * socket named after the data folder. The running side calls listen(), then poll() from a
 * component's update: serviceIo() accepts senders, gathers bytes per peer, answers a complete line
 * and queues its link, and poll() passes the queue to the callback. The later start calls
 * handOver(), which connects, writes the line and reads the answer. Both sides must derive the
 * path with socketPath() from the same folders, or they never meet.
 */
#include "frontend/desktop/InstanceChannel.hpp"

#include <chrono>
#include <list>
#include <vector>

#include <sys/stat.h>

#include <boost/asio.hpp>
#include <openssl/evp.h>

#include "engine/core/Component.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"

namespace ludo::frontend::desktop {

namespace asio = boost::asio;
using local = asio::local::stream_protocol;
using engine::Log;

namespace {

// Used on both sides: the sender refuses a bad link before connecting, and the receiver checks
// again because it can't know who wrote the bytes. Refusing control characters also keeps '\n' out
// of a link, so the line end stays unambiguous.
bool usableLink(const std::string& link) {
    if (link.empty() || link.size() > InstanceChannel::kMaxLink) return false;
    // The bytes must be unsigned: as signed chars, UTF-8 bytes from 0x80 up would be negative,
    // hence below 0x20, and refused.
    for (unsigned char c : link)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

} // namespace

// All socket calls are synchronous, so io is never run; it only backs the sockets. It is declared
// first and so destroyed last, after the acceptor and the peers that depend on it.
struct InstanceChannel::Impl {
    struct Peer {
        explicit Peer(asio::io_context& io) : socket(io) {}
        local::socket socket;
        std::string in;
        bool done = false;
    };

    asio::io_context io;
    local::acceptor acceptor{io};
    // A list, so that a finished peer can be erased during the walk while the others stay where
    // they are.
    std::list<Peer> peers;
    std::vector<std::string> links; ///< answered, not yet handed to the game

    // Takes what has arrived and keeps a partial line in peer.in for the next call. End of stream
    // or an error sets done, yet the caller still looks for a newline in what came before.
    void readSome(Peer& peer) {
        boost::system::error_code ec;
        char buffer[1024];
        for (;;) {
            const std::size_t n = peer.socket.read_some(asio::buffer(buffer), ec);
            if (ec == asio::error::would_block) return;
            if (ec || n == 0) {
                peer.done = true;
                return;
            }
            peer.in.append(buffer, n);
            // Stops a sender that never ends its line from growing the buffer without limit. The
            // longest valid line is 8192 bytes plus the newline, 8193 in all.
            if (peer.in.find('\n') != std::string::npos || peer.in.size() > kMaxLink + 1) return;
        }
    }
};

InstanceChannel::InstanceChannel(std::unique_ptr<Impl> impl, std::filesystem::path path)
    : impl_(std::move(impl)), path_(std::move(path)) {}

// The constructor is private and listen() builds the object only after its own bind succeeded, so
// the file removed here is the one this channel made.
InstanceChannel::~InstanceChannel() {
    boost::system::error_code ec;
    impl_->acceptor.close(ec);
    std::error_code fec;
    std::filesystem::remove(path_, fec);
}

std::filesystem::path InstanceChannel::socketPath(const std::filesystem::path& runtimeDir,
                                                  const std::filesystem::path& dataDir) {
    // A digest keeps the name short (a socket path has about 100 bytes) and the same for one folder.
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(dataDir, ec).lexically_normal();
    if (!canonical.has_filename()) canonical = canonical.parent_path(); // "dir/" is "dir"
    const std::string folder = canonical.string();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(folder.data(), folder.size(), digest, &length, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string name = "instance-";
    // Eight digest bytes give 16 hex digits, high half first: 0xa7 becomes "a7". With "instance-"
    // and ".sock" the file name is always 30 characters.
    for (unsigned int i = 0; i < 8 && i < length; ++i) {
        name += hex[digest[i] >> 4];
        name += hex[digest[i] & 15];
    }
    return runtimeDir / "ludo" / (name + ".sock");
}

InstanceChannel::HandOver InstanceChannel::handOver(const std::filesystem::path& socket,
                                                    const std::string& link, int timeoutMs) {
    if (!usableLink(link)) return HandOver::Failed;
    asio::io_context io;
    local::socket s(io);
    boost::system::error_code ec;
    s.connect(local::endpoint(socket.string()), ec);
    // Any connect error counts as no running game, including a missing file or a stale socket that
    // refuses.
    if (ec) return HandOver::NoneRunning;
    const std::string line = link + "\n";
    asio::write(s, asio::buffer(line), ec);
    if (ec) return HandOver::Failed;
    // The answer proves the running game read the link; it comes within a frame or two.
    s.non_blocking(true, ec);
    std::string answer;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        char buffer[16];
        const std::size_t n = s.read_some(asio::buffer(buffer), ec);
        if (ec == asio::error::would_block) {
            s.wait(local::socket::wait_read, ec);
            continue;
        }
        // The running game closes the connection without an answer when it drops a link; that ends
        // the loop here and gives Failed.
        if (ec) break;
        answer.append(buffer, n);
        if (answer.find('\n') != std::string::npos) break;
    }
    return answer == "ok\n" ? HandOver::Delivered : HandOver::Failed;
}

std::unique_ptr<InstanceChannel> InstanceChannel::listen(const std::filesystem::path& socket,
                                                         std::string& why) {
    std::error_code fec;
    const auto dir = socket.parent_path();
    std::filesystem::create_directories(dir, fec);
    if (fec || ::chmod(dir.c_str(), 0700) != 0) {
        why = "cannot make the folder " + dir.string();
        return nullptr;
    }
    // The path must leave room for the terminating null in sun_path, hence >= and not >.
    if (socket.string().size() >= sizeof(sockaddr_un::sun_path)) {
        why = "the socket path " + socket.string() + " is too long";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    boost::system::error_code ec;
    // symlink_status does not follow links, so a dangling symlink also counts as present and is
    // removed instead of making bind fail.
    if (std::filesystem::exists(std::filesystem::symlink_status(socket, fec))) {
        local::socket probe(impl->io);
        // The probe sends nothing. A running game sees it as a peer that closes without a newline
        // and drops it silently.
        probe.connect(local::endpoint(socket.string()), ec);
        if (!ec) {
            why = "another game runs with this data folder";
            return nullptr;
        }
        // Nobody answers: left behind by a game that ended without tidying up.
        std::filesystem::remove(socket, fec);
    }
    impl->acceptor.open(local(), ec);
    if (!ec) impl->acceptor.bind(local::endpoint(socket.string()), ec);
    // bind creates the file and connections are refused until listen, so the mode is set between
    // the two, before anyone can connect.
    if (!ec) ::chmod(socket.c_str(), 0600);
    if (!ec) impl->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (!ec) impl->acceptor.non_blocking(true, ec);
    if (ec) {
        why = "cannot listen at " + socket.string() + ": " + ec.message();
        return nullptr;
    }
    return std::unique_ptr<InstanceChannel>(new InstanceChannel(std::move(impl), socket));
}

void InstanceChannel::poll(const std::function<void(const std::string&)>& onLink) {
    serviceIo();
    // The queue is emptied before the first callback, so a callback may service this channel again
    // without disturbing the loop. With an empty onLink the links are discarded.
    auto links = std::move(impl_->links);
    impl_->links.clear();
    for (const auto& link : links)
        if (onLink) onLink(link);
}

void InstanceChannel::serviceIo() {
    Impl& d = *impl_;
    for (;;) {
        boost::system::error_code ec;
        // accept needs a socket to fill, so a peer is added first and taken back when nobody is
        // waiting, which is how the loop normally ends.
        Impl::Peer& peer = d.peers.emplace_back(d.io);
        d.acceptor.accept(peer.socket, ec);
        if (ec) {
            d.peers.pop_back();
            break;
        }
        peer.socket.non_blocking(true, ec);
    }
    for (auto it = d.peers.begin(); it != d.peers.end();) {
        Impl::Peer& peer = *it;
        d.readSome(peer);
        const auto newline = peer.in.find('\n');
        // Over 8192 bytes without a newline can no longer become a valid link. Anything after the
        // first newline is ignored, as a connection carries one link.
        if (newline != std::string::npos || peer.in.size() > kMaxLink) {
            std::string link = peer.in.substr(0, newline);
            boost::system::error_code ec;
            if (newline != std::string::npos && usableLink(link)) {
                // Back to blocking for the three-byte answer, since asio::write on a non-blocking
                // socket could stop early with would_block.
                peer.socket.non_blocking(false, ec);
                asio::write(peer.socket, asio::buffer(std::string("ok\n")), ec);
                d.links.push_back(std::move(link));
            } else {
                Log::warn("a link handed over by another start was dropped: not a usable link");
            }
            peer.done = true;
        }
        it = peer.done ? d.peers.erase(it) : std::next(it);
    }
}

namespace {

class ChannelPump final : public engine::Component {
public:
    InstanceChannel* channel = nullptr;
    std::function<void(const std::string&)> onLink;

protected:
    void update() override {
        // The null check covers the time between addComponent and the assignment of channel in
        // pumpEveryFrame().
        if (channel) channel->poll(onLink);
    }
};

} // namespace

void InstanceChannel::pumpEveryFrame(std::function<void(const std::string&)> onLink) {
    // Without an engine no pump is made and onLink is dropped; the owner then has to call poll()
    // itself.
    if (!engine::Engine::exists()) return;
    auto& engine = engine::Engine::instance();
    auto& object = engine.createObject("InstanceChannel");
    engine.dontDestroyOnLoad(object);
    auto& pump = object.addComponent<ChannelPump>();
    pump.channel = this;
    pump.onLink = std::move(onLink);
}

} // namespace ludo::frontend::desktop
