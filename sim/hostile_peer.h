// Device servers that misbehave, on a loopback port, for tests and
// benchmarks of a line that does not answer as it should:
//   Unreachable: a listener whose accept queue is full, so a connect gets
//                no answer and waits for its limit;
//   Silent:      accepts, reads and never answers;
//   Trickle:     accepts and sends one byte every 90 ms, never a CR: an
//                answer that never ends;
//   HangUp:      accepts and closes the connection at once, as a device
//                server whose serial side is gone.
// Ended (every connection closed) with the object.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace tavimo::sim {

enum class HostileKind { Unreachable, Silent, Trickle, HangUp };

const char* hostileKindName(HostileKind kind);

class HostilePeer {
public:
    // Listens on 127.0.0.1:`port` (0: a free port the system picks).
    explicit HostilePeer(HostileKind kind, int port = 0);
    ~HostilePeer();
    HostilePeer(const HostilePeer&) = delete;
    HostilePeer& operator=(const HostilePeer&) = delete;

    // False when the listener could not be set up, or (Unreachable) the
    // loopback accepted every connection, so no connect would be held.
    bool ready() const { return ready_; }
    int port() const { return port_; }
    // "tcp://127.0.0.1:PORT"
    std::string address() const;

private:
    void serve();

    HostileKind kind_;
    int listener_ = -1;
    int port_ = 0;
    bool ready_ = false;
    std::vector<int> fillers_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace tavimo::sim
