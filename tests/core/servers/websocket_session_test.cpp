// One stream client's connection over a real loopback TCP pair: what a
// client sends is let go frame by frame, a message over the limit closes it
// with 1009 before its payload is read, a broken frame with 1002, a ping is
// answered, a closing frame returned; ticks go out as whole text frames.
#include "servers/websocket_session.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>

namespace {

using tavimo::plant::WebSocketSession;

// A connected loopback pair: the client's end and the server's.
struct Pair {
    int client = -1;
    int server = -1;

    Pair()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener, 1);
        socklen_t size = sizeof a;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size);
        client = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a);
        server = ::accept(listener, nullptr, nullptr);
        ::close(listener);
        timeval limit{20, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    ~Pair()
    {
        ::close(client);
        ::close(server);
    }
};

// A client's frame: masked, with FIN as given.
std::string clientFrame(int opcode, const std::string& payload, bool fin = true, std::uint64_t announced = UINT64_MAX)
{
    const std::uint64_t n = announced == UINT64_MAX ? payload.size() : announced;
    std::string f{static_cast<char>((fin ? 0x80 : 0) | opcode)};
    if (n < 126) {
        f += static_cast<char>(0x80 | n);
    } else {
        f += static_cast<char>(0x80 | 127);
        for (int shift = 56; shift >= 0; shift -= 8) f += static_cast<char>((n >> shift) & 0xFF);
    }
    const char mask[4] = {0x11, 0x22, 0x33, 0x44};
    f.append(mask, 4);
    for (std::size_t i = 0; i < payload.size(); ++i) f += static_cast<char>(payload[i] ^ mask[i % 4]);
    return f;
}

struct Frame {
    int opcode = -1;
    std::string payload;
};

// The next frame the server sent (unmasked), or nothing when the
// connection ended first.
std::optional<Frame> readFrame(int fd)
{
    auto need = [fd](std::size_t n) {
        std::string s(n, '\0');
        for (std::size_t got = 0; got < n;) {
            const auto r = ::recv(fd, s.data() + got, n - got, 0);
            if (r <= 0) return std::optional<std::string>{};
            got += static_cast<std::size_t>(r);
        }
        return std::optional<std::string>{s};
    };
    const auto head = need(2);
    if (!head) return std::nullopt;
    std::uint64_t n = static_cast<unsigned char>((*head)[1]) & 0x7F;
    if (n >= 126) {
        const auto ext = need(n == 126 ? 2 : 8);
        if (!ext) return std::nullopt;
        n = 0;
        for (const char c : *ext) n = n << 8 | static_cast<unsigned char>(c);
    }
    const auto payload = need(n);
    if (!payload) return std::nullopt;
    return Frame{static_cast<unsigned char>((*head)[0]) & 0x0F, *payload};
}

int closeCode(const Frame& f)
{
    return f.payload.size() >= 2 ? static_cast<unsigned char>(f.payload[0]) << 8 | static_cast<unsigned char>(f.payload[1])
                                 : -1;
}

TEST(WebSocketSession, WhatAClientSendsIsBoundedAndAnswered)
{
    const std::string small(100, 'x');
    struct Case {
        const char* what;
        std::string sent;
        int opcode;           // of the first frame back
        int code;             // its close code (closing frames)
        std::string payload;  // the pong's
    };
    const Case cases[] = {
        {"a message over the limit, announced only", clientFrame(0x2, "", true, 200ull << 20), 0x8, 1009, ""},
        {"fragments that add up past the limit",
         clientFrame(0x1, std::string(3000, 'a'), false) + clientFrame(0x0, std::string(3000, 'b')), 0x8, 1009, ""},
        {"a message at the limit, then a ping", clientFrame(0x2, std::string(4096, 'c')) + clientFrame(0x9, "hi"),
         0xA, 0, "hi"},
        {"a ping inside a fragmented message",
         clientFrame(0x1, small, false) + clientFrame(0x9, "p") + clientFrame(0x0, small), 0xA, 0, "p"},
        {"an unmasked frame", std::string("\x81\x02hi", 4), 0x8, 1002, ""},
        {"a continuation without a start", clientFrame(0x0, small), 0x8, 1002, ""},
        {"a control frame over 125 bytes", clientFrame(0x9, std::string(126, 'p')), 0x8, 1002, ""},
        {"an unknown opcode", clientFrame(0x3, small), 0x8, 1002, ""},
        {"the client closes", clientFrame(0x8, std::string("\x03\xE9", 2)), 0x8, 1001, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pair pair;
        WebSocketSession session(pair.server);
        std::atomic<bool> stopping{false};
        std::thread reader([&] { session.run(stopping); });
        EXPECT_EQ(::send(pair.client, c.sent.data(), c.sent.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.sent.size()));
        const auto f = readFrame(pair.client);
        EXPECT_TRUE(f);
        if (f) {
            EXPECT_EQ(f->opcode, c.opcode);
            if (c.opcode == 0x8) {
                EXPECT_EQ(closeCode(*f), c.code);
                EXPECT_FALSE(readFrame(pair.client)); // and the connection ends
            } else {
                EXPECT_EQ(f->payload, c.payload);
            }
        }
        stopping = true;
        reader.join();
    }
}

TEST(WebSocketSession, TicksGoOutWholeUntilTheClientStopsReadingAndTheCloseStillFits)
{
    Pair pair;
    const int small = 2048;
    ::setsockopt(pair.client, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    WebSocketSession session(pair.server);
    std::atomic<bool> stopping{false};
    std::thread reader([&] { session.run(stopping); });
    const std::string tick(300, 't');
    ASSERT_TRUE(session.sendText(tick));
    // The client reads nothing: sends stop being taken (one waits) once the
    // kernel holds about kMaxUnsent bytes for it.
    std::atomic<std::size_t> sent{1};
    std::thread writer([&] {
        while (session.sendText(tick)) ++sent;
    });
    for (std::size_t last = 0; sent != last;) { // until a send has waited for a while
        last = sent;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    session.giveUp(); // the waiting send returns false
    writer.join();
    // What the client's small receive buffer and kMaxUnsent hold, no more.
    EXPECT_LT(sent * (tick.size() + 4), WebSocketSession::kMaxUnsent + 65536);
    session.close(1008, "behind");
    // Everything taken arrives whole, then the closing frame, then the end.
    std::size_t got = 0;
    for (;;) {
        const auto f = readFrame(pair.client);
        ASSERT_TRUE(f) << got;
        if (f->opcode == 0x8) {
            EXPECT_EQ(closeCode(*f), 1008);
            EXPECT_EQ(f->payload.substr(2), "behind");
            break;
        }
        EXPECT_EQ(f->payload, tick);
        ++got;
    }
    EXPECT_EQ(got, sent);
    EXPECT_FALSE(readFrame(pair.client));
    reader.join();
}

} // namespace
