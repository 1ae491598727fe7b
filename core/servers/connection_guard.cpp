/*
 * Walks /proc/self/fd for this process's IPv4 sockets on one local port that have a peer;
 * connectionSocket and shutDownConnections each make one walk. ConnectionGuard walks every
 * kIntervalMs on its own thread and remembers in seen_ the sweep in which each socket-and-peer key
 * first showed. Past maxPerAddress connections from one peer address, those first seen latest are
 * shut down and counted in refused_, never closed.
 */
#include "servers/connection_guard.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace tavimo::plant {

namespace {

// Calls f(fd, peer) for each connected IPv4 socket of this process whose
// own port is `localPort`.
template <class F>
void forEachSocket(int localPort, F f)
{
    std::error_code ec;
    // If the directory cannot be opened, ec is set and the loop runs zero times.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        int fd = -1;
        try {
            fd = std::stoi(entry.path().filename().string());
        } catch (...) {
            continue;
        }
        struct stat st {};
        // The walk's own directory handle and every other non-socket drop out here.
        if (::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
        sockaddr_in local{};
        socklen_t size = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0 || local.sin_family != AF_INET ||
            ntohs(local.sin_port) != localPort)
            continue;
        sockaddr_in peer{};
        size = sizeof peer;
        // A listening socket has no peer, so getpeername fails and it is skipped.
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 || peer.sin_family != AF_INET) continue;
        f(fd, peer);
    }
}

bool sameEnds(int fd, const sockaddr_in& peer)
{
    sockaddr_in now{};
    socklen_t size = sizeof now;
    // The fd may have been closed and reused since the walk; only the same peer address and port
    // lets it be shut.
    return ::getpeername(fd, reinterpret_cast<sockaddr*>(&now), &size) == 0 && now.sin_family == AF_INET &&
           now.sin_addr.s_addr == peer.sin_addr.s_addr && now.sin_port == peer.sin_port;
}

} // namespace

int connectionSocket(const char* peerAddress, int peerPort, int localPort)
{
    in_addr peer{};
    if (::inet_pton(AF_INET, peerAddress, &peer) != 1) return -1;
    int found = -1;
    forEachSocket(localPort, [&](int fd, const sockaddr_in& remote) {
        if (remote.sin_addr.s_addr == peer.s_addr && ntohs(remote.sin_port) == peerPort) found = fd;
    });
    return found;
}

void shutDownConnections(int localPort)
{
    forEachSocket(localPort, [](int fd, const sockaddr_in&) { ::shutdown(fd, SHUT_RDWR); });
}

ConnectionGuard::ConnectionGuard(int localPort, std::size_t maxPerAddress)
    : localPort_(localPort), maxPerAddress_(maxPerAddress)
{
    thread_ = std::thread([this] { run(); });
}

ConnectionGuard::~ConnectionGuard()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void ConnectionGuard::run()
{
    std::unique_lock lock(mutex_);
    // wait_for returns the predicate, so the loop ends once stop_ is set; the destructor's notify
    // ends a wait early, and sweeps run unlocked.
    while (!wake_.wait_for(lock, std::chrono::milliseconds(kIntervalMs), [this] { return stop_; })) {
        lock.unlock();
        sweep();
        lock.lock();
    }
}

void ConnectionGuard::sweep()
{
    // A connection is known by its socket and its peer's port; the sweep
    // that first saw it says which are the newest.
    ++sweeps_;
    struct Seen {
        Key key;
        int fd;
        sockaddr_in peer;
    };
    std::map<std::uint32_t, std::vector<Seen>> byAddress;
    std::map<Key, Entry> still;
    forEachSocket(localPort_, [&](int fd, const sockaddr_in& peer) {
        const Key key{fd, peer.sin_addr.s_addr, peer.sin_port};
        const auto it = seen_.find(key);
        // Known keys keep their first sweep and shut flag; keys gone since the last sweep drop out
        // at the swap.
        still[key] = it == seen_.end() ? Entry{sweeps_, false} : it->second;
        byAddress[peer.sin_addr.s_addr].push_back({key, fd, peer});
    });
    seen_.swap(still);
    for (auto& [address, connections] : byAddress) {
        if (connections.size() <= maxPerAddress_) continue;
        // Every key is in seen_ after the swap, so operator[] only finds. With a limit of 8 and 10
        // connections, indices 8 and 9, the two newest, are shut.
        std::stable_sort(connections.begin(), connections.end(),
                         [this](const Seen& a, const Seen& b) { return seen_[a.key].since < seen_[b.key].since; });
        for (std::size_t i = maxPerAddress_; i < connections.size(); ++i) {
            Entry& e = seen_[connections[i].key];
            if (e.shut || !sameEnds(connections[i].fd, connections[i].peer)) continue; // done, or closed meanwhile
            ::shutdown(connections[i].fd, SHUT_RDWR);
            e.shut = true;
            ++refused_;
        }
    }
}

} // namespace tavimo::plant
