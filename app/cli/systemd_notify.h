// systemd's notify protocol, as a service manager documents it: one
// datagram per state change ("READY=1", "STATUS=...", "WATCHDOG=1",
// "RELOADING=1", "STOPPING=1") to the socket named by NOTIFY_SOCKET (a path,
// or "@name" in the abstract namespace). Nothing is sent without it. A send
// never blocks: a manager that does not read loses the message, the service
// runs on.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tavimo::cli {

class SystemdNotifier {
public:
    // Reads NOTIFY_SOCKET, WATCHDOG_USEC and WATCHDOG_PID of the environment.
    SystemdNotifier();
    ~SystemdNotifier(); // closes its socket
    SystemdNotifier(const SystemdNotifier&) = delete;
    SystemdNotifier& operator=(const SystemdNotifier&) = delete;

    bool active() const { return fd_ >= 0; }
    // Sends the assignments (newline-separated); false when not sent.
    bool send(std::string_view state);

    // How often to send WATCHDOG=1: half of WATCHDOG_USEC, when it is set
    // for this process (WATCHDOG_PID absent or this process's id).
    std::optional<std::chrono::microseconds> watchdogEvery() const { return watchdogEvery_; }

private:
    int fd_ = -1;
    std::string address_; // the sockaddr_un path, a leading NUL for the abstract namespace
    std::optional<std::chrono::microseconds> watchdogEvery_;
};

// The monotonic clock as systemd reads it, in microseconds (MONOTONIC_USEC=).
unsigned long long monotonicMicroseconds();

} // namespace tavimo::cli
