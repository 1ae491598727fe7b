#include "hostile_peer.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavimo::sim {

const char* hostileKindName(HostileKind kind)
{
    switch (kind) {
    case HostileKind::Unreachable: return "unreachable";
    case HostileKind::Silent: return "silent";
    case HostileKind::Trickle: return "trickle";
    case HostileKind::HangUp: return "hang-up";
    }
    return "";
}

HostilePeer::HostilePeer(HostileKind kind, int port) : kind_(kind)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return;
    int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    socklen_t size = sizeof at;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&at), size) != 0 ||
        ::listen(listener_, kind == HostileKind::Unreachable ? 0 : 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &size) != 0)
        return;
    port_ = ntohs(at.sin_port);
    if (kind == HostileKind::Unreachable) {
        // Connections nobody accepts until one is left without an answer.
        for (int i = 0; i < 16 && !ready_; ++i) {
            const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (c < 0) return;
            fillers_.push_back(c);
            (void)::connect(c, reinterpret_cast<sockaddr*>(&at), size);
            pollfd p{c, POLLOUT, 0};
            ready_ = ::poll(&p, 1, 1000) == 0;
        }
        return;
    }
    ready_ = true;
    thread_ = std::thread([this] { serve(); });
}

HostilePeer::~HostilePeer()
{
    // Setting stop_ ends the serve loop within about one 10 ms poll, and the thread is joined
    // before its descriptors are closed.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (int fd : fillers_) ::close(fd);
    if (listener_ >= 0) ::close(listener_);
}

std::string HostilePeer::address() const
{
    return "tcp://127.0.0.1:" + std::to_string(port_);
}

void HostilePeer::serve()
{
    using Clock = std::chrono::steady_clock;
    std::vector<int> clients;
    auto nextByte = Clock::now();
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        // The 10 ms timeout keeps the loop checking stop_ and the trickle clock even with no
        // connection arriving.
        if (::poll(&p, 1, 10) > 0) {
            const int c = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            // HangUp closes each accepted connection at once.
            if (c >= 0 && kind_ == HostileKind::HangUp) ::close(c);
            else if (c >= 0) clients.push_back(c);
        }
        char sink[256];
        // Incoming bytes are read and dropped, so the client's writes are taken in but never
        // answered.
        for (int c : clients)
            while (::recv(c, sink, sizeof sink, MSG_DONTWAIT) > 0) {
            }
        if (kind_ == HostileKind::Trickle && Clock::now() >= nextByte) {
            // Advancing nextByte instead of resetting it keeps a steady pace of one byte per 90 ms
            // and catches up after a late pass. MSG_NOSIGNAL keeps a closed client from raising
            // SIGPIPE.
            nextByte += std::chrono::milliseconds(90);
            for (int c : clients) (void)::send(c, "7", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
    }
    for (int c : clients) ::close(c);
}

} // namespace tavimo::sim
