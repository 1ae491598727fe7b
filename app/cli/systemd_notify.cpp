/*
 * Reads systemd's environment once, in the constructor: the watchdog period, and the notify socket
 * address. A datagram socket is opened only when the address is usable. send then writes each
 * state to that address without blocking.
 */
#include "cli/systemd_notify.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tavimo::cli {

namespace {

std::optional<unsigned long long> environmentNumber(const char* name)
{
    const char* text = std::getenv(name);
    if (!text || !*text) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long long n = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0') return std::nullopt;
    return n;
}

} // namespace

SystemdNotifier::SystemdNotifier()
{
    const auto usec = environmentNumber("WATCHDOG_USEC");
    const auto pid = environmentNumber("WATCHDOG_PID");
    // The period is half of WATCHDOG_USEC: 30000000 gives 15 s. There is none when the value is
    // zero, cannot be parsed, or WATCHDOG_PID names another process.
    if (usec && *usec > 0 && (!pid || *pid == static_cast<unsigned long long>(::getpid())))
        watchdogEvery_ = std::chrono::microseconds(*usec / 2);

    const char* socketName = std::getenv("NOTIFY_SOCKET");
    if (!socketName || !*socketName) return;
    address_ = socketName;
    // A leading '@' becomes a NUL for the abstract namespace. Any other address not starting with
    // '/' leaves fd_ at -1, so active() is false and nothing is sent.
    if (address_[0] == '@') address_[0] = '\0';
    else if (address_[0] != '/') return; // neither a path nor the abstract namespace
    if (address_.size() >= sizeof(sockaddr_un::sun_path)) return;
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
}

SystemdNotifier::~SystemdNotifier()
{
    if (fd_ >= 0) ::close(fd_);
}

bool SystemdNotifier::send(std::string_view state)
{
    if (fd_ < 0) return false;
    sockaddr_un to{};
    to.sun_family = AF_UNIX;
    std::memcpy(to.sun_path, address_.data(), address_.size());
    // The length counts the address bytes with no trailing NUL, so an abstract name is given
    // exactly as long as it is.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address_.size());
    const ssize_t sent = ::sendto(fd_, state.data(), state.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&to), length);
    // A partial send counts as not sent.
    return sent == static_cast<ssize_t>(state.size());
}

unsigned long long monotonicMicroseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<unsigned long long>(now.tv_sec) * 1000000ull +
           static_cast<unsigned long long>(now.tv_nsec) / 1000ull;
}

} // namespace tavimo::cli
