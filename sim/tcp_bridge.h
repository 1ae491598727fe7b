// The simulated line reachable as a serial device server: a listener on the
// loopback address whose one client's bytes go to the simulator's pty and
// back, raw, as a device server in "TCP server" mode passes them.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace tavimo::sim {

class TcpBridge {
public:
    TcpBridge() = default;
    ~TcpBridge(); // stops
    TcpBridge(const TcpBridge&) = delete;
    TcpBridge& operator=(const TcpBridge&) = delete;

    // Listens on 127.0.0.1:`port` (0: a free port the system picks) and
    // carries bytes to and from the pty at `ptyPath`. False with `error`.
    bool start(const std::string& ptyPath, int port, std::string& error);
    void stop();
    // The port listened on.
    int port() const { return port_; }
    // "tcp://127.0.0.1:PORT"
    std::string address() const;
    // Closes the client's connection now, as a device server that lost power.
    void dropClient() { dropRequested_ = true; }

private:
    void run();

    int listenFd_ = -1;
    int ptyFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<bool> dropRequested_{false};
    std::thread thread_;
};

} // namespace tavimo::sim
