// TcpTransport: the automation driver on a loopback TCP port, one client at a time.
//
// Everything runs on the caller's thread through the io_context: nextLine() runs it for at most the
// wait it is given, and answers are written asynchronously, so a slow client never stalls a frame.
// While a client is connected, the next one waits in the listen backlog; it is accepted when the
// first disconnects.
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "app/AutomationEndpoint.hpp"
#include "app/DriverTransport.hpp"

namespace ludo::app {

class TcpTransport : public DriverTransport {
public:
    /// Listens on the endpoint; none (with `why` filled) when the port cannot be opened.
    static std::unique_ptr<TcpTransport> listen(const AutomationEndpoint& endpoint, std::string& why);

    std::optional<LineBuffer::Line> nextLine(std::chrono::milliseconds wait) override;
    void send(std::string_view line) override;
    void flush(std::chrono::milliseconds limit) override;
    bool finished() const override { return false; }

    /// The port actually listened on (the chosen one when asked for port 0).
    std::uint16_t port() const;
    bool clientConnected() const { return client_.is_open(); }

private:
    TcpTransport();
    void accept();
    void read();
    void writeNext();
    void dropClient(const char* why);
    void runFor(std::chrono::milliseconds wait);

    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::ip::tcp::socket client_;
    std::array<char, 16 * 1024> readBuffer_{};
    LineBuffer lines_;
    std::deque<std::string> outgoing_;
    bool writing_ = false;
    unsigned generation_ = 0; ///< counts clients, so late handlers of a dropped one do nothing
};

} // namespace ludo::app
