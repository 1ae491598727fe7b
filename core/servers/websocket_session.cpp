#include "servers/websocket_session.h"

#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace tavimo::plant {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kText = 0x1;
constexpr int kClose = 0x8;
constexpr int kPing = 0x9;
constexpr int kPong = 0xA;
constexpr std::size_t kCloseRoom = 128;       // kept free for a closing frame
constexpr int kSendWaitMs = 1000;             // for the rest of a frame the kernel took in part
constexpr auto kRoomPoll = std::chrono::milliseconds(20);

std::string frameOf(int opcode, const std::string& payload)
{
    std::string f;
    f.push_back(static_cast<char>(0x80 | opcode));
    const std::size_t n = payload.size();
    if (n < 126) {
        f.push_back(static_cast<char>(n));
    } else if (n <= 0xFFFF) {
        f.push_back(static_cast<char>(126));
        f.push_back(static_cast<char>(n >> 8));
        f.push_back(static_cast<char>(n & 0xFF));
    } else {
        f.push_back(static_cast<char>(127));
        for (int shift = 56; shift >= 0; shift -= 8) f.push_back(static_cast<char>((n >> shift) & 0xFF));
    }
    return f + payload;
}

std::string closePayload(int code, const std::string& reason)
{
    std::string p{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    return p + reason.substr(0, 123);
}

} // namespace

WebSocketSession::WebSocketSession(int fd) : fd_(fd)
{
    // The kernel would otherwise grow the send buffer to megabytes for a
    // client that does not read; twice kMaxUnsent leaves room for its
    // bookkeeping, so that a frame that passes the check is taken whole.
    const int size = static_cast<int>(kMaxUnsent);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
}

void WebSocketSession::run(const std::atomic<bool>& stopping)
{
    std::string buffer;
    while (!ended_ && !stopping && !closing_) {
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, 100);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        if (readFrames(buffer) == Step::Ended) break;
    }
    if (closing_) linger(stopping);
    {
        std::lock_guard lock(writing_); // no frame is being written, none will be
        ended_ = true;
    }
    // civetweb reads the connection again once this returns, and would take
    // what a client still sends as frames of its own: the descriptor is
    // given an unconnected socket instead, on which its first read fails,
    // and the connection itself is closed here (what was sent goes out
    // first). The descriptor stays civetweb's to close.
    const int unconnected = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (unconnected < 0 || ::dup2(unconnected, fd_) < 0) ::shutdown(fd_, SHUT_RDWR);
    if (unconnected >= 0) ::close(unconnected);
}

WebSocketSession::Step WebSocketSession::readFrames(std::string& in)
{
    char chunk[4096];
    const auto n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n == 0) return Step::Ended;
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Step::More : Step::Ended;
    in.append(chunk, static_cast<std::size_t>(n));
    for (;;) {
        if (skip_ > 0) { // payload of a data frame: let go unread
            const std::size_t gone = std::min<std::uint64_t>(skip_, in.size());
            in.erase(0, gone);
            skip_ -= gone;
            if (skip_ > 0) return Step::More;
        }
        if (in.size() < 2) return Step::More;
        const auto b0 = static_cast<unsigned char>(in[0]);
        const auto b1 = static_cast<unsigned char>(in[1]);
        const bool fin = b0 & 0x80;
        const int opcode = b0 & 0x0F;
        const bool masked = b1 & 0x80;
        std::size_t at = 2;
        std::uint64_t length = b1 & 0x7F;
        if (length == 126) at += 2;
        if (length == 127) at += 8;
        if (!masked || (b0 & 0x70)) {
            closeWith(1002, "frames from a client are masked and carry no extensions");
            return Step::Ended;
        }
        if (in.size() < at + 4) return Step::More;
        if (length >= 126) {
            length = 0;
            for (std::size_t i = 2; i < at; ++i) length = length << 8 | static_cast<unsigned char>(in[i]);
        }
        const std::string mask = in.substr(at, 4);
        at += 4;
        if (opcode >= 0x8) {
            if (!fin || length > 125 || (opcode != kClose && opcode != kPing && opcode != kPong)) {
                closeWith(1002, "bad control frame");
                return Step::Ended;
            }
            if (in.size() < at + length) return Step::More;
            std::string payload = in.substr(at, length);
            for (std::size_t i = 0; i < payload.size(); ++i) payload[i] ^= mask[i % 4];
            in.erase(0, at + length);
            if (opcode == kClose) {
                closeWith(payload.size() >= 2 ? (static_cast<unsigned char>(payload[0]) << 8 |
                                                 static_cast<unsigned char>(payload[1]))
                                              : 1000,
                          "");
                return Step::Ended;
            }
            if (opcode == kPing) (void)writeFrame(kPong, payload, false);
            continue;
        }
        if (opcode > 0x2 || (opcode == 0 && !inMessage_) || (opcode != 0 && inMessage_)) {
            closeWith(1002, "bad data frame");
            return Step::Ended;
        }
        if (opcode != 0) messageBytes_ = 0;
        messageBytes_ += length;
        if (length > kMaxIncoming || messageBytes_ > kMaxIncoming) {
            closeWith(1009, "a message may have at most " + std::to_string(kMaxIncoming) + " bytes");
            return Step::Ended;
        }
        inMessage_ = !fin;
        in.erase(0, at);
        skip_ = length;
    }
}

