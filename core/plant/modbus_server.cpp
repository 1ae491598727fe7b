/*
 * Serves a Modbus TCP register map on a thread of its own. started() opens a non-blocking
 * listening socket and an eventfd, and the constructor starts serve(). tick() and status() update
 * map_ under mapLock_ from the caller's thread. stop() and finish() write the eventfd to end the
 * loop, then join the thread and close both descriptors. serve() polls the eventfd, the listener
 * and each client, and uses libmodbus only to frame and answer one request on each readable
 * socket, from a copy of the map taken under the lock. The answered_, accepted_ and refused_
 * counters feed finish()'s summary.
 */
#include "plant/modbus_server.h"

#include <modbus/modbus.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace tavimo::plant {

namespace {

// The function code follows the header at index 7, since the header holds two bytes each of
// transaction, protocol and length, then one byte of unit.
constexpr int kMbapLength = 7; // transaction, protocol, length, unit
// How long a frame may stall between two of its bytes before its client is
// dropped: a frame is sent in one piece, so this only catches a broken one.
constexpr int kByteTimeoutUs = 500000;

// The listening socket (non-blocking), or -1 with `error` saying why.
int listenOn(const ListenAddress& at, std::string& error)
{
    // Because of AI_NUMERICHOST and AI_NUMERICSERV, no name lookup is made: the host must be a
    // literal address. Only the first result is used.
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
    // errno is kept at once, so a failed socket() reports its own error; if bind or listen fails
    // instead, their errno replaces it below.
    const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int err = errno;
    if (fd >= 0) {
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // An IPv6 listener takes IPv6 connections only, not IPv4-mapped ones.
        if (found->ai_family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        // The listener queues up to 16 pending connections.
        if (::bind(fd, found->ai_addr, found->ai_addrlen) == 0 && ::listen(fd, 16) == 0) {
            freeaddrinfo(found);
            return fd;
        }
        err = errno;
        ::close(fd);
    }
    freeaddrinfo(found);
    // The common errno values get a message of their own, and any other value falls back to the
    // system's error text.
    if (err == EADDRINUSE) error = serverText(at.language, shell::Msg::ServerPortInUse, {std::to_string(at.port), at.host});
    else if (err == EADDRNOTAVAIL) error = serverText(at.language, shell::Msg::ServerNotThisMachine, {at.host});
    else if (err == EACCES) error = serverText(at.language, shell::Msg::ServerNeedsPrivileges, {std::to_string(at.port)});
    else error = serverText(at.language, shell::Msg::ServerCannotListen, {where, std::strerror(err)});
    return -1;
}

// This is the port actually bound, which differs from at.port when that is 0 and the system picks
// one. It returns 0 when getsockname fails.
int boundPort(int fd)
{
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

// A Modbus TCP frame as sent: protocol 0 and the header's length that of
// what followed it. Anything else is not talked to.
bool wellFormed(const std::uint8_t* frame, int length)
{
    // For example, a 12-byte read request carries 6 in its length field (unit, function and four
    // bytes of data), and 12 - (7 - 1) = 6, so the request passes.
    return length > kMbapLength && frame[2] == 0 && frame[3] == 0 &&
           ((frame[4] << 8) | frame[5]) == length - (kMbapLength - 1);
}

} // namespace

// On failure it returns nullptr with `error` set and leaves no descriptor open.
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

// map_ starts from an empty tick and line code 0, so a request made before the first tick is still
// answered.
ModbusServer::ModbusServer(const ModbusServerOptions& options, int listenFd, int wakeFd, int port)
    : options_(options), listenFd_(listenFd), wakeFd_(wakeFd), port_(port),
      map_(modbusRegisters(sinks::LiveTick{}, 0))
{
    thread_ = std::thread([this] { serve(); });
}

ModbusServer::~ModbusServer() { stop(); }

// The new map is built outside the lock and then swapped in, so serve() waits only for a copy. The
// line code from the last status() is carried into each new map.
void ModbusServer::tick(const sinks::LiveTick& tick)
{
    ModbusRegisters fresh = modbusRegisters(tick, lineCode_);
    std::lock_guard lock(mapLock_);
    map_.swap(fresh);
}

// The status register is also set in the current map, so the change shows before the next tick.
void ModbusServer::status(sinks::LineStatus status)
{
    lineCode_ = modbusLineCode(status);
    std::lock_guard lock(mapLock_);
    map_[kModbusLineStatusAddress] = lineCode_;
}

// stop() comes first so that the counters are final when read.
sinks::SinkSummary ModbusServer::finish()
{
    stop();
    const auto served = accepted_.load();
    std::string text = "Modbus: " + std::to_string(answered_.load()) + " requests answered, " +
                       std::to_string(served) + (served == 1 ? " client" : " clients") + " served";
    if (refused_.load() > 0) text += ", " + std::to_string(refused_.load()) + " refused (more than 8 at once)";
    return {text, false};
}

// Since the thread is no longer joinable after join, a second call (from the destructor after
// finish()) does nothing. The descriptors are closed only after the join, because serve() polls
// them until it returns.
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
    // The context only frames and answers: each client's socket is set on
    // it in turn.
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", port_);
    // Without a context the thread ends at once, and the listener stays open until stop().
    if (!ctx) return;
    modbus_set_indication_timeout(ctx, 0, kByteTimeoutUs);
    modbus_set_byte_timeout(ctx, 0, kByteTimeoutUs);
    // The holding and input registers both point at this thread's copy `served`, so functions 3
    // and 4 read the same registers. The copy is refreshed before each reply.
    ModbusRegisters served{};
    modbus_mapping_t mapping{};
    mapping.nb_registers = mapping.nb_input_registers = kModbusRegisterCount;
    mapping.tab_registers = mapping.tab_input_registers = served.data();
    std::uint8_t request[MODBUS_TCP_MAX_ADU_LENGTH];

    // One request of a client answered: false when it is to be dropped.
    const auto answer = [&](int fd) {
        modbus_set_socket(ctx, fd);
        const int length = modbus_receive(ctx, request);
        // A negative length means the client closed, timed out or sent an unframeable request;
        // either way it is dropped.
        if (length < 0 || !wellFormed(request, length)) return false;
        const int function = request[kMbapLength];
        int rc;
        if (function == MODBUS_FC_READ_HOLDING_REGISTERS || function == MODBUS_FC_READ_INPUT_REGISTERS) {
            {
                std::lock_guard lock(mapLock_);
                // The map is copied under the lock so that tick() can swap map_ while the reply is
                // built.
                served = map_;
            }
            rc = modbus_reply(ctx, request, length, &mapping);
        } else {
            // Any other function, writes included, gets an illegal-function exception and the
            // client is kept.
            rc = modbus_reply_exception(ctx, request, MODBUS_EXCEPTION_ILLEGAL_FUNCTION);
        }
        if (rc < 0) return false; // its answers are not taken (a full send buffer) or it went away
        ++answered_;
        return true;
    };

    struct Client {
        int fd;
        std::chrono::steady_clock::time_point last;
    };
    std::vector<Client> clients;
    std::vector<pollfd> fds;
    // Out of file descriptors: the listening socket is left alone for a
    // second rather than found readable again and again.
    bool accepting = true;
    for (;;) {
        // fds[0] is the eventfd, fds[1] the listener (-1 while paused, which poll ignores), and
        // fds[i + 2] the i-th client; the indexing below depends on this order.
        fds.assign({{wakeFd_, POLLIN, 0}, {accepting ? listenFd_ : -1, POLLIN, 0}});
        for (const Client& c : clients) fds.push_back({c.fd, POLLIN, 0});
        // Idle clients are looked at once a second.
        const int n = ::poll(fds.data(), fds.size(), clients.empty() && accepting ? -1 : 1000);
        // The pause on accepting lasts a single poll round.
        accepting = true;
        // On EINTR the loop goes on with n < 0, so no socket is handled, but the idle check still
        // runs.
        if (n < 0 && errno != EINTR) break;
        // The eventfd is never read, so once stop() writes it, it stays readable and the loop
        // ends.
        if (fds[0].revents) break;
        const auto now = std::chrono::steady_clock::now();
        std::vector<Client> kept;
        for (std::size_t i = 0; i < clients.size(); ++i) {
            Client c = clients[i];
            bool keep = true;
            // A readable or hung-up client gets one request answered per round, and its idle time
            // restarts. A silent one is dropped once idleLimit has passed; with a limit of 30 s
            // and silence since t, that happens in the first round at or after t + 30 s.
            if (n > 0 && fds[i + 2].revents) {
                keep = answer(c.fd);
                c.last = now;
            } else {
                keep = now - c.last < options_.idleLimit;
            }
            if (keep) kept.push_back(c);
            else ::close(c.fd);
        }
        clients.swap(kept);
        if (n > 0 && fds[1].revents) {
            // The listener is non-blocking, so this loop takes every pending connection and stops
            // when accept4 fails, normally with EAGAIN.
            for (int fd; (fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
                // A connection over the limit is accepted only to be closed, and is counted as
                // refused.
                if (clients.size() >= kModbusMaxClients) {
                    ::close(fd);
                    ++refused_;
                    continue;
                }
                clients.push_back({fd, now});
                ++accepted_;
            }
            // The errno is that of the accept4 that ended the loop; EMFILE or ENFILE pauses
            // accepting for one round.
            accepting = errno != EMFILE && errno != ENFILE;
        }
        // clients_ holds the current count for other threads to read.
        clients_ = static_cast<int>(clients.size());
    }
    for (const Client& c : clients) ::close(c.fd);
    clients_ = 0;
    modbus_free(ctx);
}

} // namespace tavimo::plant
