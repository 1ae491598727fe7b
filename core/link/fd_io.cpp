/*
 * Wraps poll, read, write and send on a non-blocking descriptor with millisecond deadlines, plus
 * an optional eventfd that cancels waits. writeAll and readSome loop over short transfers, EAGAIN
 * and EINTR, and give waitFor only what is left of their deadline. Errors come back as errno
 * values, which meansGone classifies and errorWords phrases. DescriptorPort maps the results onto
 * the port's return codes and passes failures to fail with their words and whether the device is
 * gone.
 */
#include "link/fd_io.h"

#include <cerrno>
#include <cstring>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavimo::link::fdio {

int remainingMs(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A deadline already past gives 0, so the next poll only checks and returns at once.
    return left < 0 ? 0 : static_cast<int>(left);
}

// If eventfd fails, fd_ stays negative and trigger, clear and triggered do nothing or report
// false. The non-blocking flag lets clear() return at once on an untriggered breaker.
WaitBreaker::WaitBreaker() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WaitBreaker::~WaitBreaker()
{
    if (fd_ >= 0) ::close(fd_);
}

void WaitBreaker::trigger()
{
    const std::uint64_t one = 1;
    if (fd_ >= 0) (void)!::write(fd_, &one, sizeof one);
}

void WaitBreaker::clear()
{
    std::uint64_t n = 0;
    // A single read resets the eventfd counter to zero, however many triggers were added.
    if (fd_ >= 0) (void)!::read(fd_, &n, sizeof n);
}

bool WaitBreaker::triggered() const
{
    pollfd p{fd_, POLLIN, 0};
    return fd_ >= 0 && ::poll(&p, 1, 0) > 0;
}

int waitFor(int fd, short events, int timeoutMs, int breakFd)
{
    pollfd p[2] = {{fd, events, 0}, {breakFd, POLLIN, 0}};
    const nfds_t count = breakFd >= 0 ? 2 : 1;
    for (;;) {
        int r = ::poll(p, count, timeoutMs);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) return 0;
        // The breaker is checked before the descriptor, so a trigger wins even when data is ready.
        if (count == 2 && (p[1].revents & POLLIN)) {
            errno = ECANCELED;
            return -1;
        }
        if (p[0].revents & events) return 1;
        // A hang-up maps to EIO and POLLERR or POLLNVAL map to EBADF. meansGone counts both as a
        // lost device.
        errno = (p[0].revents & POLLHUP) ? EIO : EBADF;
        return -1; // POLLERR, POLLHUP, POLLNVAL without data
    }
}

IoResult writeAll(int fd, const char* bytes, int count, int timeoutMs, bool socket, int& err, int breakFd)
{
    // One deadline covers the whole write, across every partial write.
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int done = 0;
    while (done < count) {
        const auto left = static_cast<size_t>(count - done);
        // With MSG_NOSIGNAL, a peer that has closed yields EPIPE instead of the SIGPIPE signal.
        ssize_t n = socket ? ::send(fd, bytes + done, left, MSG_NOSIGNAL) : ::write(fd, bytes + done, left);
        if (n > 0) {
            done += static_cast<int>(n);
            continue;
        }
        // A zero-byte write, EAGAIN or EINTR falls through to waiting for writability. Any other
        // error ends the write.
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            err = errno;
            return IoResult::Error;
        }
        int ms = remainingMs(deadline);
        // A timeout after a partial write does not tell the caller how many bytes went out.
        if (ms == 0) return IoResult::Timeout;
        int w = waitFor(fd, POLLOUT, ms, breakFd);
        if (w < 0) {
            err = errno;
            return IoResult::Error;
        }
        if (w == 0) return IoResult::Timeout;
    }
    return IoResult::Ok;
}

IoResult readSome(int fd, char* buffer, int capacity, int timeoutMs, int& got, int& err, int breakFd)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int w = waitFor(fd, POLLIN, remainingMs(deadline), breakFd);
        if (w == 0) return IoResult::Timeout;
        if (w < 0) {
            err = errno;
            return IoResult::Error;
        }
        // Returns after the first chunk, which may be smaller than capacity.
        ssize_t n = ::read(fd, buffer, static_cast<size_t>(capacity));
        if (n > 0) {
            got = static_cast<int>(n);
            return IoResult::Ok;
        }
        // A readiness that yields no data is retried while the shrinking deadline allows.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n == 0) return IoResult::Closed;
        err = errno;
        return IoResult::Error;
    }
}

// ECANCELED is not listed, so a wait broken by the WaitBreaker never counts as a lost device.
bool meansGone(int err)
{
    switch (err) {
    case EIO:
    case ENXIO:
    case ENODEV:
    case EBADF:
    case ECONNRESET:
    case EPIPE:
    case ENOTCONN:
    case ETIMEDOUT:
    case EHOSTUNREACH:
    case ENETUNREACH: return true;
    default: return false;
    }
}

std::string errorWords(int err)
{
    switch (err) {
    case EIO:
    case ENXIO:
    case ENODEV: return "the device is gone";
    case ECONNRESET:
    case EPIPE:
    case ENOTCONN: return "the connection was dropped";
    case ETIMEDOUT: return "the connection timed out";
    case ECANCELED: return "stopped";
    case EHOSTUNREACH:
    case ENETUNREACH: return "the network is unreachable";
    default: return std::strerror(err);
    }
}

} // namespace tavimo::link::fdio

namespace tavimo::link {

void DescriptorPort::failWith(int err)
{
    fail(fdio::errorWords(err), fdio::meansGone(err));
}

int DescriptorPort::write(const char* bytes, int count, int timeoutMs)
{
    // write answers with the port codes, while readAvailable answers with a byte count, 0 on
    // timeout, or -1.
    if (fd_ < 0) return kPortError;
    int err = 0;
    switch (fdio::writeAll(fd_, bytes, count, timeoutMs, socket_, err, breakFd())) {
    case fdio::IoResult::Ok: return kPortOk;
    case fdio::IoResult::Timeout: return kPortTimeout;
    default: failWith(err); return kPortError;
    }
}

int DescriptorPort::readAvailable(char* buffer, int capacity, int timeoutMs)
{
    if (fd_ < 0) return -1;
    int got = 0, err = 0;
    switch (fdio::readSome(fd_, buffer, capacity, timeoutMs, got, err, breakFd())) {
    case fdio::IoResult::Ok: return got;
    case fdio::IoResult::Timeout: return 0;
    // End of file always counts as gone, with the words the subclass gave.
    case fdio::IoResult::Closed: fail(endOfFileWords_, true); return -1;
    default: failWith(err); return -1;
    }
}

} // namespace tavimo::link