bool WebSocketSession::sendText(const std::string& text)
{
    const std::string frame = frameOf(kText, text);
    for (;;) {
        {
            std::lock_guard lock(writing_);
            if (ended_ || closing_ || givenUp_) return false;
            int queued = 0;
            if (::ioctl(fd_, SIOCOUTQ, &queued) != 0) return false;
            if (queued == 0 || static_cast<std::size_t>(queued) + frame.size() + kCloseRoom <= kMaxUnsent)
                return sendWhole(frame);
        }
        std::this_thread::sleep_for(kRoomPoll); // the client has not read yet
    }
}

bool WebSocketSession::writeFrame(int opcode, const std::string& payload, bool always)
{
    const std::string frame = frameOf(opcode, payload);
    std::lock_guard lock(writing_);
    if (ended_ || (closing_ && !always)) return false;
    int queued = 0;
    if (::ioctl(fd_, SIOCOUTQ, &queued) != 0) return false;
    if (static_cast<std::size_t>(queued) + frame.size() > kMaxUnsent + kCloseRoom) return false; // not read: left out
    return sendWhole(frame);
}

bool WebSocketSession::sendWhole(const std::string& frame)
{
    const auto until = Clock::now() + std::chrono::milliseconds(kSendWaitMs);
    for (std::size_t sent = 0; sent < frame.size();) {
        const auto n = ::send(fd_, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
        if (ended_ || Clock::now() >= until) { // a frame in part would garble the rest: end
            end();
            return false;
        }
        pollfd p{fd_, POLLOUT, 0};
        (void)::poll(&p, 1, 20);
    }
    return true;
}

void WebSocketSession::close(int code, const std::string& reason) { closeWith(code, reason); }

void WebSocketSession::closeWith(int code, const std::string& reason)
{
    if (closing_.exchange(true)) return;
    (void)writeFrame(kClose, closePayload(code, reason), true);
    ::shutdown(fd_, SHUT_WR); // the closing frame is the last
}

void WebSocketSession::linger(const std::atomic<bool>& stopping)
{
    // Read on (and let go) until the client closes too or kLingerMs pass:
    // closing a socket with unread data would reset the connection and
    // lose the closing frame on the way.
    const auto until = Clock::now() + std::chrono::milliseconds(kLingerMs);
    char chunk[4096];
    while (!ended_ && !stopping && Clock::now() < until) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const auto n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return;
    }
}

void WebSocketSession::end()
{
    ended_ = true;
    ::shutdown(fd_, SHUT_RDWR);
}

} // namespace tavimo::plant
