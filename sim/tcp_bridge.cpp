#include "sim/tcp_bridge.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace tavimo::sim {

namespace {

void closeFd(int& fd)
{
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Writes everything, waiting for room; false when the other side is gone.
bool sendAll(int fd, const char* bytes, ssize_t count, bool socket)
{
    while (count > 0) {
        ssize_t n = socket ? ::send(fd, bytes, static_cast<size_t>(count), MSG_NOSIGNAL)
                           : ::write(fd, bytes, static_cast<size_t>(count));
        if (n > 0) {
            bytes += n;
            count -= n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 1000) <= 0) return false;
            continue;
        }
        return false;
    }
    return true;
}

} // namespace

TcpBridge::~TcpBridge()
{
    stop();
}

std::string TcpBridge::address() const
{
    return "tcp://127.0.0.1:" + std::to_string(port_);
}

bool TcpBridge::start(const std::string& ptyPath, int port, std::string& error)
{
    stop();
    ptyFd_ = ::open(ptyPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (ptyFd_ < 0) {
        error = ptyPath + ": " + std::strerror(errno);
        return false;
    }
    termios t{};
    if (::tcgetattr(ptyFd_, &t) == 0) {
        ::cfmakeraw(&t);
        t.c_cflag |= CLOCAL | CREAD;
        ::tcsetattr(ptyFd_, TCSANOW, &t);
    }
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t len = sizeof a;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listenFd_, 4) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len) != 0 ||
        ::pipe2(wakePipe_, O_CLOEXEC) != 0) {
        error = "127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        closeFd(listenFd_);
        closeFd(ptyFd_);
        return false;
    }
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { run(); });
    return true;
}

void TcpBridge::stop()
{
    if (thread_.joinable()) {
        (void)::write(wakePipe_[1], "x", 1);
        thread_.join();
    }
    closeFd(wakePipe_[0]);
    closeFd(wakePipe_[1]);
    closeFd(listenFd_);
    closeFd(ptyFd_);
}

void TcpBridge::run()
{
    int client = -1;
    char buf[4096];
    for (;;) {
        // Without a client the pty is left alone: the program may use it
        // directly meanwhile.
        pollfd p[4] = {{wakePipe_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}, {client >= 0 ? ptyFd_ : -1, POLLIN, 0},
                       {client, POLLIN, 0}};
        // A drop is asked from another thread: look again soon.
        if (::poll(p, 4, 100) < 0 && errno != EINTR) break;
        if (p[0].revents) break;
        if (dropRequested_.exchange(false)) closeFd(client);
        if (p[1].revents & POLLIN) {
            int c = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            // One client at a time, as a device server's TCP server mode: the
            // newest connection takes the line.
            if (c >= 0) {
                // Answer bytes go out as they come off the line, as a device
                // server set for the lowest latency sends them.
                int on = 1;
                ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                closeFd(client);
                client = c;
                ::tcflush(ptyFd_, TCIOFLUSH);
            }
        }
        if (p[2].revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t n = ::read(ptyFd_, buf, sizeof buf);
            if (n > 0 && client >= 0 && !sendAll(client, buf, n, true)) closeFd(client);
            // The simulated line was unplugged: so is the server's.
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
        }
        if (client >= 0 && (p[3].revents & (POLLIN | POLLHUP | POLLERR))) {
            ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n <= 0) closeFd(client);
            else sendAll(ptyFd_, buf, n, false);
        }
    }
    closeFd(client);
}

} // namespace tavimo::sim
