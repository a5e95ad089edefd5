/*
 * Tests whether a TCP connection to a numeric address can be made, without blocking the caller.
 * The constructor starts a worker that runs Run() once; the two sides share only the atomic flags.
 * The worker sets connected_ and then done_, and the destructor sets cancel_ and joins.
 */
#include "platform/net/ConnectionProbe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace engine::net {

namespace {

// Longest single wait in poll(), and so about the longest the destructor waits on a pending
// connection.
constexpr int kSliceMs = 50;

// Splits "host:port" ("[::1]:80" for an IPv6 address); false when it is not of that form.
bool Split(const std::string& address, std::string& host, std::string& port) {
    // The last colon is the separator, since IPv6 hosts contain colons themselves: "[::1]:80"
    // gives "[::1]" and "80", and the brackets are removed below.
    size_t colon = address.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= address.size()) return false;
    host = address.substr(0, colon);
    port = address.substr(colon + 1);
    if (host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return port.find_first_not_of("0123456789") == std::string::npos && port.size() <= 5;
}

}  // namespace

ConnectionProbe::ConnectionProbe(std::string address, std::chrono::milliseconds timeout) {
    worker_ = std::thread([this, address = std::move(address), timeout] { Run(address, timeout); });
}

ConnectionProbe::~ConnectionProbe() {
    cancel_ = true;
    worker_.join();
}

void ConnectionProbe::Run(std::string address, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string host, port;
    addrinfo* found = nullptr;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Numbers only: a name lookup could hold the thread past the time limit and the destructor.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    if (Split(address, host, port) && getaddrinfo(host.c_str(), port.c_str(), &hints, &found) == 0) {
        for (addrinfo* a = found; a && !connected_ && !cancel_; a = a->ai_next) {
            // Non-blocking, so connect() returns at once with EINPROGRESS and the wait can be cut
            // into slices.
            int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
            if (fd < 0) continue;
            int r = connect(fd, a->ai_addr, a->ai_addrlen);
            if (r == 0) {
                connected_ = true;
            } else if (errno == EINPROGRESS) {
                // The deadline is shared by all addresses found, not restarted for each.
                while (!cancel_ && std::chrono::steady_clock::now() < deadline) {
                    pollfd p{fd, POLLOUT, 0};
                    int ready = poll(&p, 1, kSliceMs);
                    if (ready < 0 && errno != EINTR) break;
                    // Zero means the slice ran out, negative a signal came in; either way the flag
                    // and deadline are checked again.
                    if (ready <= 0) continue;
                    int error = 0;
                    socklen_t len = sizeof error;
                    // Writable only means the attempt has ended; SO_ERROR is 0 if it succeeded,
                    // else the reason it failed.
                    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
                    connected_ = error == 0;
                    break;
                }
            }
            close(fd);
        }
        freeaddrinfo(found);
    }
    // Set last, so whoever sees done() reads the final connected(). A malformed address ends here
    // too, as not connected.
    done_ = true;
}

}  // namespace engine::net
