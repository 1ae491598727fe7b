#include "servers/modbus_server.h"

#include "servers/modbus_answers.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <span>
#include <tuple>
#include <vector>

namespace tavimo::plant {

namespace {

using Clock = std::chrono::steady_clock;

// One client: its socket and the frame it is sending, put together from
// what has come of it so far.
struct Client {
    int fd = -1;
    Clock::time_point last; // its last byte, or its connecting
    bool asked = false; // it has sent a whole frame
    Clock::time_point frameStarted; // the first byte of the frame in `frame`, while `have` > 0
    std::array<std::uint8_t, kModbusMaxFrameLength> frame{};
    int have = 0;
};

// The bytes of the frame being put together: its header until that is in, then
// the header and what its length counts.
int frameLength(const std::array<std::uint8_t, kModbusMaxFrameLength>& frame, int have)
{
    if (have < kModbusHeaderLength) return kModbusHeaderLength;
    return kModbusHeaderLength - 1 + ((frame[4] << 8) | frame[5]);
}

// A Modbus TCP header: protocol 0 and a length of the unit id, a function
// code and at most what a frame can hold. Anything else is not talked to.
bool modbusHeader(const std::array<std::uint8_t, kModbusMaxFrameLength>& frame)
{
    const int length = (frame[4] << 8) | frame[5];
    return frame[2] == 0 && frame[3] == 0 && length >= 2 && length <= kModbusMaxFrameLength - kModbusHeaderLength + 1;
}

enum class Frame { Unfinished, Whole, Drop };

// Reads what the client has sent of its frame, never more and never waiting.
Frame readFrame(Client& c, Clock::time_point now)
{
    for (int reads = 0; reads < 2; ++reads) { // the header, then the rest
        const int want = frameLength(c.frame, c.have) - c.have;
        const auto n = ::recv(c.fd, c.frame.data() + c.have, static_cast<std::size_t>(want), MSG_DONTWAIT);
        if (n == 0) return Frame::Drop; // it went away
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Frame::Unfinished : Frame::Drop;
        if (c.have == 0) c.frameStarted = now;
        c.have += static_cast<int>(n);
        c.last = now;
        if (n < want) return Frame::Unfinished;
        if (c.have > kModbusHeaderLength) return Frame::Whole;
        if (!modbusHeader(c.frame)) return Frame::Drop;
    }
    return Frame::Unfinished;
}

// When the client is dropped unless it sends: a frame begun must be whole
// within the frame limit, and some byte must come within the idle limit.
Clock::time_point deadline(const Client& c, const ModbusServerOptions& o)
{
    const auto idle = c.last + o.idleLimit;
    return c.have > 0 ? std::min(idle, c.frameStarted + o.frameLimit) : idle;
}

// The listening socket (non-blocking), or -1 with `error` saying why.
int listenOn(const ListenAddress& at, std::string& error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string where = link::hostPortText(at.host, at.port);
    if (getaddrinfo(at.host.c_str(), std::to_string(at.port).c_str(), &hints, &found) != 0 || !found) {
        error = serverText(at.language, shell::Msg::ServerNotListenable, {where});
        return -1;
    }
    const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int err = errno;
    if (fd >= 0) {
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (found->ai_family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        if (::bind(fd, found->ai_addr, found->ai_addrlen) == 0 && ::listen(fd, 16) == 0) {
            freeaddrinfo(found);
            return fd;
        }
        err = errno;
        ::close(fd);
    }
    freeaddrinfo(found);
    if (err == EADDRINUSE) error = serverText(at.language, shell::Msg::ServerPortInUse, {std::to_string(at.port), at.host});
    else if (err == EADDRNOTAVAIL) error = serverText(at.language, shell::Msg::ServerNotThisMachine, {at.host});
    else if (err == EACCES) error = serverText(at.language, shell::Msg::ServerNeedsPrivileges, {std::to_string(at.port)});
    else error = serverText(at.language, shell::Msg::ServerCannotListen, {where, std::strerror(err)});
    return -1;
}

int boundPort(int fd)
{
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

} // namespace

std::unique_ptr<ModbusServer> ModbusServer::started(const ModbusServerOptions& options, std::string& error)
{
    const int listenFd = listenOn(options.address, error);
    if (listenFd < 0) return nullptr;
    const int wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) {
        error = serverText(options.address.language, shell::Msg::ServerCannotStartModbus, {std::strerror(errno)});
        ::close(listenFd);
        return nullptr;
    }
    return std::unique_ptr<ModbusServer>(new ModbusServer(options, listenFd, wakeFd, boundPort(listenFd)));
}

ModbusServer::ModbusServer(const ModbusServerOptions& options, int listenFd, int wakeFd, int port)
    : options_(options), listenFd_(listenFd), wakeFd_(wakeFd), port_(port),
      map_(modbusRegisters(sinks::LiveTick{}, 0))
{
    thread_ = std::thread([this] { serve(); });
}

ModbusServer::~ModbusServer() { stop(); }

void ModbusServer::tick(const sinks::LiveTick& tick)
{
    ModbusRegisters fresh = modbusRegisters(tick, lineCode_);
    std::lock_guard lock(mapLock_);
    map_.swap(fresh);
}

void ModbusServer::status(sinks::LineStatus status)
{
    lineCode_ = modbusLineCode(status);
    std::lock_guard lock(mapLock_);
    map_[kModbusLineStatusAddress] = lineCode_;
}

sinks::SinkSummary ModbusServer::finish()
{
    stop();
    const auto served = accepted_.load();
    std::string text = "Modbus: " + std::to_string(answered_.load()) + " requests answered, " +
                       std::to_string(served) + (served == 1 ? " client" : " clients") + " served";
    if (const auto closed = displaced_.load(); closed > 0)
        text += ", " + std::to_string(closed) + (closed == 1 ? " client" : " clients") +
                " closed to make room (more than 8 at once)";
    return {text, false};
}

void ModbusServer::stop()
{
    if (!thread_.joinable()) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
    thread_.join();
    ::close(listenFd_);
    ::close(wakeFd_);
}

void ModbusServer::serve()
{
    ModbusRegisters served{}; // the map answers are read from
    // Reads what the client sent and answers its frame once whole: false
    // when it is to be dropped.
    const auto serveClient = [&](Client& c, Clock::time_point now) {
        const Frame read = readFrame(c, now);
        if (read != Frame::Whole) return read == Frame::Unfinished;
        const std::span<const std::uint8_t> frame(c.frame.data(), static_cast<std::size_t>(c.have));
        if (modbusReadsRegisters(frame[kModbusHeaderLength])) {
            std::lock_guard lock(mapLock_);
            served = map_;
        }
        const std::vector<std::uint8_t> answer = modbusAnswer(frame, served);
        c.have = 0;
        c.asked = true;
        // Its answers not taken (its socket's send buffer full) or it went away.
        if (::send(c.fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT) !=
            static_cast<ssize_t>(answer.size()))
            return false;
        ++answered_;
        return true;
    };
    std::vector<Client> clients;
    std::vector<pollfd> fds;
    // Out of file descriptors: the listening socket is left alone for a
    // second rather than found readable again and again.
    bool accepting = true;
    for (;;) {
        fds.assign({{wakeFd_, POLLIN, 0}, {accepting ? listenFd_ : -1, POLLIN, 0}});
        for (const Client& c : clients) fds.push_back({c.fd, POLLIN, 0});
        // Awake again at the first client's deadline.
        auto wake = accepting ? Clock::time_point::max() : Clock::now() + std::chrono::seconds(1);
        for (const Client& c : clients) wake = std::min(wake, deadline(c, options_));
        int timeout = -1;
        if (wake != Clock::time_point::max()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now()).count();
            timeout = static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
        }
        const int n = ::poll(fds.data(), fds.size(), timeout);
        accepting = true;
        if (n < 0 && errno != EINTR) break;
        if (fds[0].revents) break;
        const auto now = Clock::now();
        for (std::size_t i = 0; i < clients.size(); ++i) {
            Client& c = clients[i];
            const bool keep = (n <= 0 || !fds[i + 2].revents || serveClient(c, now)) &&
                              now < deadline(c, options_);
            if (!keep) {
                ::close(c.fd);
                c.fd = -1;
            }
        }
        std::erase_if(clients, [](const Client& c) { return c.fd < 0; });
        if (n > 0 && fds[1].revents) {
            for (int fd; (fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
                if (clients.size() >= kModbusMaxClients) {
                    // The newcomer takes the place of the one idle longest;
                    // one that has not asked anything yet goes first.
                    const auto idlest =
                        std::min_element(clients.begin(), clients.end(), [](const Client& a, const Client& b) {
                            return std::tie(a.asked, a.last) < std::tie(b.asked, b.last);
                        });
                    ::close(idlest->fd);
                    clients.erase(idlest);
                    ++displaced_;
                }
                Client fresh;
                fresh.fd = fd;
                fresh.last = now;
                clients.push_back(fresh);
                ++accepted_;
            }
            accepting = errno != EMFILE && errno != ENFILE;
        }
        clients_ = static_cast<int>(clients.size());
    }
    for (const Client& c : clients) ::close(c.fd);
    clients_ = 0;
}

} // namespace tavimo::plant
