#include "link/fd_io.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavimo::link::fdio {

int remainingMs(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

int waitFor(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    for (;;) {
        int r = ::poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) return 0;
        if (p.revents & events) return 1;
        errno = (p.revents & POLLHUP) ? EIO : EBADF;
        return -1; // POLLERR, POLLHUP, POLLNVAL without data
    }
}

IoResult writeAll(int fd, const char* bytes, int count, int timeoutMs, bool socket, int& err)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int done = 0;
    while (done < count) {
        const auto left = static_cast<size_t>(count - done);
        ssize_t n = socket ? ::send(fd, bytes + done, left, MSG_NOSIGNAL) : ::write(fd, bytes + done, left);
        if (n > 0) {
            done += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            err = errno;
            return IoResult::Error;
        }
        int ms = remainingMs(deadline);
        if (ms == 0) return IoResult::Timeout;
        int w = waitFor(fd, POLLOUT, ms);
        if (w < 0) {
            err = errno;
            return IoResult::Error;
        }
        if (w == 0) return IoResult::Timeout;
    }
    return IoResult::Ok;
}

IoResult readSome(int fd, char* buffer, int capacity, int timeoutMs, int& got, int& err)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int w = waitFor(fd, POLLIN, remainingMs(deadline));
        if (w == 0) return IoResult::Timeout;
        if (w < 0) {
            err = errno;
            return IoResult::Error;
        }
        ssize_t n = ::read(fd, buffer, static_cast<size_t>(capacity));
        if (n > 0) {
            got = static_cast<int>(n);
            return IoResult::Ok;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n == 0) return IoResult::Closed;
        err = errno;
        return IoResult::Error;
    }
}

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
    if (fd_ < 0) return kPortError;
    int err = 0;
    switch (fdio::writeAll(fd_, bytes, count, timeoutMs, socket_, err)) {
    case fdio::IoResult::Ok: return kPortOk;
    case fdio::IoResult::Timeout: return kPortTimeout;
    default: failWith(err); return kPortError;
    }
}

int DescriptorPort::readAvailable(char* buffer, int capacity, int timeoutMs)
{
    if (fd_ < 0) return -1;
    int got = 0, err = 0;
    switch (fdio::readSome(fd_, buffer, capacity, timeoutMs, got, err)) {
    case fdio::IoResult::Ok: return got;
    case fdio::IoResult::Timeout: return 0;
    case fdio::IoResult::Closed: fail(endOfFileWords_, true); return -1;
    default: failWith(err); return -1;
    }
}

} // namespace tavimo::link
