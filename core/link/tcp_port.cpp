#include "link/tcp_port.h"

#include "link/host_port.h"
#include "link/port_kind.h"

#include <cerrno>
#include <memory>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavimo::link {

namespace {

constexpr int kLookupMs = 10000;

// getaddrinfo has no limit of its own and cannot be interrupted: it runs on
// a thread of its own while the caller waits for its answer as for any line
// wait, so that a time limit or a WaitBreaker ends the wait (a lookup left
// behind finishes unseen and frees what it found).
struct Lookup {
    std::mutex mutex;
    bool abandoned = false;
    int rc = EAI_FAIL;
    addrinfo* found = nullptr;
    int pipe[2] = {-1, -1};
    ~Lookup()
    {
        if (found) ::freeaddrinfo(found);
        for (int fd : pipe)
            if (fd >= 0) ::close(fd);
    }
};

// The addresses of host:service, or nullptr with `timedOut` saying whether
// the lookup did not answer in time (or was broken off).
std::shared_ptr<Lookup> lookUp(const HostPort& at, int breakFd, bool& timedOut)
{
    timedOut = false;
    auto lookup = std::make_shared<Lookup>();
    if (::pipe2(lookup->pipe, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
    try {
        std::thread([lookup, host = at.host, service = std::to_string(at.port)] {
            addrinfo hints{};
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_STREAM;
            hints.ai_flags = AI_NUMERICSERV;
            addrinfo* found = nullptr;
            const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
            std::lock_guard lock(lookup->mutex);
            lookup->rc = rc;
            lookup->found = found;
            const char done = 1;
            if (!lookup->abandoned) (void)!::write(lookup->pipe[1], &done, 1);
        }).detach();
    } catch (...) {
        return nullptr;
    }
    const int w = fdio::waitFor(lookup->pipe[0], POLLIN, kLookupMs, breakFd);
    std::lock_guard lock(lookup->mutex);
    if (w <= 0) {
        lookup->abandoned = true;
        timedOut = true;
        return nullptr;
    }
    if (lookup->rc != 0 || !lookup->found) return nullptr;
    return lookup;
}

// A connected socket, or -1 with `err` set (0 for a connect that took too long).
int connectWithin(const addrinfo& a, int timeoutMs, int breakFd, int& err)
{
    int fd = ::socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol);
    if (fd < 0) {
        err = errno;
        return -1;
    }
    if (::connect(fd, a.ai_addr, a.ai_addrlen) != 0) {
        if (errno != EINPROGRESS) {
            err = errno;
            ::close(fd);
            return -1;
        }
        const int r = fdio::waitFor(fd, POLLOUT, timeoutMs, breakFd);
        if (r <= 0) {
            err = r == 0 ? 0 : errno;
            ::close(fd);
            return -1;
        }
        int soError = 0;
        socklen_t len = sizeof soError;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0) {
            err = soError != 0 ? soError : errno;
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

} // namespace

bool TcpPort::open(const std::string& name, const LineSettings&, bool)
{
    clearError();
    std::string why;
    const PortKind kind = portKindOf(name);
    const auto at = isNetworkPort(kind) ? parseHostPort(portAddress(name), 0, why) : std::nullopt;
    if (!at) {
        const std::string_view scheme = isNetworkPort(kind) ? schemeOf(kind) : schemeOf(PortKind::RawTcp);
        fail("not a network address of the form " + std::string(scheme) + "HOST:PORT" +
                 (why.empty() ? std::string() : " (" + why + ")"),
             false);
        return false;
    }
    bool timedOut = false;
    const auto lookup = lookUp(*at, breakFd(), timedOut);
    if (!lookup) {
        if (timedOut) fail("no answer to the name lookup of \"" + at->host + "\" within 10 s", false);
        else fail("unknown host \"" + at->host + "\"", false);
        return false;
    }
    int err = 0;
    int fd = -1;
    for (const addrinfo* a = lookup->found; a && fd < 0; a = a->ai_next)
        fd = connectWithin(*a, kTcpConnectMs, breakFd(), err);
    if (fd < 0) {
        const std::string where = hostPortText(at->host, at->port);
        if (err == ECONNREFUSED) fail("connection refused by " + where, false);
        else if (err == 0) fail("no answer from " + where + " within 3 s", false);
        else fail(fdio::errorWords(err) + " (" + where + ")", false);
        return false;
    }
    // Each request is a few bytes waiting for its answer: send it now, and
    // notice a server that vanished without closing the connection.
    int on = 1;
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    (void)::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    int idle = 5, interval = 2, probes = 3;
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    fd_ = fd;
    where_ = hostPortText(at->host, at->port);
    return true;
}

void TcpPort::purge()
{
    // Received bytes not yet read are stale; what was sent is on its way.
    if (fd_ < 0) return;
    const auto deadline = fdio::Clock::now() + std::chrono::milliseconds(kTcpPurgeMs);
    char sink[512];
    for (;;) {
        const ssize_t n = ::recv(fd_, sink, sizeof sink, MSG_DONTWAIT);
        if (n <= 0) break;
        dropped(sink, static_cast<int>(n));
        if (fdio::Clock::now() >= deadline) break;
    }
}

void TcpPort::close()
{
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

} // namespace tavimo::link
