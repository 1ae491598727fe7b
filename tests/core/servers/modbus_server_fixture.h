// A Modbus server on loopback (port 0) and what its tests talk to it with:
// libmodbus clients, plain sockets that send exact bytes, and waits for a
// condition with a generous deadline.
#pragma once

#include "servers/modbus_server.h"

#include <modbus/modbus.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavimo::plant::testing {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

struct ClientFree {
    void operator()(modbus_t* c) const
    {
        modbus_close(c);
        modbus_free(c);
    }
};
using Client = std::unique_ptr<modbus_t, ClientFree>;

inline sinks::LiveTick tickOf(std::uint64_t number)
{
    sinks::LiveTick t;
    t.number = number;
    t.time = std::chrono::system_clock::now();
    t.ids = {0, 3};
    t.readings[0] = tavimo::sinks::freshReading(0.25 + static_cast<double>(number), sinks::Judgement::Go, false);
    t.readings[3] = tavimo::sinks::freshReading(2.5, sinks::Judgement::Hi, true);
    return t;
}

// A Modbus TCP frame of `pdu` (function code and what follows it).
inline Bytes frameOf(const Bytes& pdu, std::uint16_t transaction = 1, std::uint8_t unit = 1)
{
    const std::size_t length = pdu.size() + 1;
    Bytes frame{static_cast<std::uint8_t>(transaction >> 8), static_cast<std::uint8_t>(transaction), 0, 0,
                static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length), unit};
    frame.insert(frame.end(), pdu.begin(), pdu.end());
    return frame;
}

// A write of 123 registers from 0 (function 16): a frame of 259 bytes, the
// longest a write can be.
inline Bytes longestWrite()
{
    Bytes pdu{16, 0, 0, 0, 123, 246};
    for (int i = 0; i < 246; ++i) pdu.push_back(static_cast<std::uint8_t>(i));
    return frameOf(pdu);
}

// Waits for `done` (looking every 10 ms, up to 30 s): whether it held.
template <class Done>
bool waitFor(Done done)
{
    for (int i = 0; i < 3000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return done();
}

// A plain socket's whole Modbus TCP answer (header and what its length
// counts), or nothing when the server closed it first or 30 s passed.
inline Bytes answerOn(int fd)
{
    Bytes answer;
    std::size_t want = 7;
    for (int i = 0; i < 300 && answer.size() < want; ++i) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        std::uint8_t buffer[300];
        const auto n = ::recv(fd, buffer, want - answer.size(), 0);
        if (n <= 0) return {};
        answer.insert(answer.end(), buffer, buffer + n);
        if (answer.size() == 7) want = 6 + (answer[4] << 8 | answer[5]);
    }
    return answer.size() == want ? answer : Bytes{};
}

class ModbusServerTest : public ::testing::Test {
protected:
    void SetUp() override { start(ModbusServerOptions{{"127.0.0.1", 0}}); }

    void start(const ModbusServerOptions& o)
    {
        std::string error;
        server_ = ModbusServer::started(o, error);
        ASSERT_TRUE(server_) << error;
    }

    Client client(int unit = 1) const
    {
        Client c(modbus_new_tcp("127.0.0.1", server_->port()));
        modbus_set_slave(c.get(), unit);
        modbus_set_response_timeout(c.get(), 10, 0);
        EXPECT_EQ(modbus_connect(c.get()), 0) << modbus_strerror(errno);
        return c;
    }

    // Whether `c` is still served: a read of the tick number answered.
    static bool served(const Client& c)
    {
        std::uint16_t got[2];
        return modbus_read_registers(c.get(), 129, 2, got) == 2;
    }

    // A plain socket connected to the server.
    int rawSocket() const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(server_->port()));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        return fd;
    }

    // `request` sent on `fd` and its answer (nothing when the server closed it).
    static Bytes ask(int fd, const Bytes& request)
    {
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
            return {};
        return answerOn(fd);
    }

    // Whether the server closed `fd` (reading it gives the end), waiting up
    // to 30 s; what arrives before is skipped.
    static bool closedByServer(int fd)
    {
        for (int i = 0; i < 300; ++i) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buffer[512];
            const auto n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return true;
        }
        return false;
    }

    std::unique_ptr<ModbusServer> server_;
};

} // namespace tavimo::plant::testing
