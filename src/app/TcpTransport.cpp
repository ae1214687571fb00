/*
 * Serves one client at a time by running asynchronous accept, read and write handlers from within
 * nextLine(), send() and flush(). listen() opens the port and queues the first accept; a connected
 * client then keeps one read pending, which fills lines_, while outgoing_ is written one answer at
 * a time. Any read or write error leads to dropClient(), which resets this shared state and
 * accepts again. Nothing progresses between calls, because handlers run only inside runFor().
 */
#include "app/TcpTransport.hpp"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/write.hpp>

#include "engine/core/Log.hpp"

namespace ludo::app {

namespace asio = boost::asio;
using asio::ip::tcp;

TcpTransport::TcpTransport() : acceptor_(io_), client_(io_) {}

std::unique_ptr<TcpTransport> TcpTransport::listen(const AutomationEndpoint& endpoint, std::string& why) {
    std::unique_ptr<TcpTransport> t(new TcpTransport());
    boost::system::error_code ec;
    const auto address = asio::ip::make_address(endpoint.address, ec);
    if (ec || !address.is_loopback()) {
        why = "not a loopback address";
        return nullptr;
    }
    const tcp::endpoint ep(address, endpoint.port);
    t->acceptor_.open(ep.protocol(), ec);
    // Allows binding again soon after a restart, while old connections on the port still linger in
    // TIME_WAIT. Each step runs only if the one before succeeded, so ec keeps the first error.
    if (!ec) t->acceptor_.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) t->acceptor_.bind(ep, ec);
    if (!ec) t->acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        why = ec.message();
        return nullptr;
    }
    t->accept();
    return t;
}

std::uint16_t TcpTransport::port() const {
    boost::system::error_code ec;
    const auto ep = acceptor_.local_endpoint(ec);
    return ec ? 0 : ep.port();
}

void TcpTransport::accept() {
    acceptor_.async_accept(client_, [this](const boost::system::error_code& ec) {
        if (ec) {
            // operation_aborted means the accept was cancelled, so it must not be queued again;
            // any other failure is retried.
            if (ec != asio::error::operation_aborted) {
                engine::Log::warn("automation: accepting a client failed: {}", ec.message());
                accept();
            }
            return;
        }
        boost::system::error_code ignored;
        client_.set_option(tcp::no_delay(true), ignored);
        // Must precede read(), which captures the number to tell this client's handlers from those
        // of an earlier one.
        ++generation_;
        engine::Log::info("automation: client connected");
        read();
    });
}

void TcpTransport::read() {
    client_.async_read_some(asio::buffer(readBuffer_),
                            [this, gen = generation_](const boost::system::error_code& ec, std::size_t n) {
                                // Without this check a late error from an earlier client would
                                // drop the current one.
                                if (gen != generation_) return; // a handler of an earlier client
                                if (ec) {
                                    dropClient(ec == asio::error::eof ? "client disconnected"
                                                                      : "client connection failed");
                                    return;
                                }
                                lines_.append(std::string_view(readBuffer_.data(), n));
                                read();
                            });
}

void TcpTransport::dropClient(const char* why) {
    // A failed read and a failed write may both report the same lost client; the second call stops
    // here, so accept() is not queued twice.
    if (!client_.is_open()) return;
    engine::Log::info("automation: {}", why);
    boost::system::error_code ignored;
    client_.shutdown(tcp::socket::shutdown_both, ignored);
    client_.close(ignored);
    // A half-received line must not become the start of the next client's first command, nor may
    // old answers reach that client. The socket is closed before accept() because async_accept
    // needs a closed socket to fill.
    lines_.clear();
    outgoing_.clear();
    writing_ = false;
    accept();
}

void TcpTransport::writeNext() {
    // Allows one write at a time, since overlapping async_write calls could mix the bytes of two
    // answers. The front string stays in the deque until its handler runs, because the buffer only
    // points at it.
    if (writing_ || outgoing_.empty() || !client_.is_open()) return;
    writing_ = true;
    asio::async_write(client_, asio::buffer(outgoing_.front()),
                      [this, gen = generation_](const boost::system::error_code& ec, std::size_t) {
                          if (gen != generation_) return;
                          writing_ = false;
                          if (ec) {
                              dropClient("client connection failed while answering");
                              return;
                          }
                          outgoing_.pop_front();
                          writeNext();
                      });
}

void TcpTransport::runFor(std::chrono::milliseconds wait) {
    // An io_context that ran out of work stays stopped and would run no handlers until restarted.
    if (io_.stopped()) io_.restart();
    if (wait.count() <= 0)
        io_.poll();
    else
        io_.run_one_for(wait);
    // Whatever else became ready meanwhile, without waiting again.
    io_.poll();
}

std::optional<LineBuffer::Line> TcpTransport::nextLine(std::chrono::milliseconds wait) {
    if (auto line = lines_.take()) return line;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // One wake-up need not bring a whole line: with a wait of 100 ms, an accept after 30 ms leaves
    // about 70 ms for the next round. A wait of zero still gets one pass over the ready handlers.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        runFor(std::max(left, std::chrono::milliseconds(0)));
        if (auto line = lines_.take()) return line;
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    }
}

void TcpTransport::send(std::string_view line) {
    if (!client_.is_open()) return;
    std::string out(line);
    out += '\n';
    outgoing_.push_back(std::move(out));
    writeNext();
    runFor(std::chrono::milliseconds(0));
}

void TcpTransport::flush(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while ((writing_ || !outgoing_.empty()) && client_.is_open() &&
           std::chrono::steady_clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // At least 1 ms, so that a remainder truncated to zero blocks briefly instead of spinning.
        runFor(std::max(left, std::chrono::milliseconds(1)));
    }
}

} // namespace ludo::app
