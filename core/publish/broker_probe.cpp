/*
 * Looks up a host and tries each address in turn with a non-blocking connect of its own. It polls
 * in 100 ms slices so that a stop request cuts the wait short, and returns the first address that
 * connected as numeric text.
 */
#include "publish/broker_probe.h"

#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavimo::sinks {

namespace {

// This sets how late stopAsked is noticed during one connect.
constexpr int kSliceMs = 100;

// One connect to `a`, on a socket that is this function's alone.
bool accepts(const addrinfo& a, std::chrono::milliseconds limit, const std::function<bool()>& stopAsked)
{
    const int fd = ::socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol);
    if (fd < 0) return false;
    // A connect that completes at once counts as success without polling; any error other than
    // EINPROGRESS is a failure.
    bool ok = ::connect(fd, a.ai_addr, a.ai_addrlen) == 0;
    if (!ok && errno == EINPROGRESS) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!stopAsked() && std::chrono::steady_clock::now() < until) {
            pollfd p{fd, POLLOUT, 0};
            const int n = ::poll(&p, 1, kSliceMs);
            if (n < 0 && errno != EINTR) break;
            // A slice that times out or is interrupted goes back to check the stop and the
            // deadline; with a 3 s limit, that makes up to 30 slices.
            if (n <= 0) continue;
            int error = 0;
            socklen_t length = sizeof error;
            // POLLOUT means the connect has finished, whether or not it worked; SO_ERROR tells
            // which, with 0 meaning connected.
            ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
            break;
        }
    }
    ::close(fd);
    return ok;
}

} // namespace

std::optional<std::string> acceptingAddress(const std::string& host, int port, std::chrono::milliseconds limit,
                                            const std::function<bool()>& stopAsked)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return std::nullopt;
    std::optional<std::string> address;
    // The loop ends at the first address that connected and could be turned into text, at the
    // stop, or at the end of the list. An address whose getnameinfo fails is passed over.
    for (const addrinfo* a = found; a && !address && !stopAsked(); a = a->ai_next) {
        if (!accepts(*a, limit, stopAsked)) continue;
        char text[NI_MAXHOST] = {};
        if (::getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0)
            address = text;
    }
    ::freeaddrinfo(found);
    return address;
}

} // namespace tavimo::sinks
