/*
 * Receives a service's notify datagrams on a Unix socket. The constructor binds the path and
 * starts a thread that appends each datagram, with its arrival time, to a list guarded by a mutex.
 * find and waitFor search copies of that list line by line. The destructor writes to a pipe to
 * wake the thread, joins it, and only then closes the descriptors.
 */
#include "notify_socket.h"

#include "run_program.h"

#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tavimo::testkit {

NotifySocket::NotifySocket(std::string path) : path_(std::move(path))
{
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // strncpy leaves room for the final NUL, so a path that is too long is cut off. Removing a
    // stale file first lets bind succeed.
    std::strncpy(a.sun_path, path_.c_str(), sizeof a.sun_path - 1);
    ::unlink(path_.c_str());
    // On any failure fd_ is -1 and no thread starts, so bound() reports false.
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return;
    }
    thread_ = std::thread([this] { receive(); });
}

NotifySocket::~NotifySocket()
{
    // The byte makes poll return on the pipe, receive returns, and the join finishes before the
    // descriptors the thread polls are closed.
    if (thread_.joinable()) {
        (void)!::write(wake_[1], "x", 1);
        thread_.join();
    }
    for (int fd : {fd_, wake_[0], wake_[1]})
        if (fd >= 0) ::close(fd);
    ::unlink(path_.c_str());
}

void NotifySocket::receive()
{
    char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        // The wake pipe is checked before reading, so shutdown wins even while datagrams are
        // waiting.
        if (fds[1].revents) return;
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n < 0) continue;
        // The test thread reads the list through messages(), so appends take the same lock.
        std::lock_guard guard(lock_);
        messages_.push_back({std::string(buffer, static_cast<std::size_t>(n)), std::chrono::steady_clock::now()});
    }
}

std::vector<NotifySocket::Message> NotifySocket::messages() const
{
    std::lock_guard guard(lock_);
    // A copy is returned, so callers iterate without holding the lock.
    return messages_;
}

long NotifySocket::find(const std::string& text, std::size_t from) const
{
    const auto all = messages();
    // A trailing '=' switches to prefix matching: "STATUS=" matches the line "STATUS=ready".
    // Otherwise a line must equal the text, as "READY=1" does.
    const bool prefix = !text.empty() && text.back() == '=';
    for (std::size_t i = from; i < all.size(); ++i) {
        std::istringstream lines(all[i].text);
        std::string line;
        while (std::getline(lines, line))
            if (prefix ? line.rfind(text, 0) == 0 : line == text) return static_cast<long>(i);
    }
    return -1;
}

long NotifySocket::waitFor(const std::string& text, std::size_t from, int limitSeconds) const
{
    long found = -1;
    // The predicate stores find's index in `found`, which stays -1 if nothing matches before the
    // limit.
    waitUntil([&] { return (found = find(text, from)) >= 0; }, limitSeconds);
    return found;
}

} // namespace tavimo::testkit
