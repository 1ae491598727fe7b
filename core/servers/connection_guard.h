// The connections of one listening port as the process's own files show
// them (civetweb does not give out its sockets): a connection's socket found
// by its two ends, and a thread that shuts down the newest connections of a
// client address past a limit, so that one client cannot take every worker.
// Sockets are only shut down here, never closed: they stay civetweb's.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

namespace tavimo::plant {

// The socket of the connection from peerAddress:peerPort to this process's
// localPort, or -1.
int connectionSocket(const char* peerAddress, int peerPort, int localPort);
// Shuts down every connection to this process's localPort (a stop: no
// client is waited for).
void shutDownConnections(int localPort);

class ConnectionGuard {
public:
    static constexpr int kIntervalMs = 100; // how often the connections are counted

    ConnectionGuard(int localPort, std::size_t maxPerAddress);
    ~ConnectionGuard(); // the thread ended
    ConnectionGuard(const ConnectionGuard&) = delete;
    ConnectionGuard& operator=(const ConnectionGuard&) = delete;

    std::size_t refused() const { return refused_; }

private:
    void run();
    void sweep();

    using Key = std::tuple<int, std::uint32_t, std::uint16_t>; // socket, peer address and port
    struct Entry {
        std::uint64_t since; // the sweep that first saw it
        bool shut;
    };

    const int localPort_;
    const std::size_t maxPerAddress_;
    std::atomic<std::size_t> refused_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::map<Key, Entry> seen_; // the thread's own
    std::uint64_t sweeps_ = 0;
    std::thread thread_;
};

} // namespace tavimo::plant
