// The Modbus server on loopback against libmodbus clients and plain sockets:
// what is read is the map of the last tick, whole; writes and addresses
// outside the map get their exceptions; at most 8 clients, a newcomer taking
// the place of the one idle longest; a frame sent byte by byte delays no
// other client; clients that speak something else, stay silent or leave a
// frame unfinished are dropped; finishing never waits for a client.
#include "modbus_server_fixture.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tavimo::plant::testing;
using tavimo::plant::ModbusRegisters;
using tavimo::plant::ModbusServer;
using tavimo::plant::ModbusServerOptions;
using tavimo::plant::modbusRegisters;
using tavimo::sinks::LineStatus;
using tavimo::sinks::LiveTick;

TEST_F(ModbusServerTest, HoldingAndInputRegistersAreTheLastTicksMapForAnyUnit)
{
    server_->status(LineStatus::Online);
    const LiveTick t = tickOf(41);
    server_->tick(t);
    const ModbusRegisters want = modbusRegisters(t, 1);
    for (int unit : {0, 1, 42, 255}) {
        SCOPED_TRACE(unit);
        Client c = client(unit);
        std::vector<std::uint16_t> got(125);
        ASSERT_EQ(modbus_read_registers(c.get(), 0, 125, got.data()), 125) << modbus_strerror(errno);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin()));
        ASSERT_EQ(modbus_read_input_registers(c.get(), 0, 125, got.data()), 125) << modbus_strerror(errno);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin()));
        ASSERT_EQ(modbus_read_input_registers(c.get(), 125, 6, got.data()), 6) << modbus_strerror(errno);
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + 6, want.begin() + 125));
    }
    server_->status(LineStatus::Lost);
    Client c = client();
    std::uint16_t line = 9;
    ASSERT_EQ(modbus_read_registers(c.get(), 128, 1, &line), 1);
    EXPECT_EQ(line, 2);
}

TEST_F(ModbusServerTest, WritesAndAddressesOutsideTheMapGetTheirExceptions)
{
    server_->tick(tickOf(1));
    Client c = client();
    const std::uint16_t two[2] = {1, 2};
    std::uint16_t got[16];
    struct Case {
        const char* what;
        std::function<int()> ask;
        int error;
    };
    const std::vector<Case> table{
        {"06 write one register", [&] { return modbus_write_register(c.get(), 0, 1); }, EMBXILFUN},
        {"16 write registers", [&] { return modbus_write_registers(c.get(), 0, 2, two); }, EMBXILFUN},
        {"05 write one coil", [&] { return modbus_write_bit(c.get(), 0, 1); }, EMBXILFUN},
        {"23 write and read", [&] { return modbus_write_and_read_registers(c.get(), 0, 2, two, 0, 2, got); },
         EMBXILFUN},
        {"03 at 200", [&] { return modbus_read_registers(c.get(), 200, 1, got); }, EMBXILADD},
        {"04 at 200", [&] { return modbus_read_input_registers(c.get(), 200, 1, got); }, EMBXILADD},
        {"03 from 120, 16 registers", [&] { return modbus_read_registers(c.get(), 120, 16, got); }, EMBXILADD},
        {"04 at 131", [&] { return modbus_read_input_registers(c.get(), 131, 1, got); }, EMBXILADD},
    };
    for (const Case& k : table) {
        errno = 0;
        EXPECT_EQ(k.ask(), -1) << k.what;
        EXPECT_EQ(errno, k.error) << k.what << ": " << modbus_strerror(errno);
    }
    // Nothing was written; the client is still served.
    ASSERT_EQ(modbus_read_registers(c.get(), 0, 2, got), 2);
    EXPECT_EQ(got[0], modbusRegisters(tickOf(1), 0)[0]);
}

TEST_F(ModbusServerTest, AClientNeverSeesHalfATick)
{
    std::atomic<bool> done{false};
    std::thread ticking([&] {
        for (std::uint64_t n = 1; !done; ++n) server_->tick(tickOf(n));
    });
    Client c = client();
    // Each read whole: every controller's tick number that of ID0, and ID0's
    // value the one of that tick; the first read that is not stops it.
    const auto whole = [&c] {
        std::vector<std::uint16_t> got(125);
        if (modbus_read_registers(c.get(), 0, 125, got.data()) != 125) return false;
        for (int id = 1; id < 8; ++id)
            if (got[16 * id + 4] != got[4] || got[16 * id + 5] != got[5]) return false;
        const std::uint32_t number = static_cast<std::uint32_t>(got[4]) << 16 | got[5];
        return number == 0 || modbus_get_float_abcd(&got[0]) == static_cast<float>(0.25 + number);
    };
    int reads = 0;
    while (reads < 300 && whole()) ++reads;
    done = true;
    ticking.join();
    EXPECT_EQ(reads, 300);
}

TEST_F(ModbusServerTest, ANinthClientTakesThePlaceOfTheOneIdleLongest)
{
    server_->tick(tickOf(5));
    std::vector<Client> clients;
    std::uint16_t got[2];
    for (int i = 0; i < 8; ++i) {
        clients.push_back(client());
        ASSERT_EQ(modbus_read_registers(clients.back().get(), 129, 2, got), 2) << i;
    }
    EXPECT_EQ(server_->clients(), 8);
    // The first asked longest ago: the ninth is served in its place.
    Client ninth = client();
    EXPECT_EQ(modbus_read_registers(ninth.get(), 129, 2, got), 2) << modbus_strerror(errno);
    EXPECT_EQ(got[1], 5);
    EXPECT_TRUE(closedByServer(modbus_get_socket(clients[0].get())));
    for (int i = 1; i < 8; ++i) EXPECT_EQ(modbus_read_registers(clients[i].get(), 129, 2, got), 2) << i;
    // Newcomers that ask nothing give way to each other: of those that
    // asked, only the one idle longest (now the ninth) goes.
    const int silent[3] = {rawSocket(), rawSocket(), rawSocket()};
    EXPECT_TRUE(closedByServer(modbus_get_socket(ninth.get())));
    EXPECT_TRUE(closedByServer(silent[0]));
    EXPECT_TRUE(closedByServer(silent[1]));
    for (int i = 1; i < 8; ++i) EXPECT_EQ(modbus_read_registers(clients[i].get(), 129, 2, got), 2) << i;
    EXPECT_EQ(server_->clients(), 8);
    for (int fd : silent) ::close(fd);
    ASSERT_TRUE(waitFor([&] { return server_->clients() == 7; }));
    const auto summary = server_->finish();
    EXPECT_EQ(summary.text,
              "Modbus: 23 requests answered, 12 clients served, 4 clients closed to make room (more than 8 at once)");
}

TEST_F(ModbusServerTest, WhatIsNotModbusIsDroppedAndOthersGoOn)
{
    server_->tick(tickOf(3));
    Client good = client();
    // An HTTP request, a frame of another protocol id, headers promising
    // more than a frame can hold or no function code, and a frame left half
    // sent.
    const std::vector<std::vector<std::uint8_t>> table{
        {'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P', '/', '1', '.', '1', '\r', '\n', '\r', '\n'},
        {0, 1, 0, 7, 0, 6, 1, 3, 0, 0, 0, 1},
        {0, 1, 0, 0, 0xFF, 0xF0, 1, 16, 0, 0, 0x7F, 0xFF, 0xFE},
        {0, 1, 0, 0, 0, 255, 1, 16, 0, 0, 0x7F, 0xFF, 0xFE},
        {0, 1, 0, 0, 0, 1, 1},
        {0, 1, 0, 0, 0, 0, 1, 3, 0, 0, 0, 1},
        {0, 1, 0, 0, 0, 6, 1, 3},
    };
    for (const auto& bytes : table) {
        const int fd = rawSocket();
        ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
        EXPECT_TRUE(closedByServer(fd)) << bytes.size();
        ::close(fd);
        EXPECT_TRUE(served(good));
    }
}

TEST_F(ModbusServerTest, AClientSendingAFrameByteByByteDelaysNoOtherClient)
{
    // Each byte waits for another client's answer: a server that waited for
    // the rest of a frame would answer neither. (Frames may take their time
    // here: a loaded machine may be slow over 259 rounds.)
    server_->finish();
    start(ModbusServerOptions{{"127.0.0.1", 0}, 60s, 60s});
    server_->tick(tickOf(9));
    Client other = client();
    struct Case {
        const char* what;
        Bytes frame;
        Bytes answer;
    };
    const std::vector<Case> table{
        {"a read of 2 registers (12 bytes)", frameOf({3, 0, 129, 0, 2}), frameOf({3, 4, 0, 0, 0, 9})},
        {"a write of 123 registers (259 bytes)", longestWrite(), frameOf({0x90, 1})},
    };
    for (const Case& k : table) {
        SCOPED_TRACE(k.what);
        const int fd = rawSocket();
        std::uint16_t got[2]{};
        for (std::uint8_t byte : k.frame) {
            ASSERT_EQ(::send(fd, &byte, 1, MSG_NOSIGNAL), 1);
            ASSERT_EQ(modbus_read_registers(other.get(), 129, 2, got), 2) << modbus_strerror(errno);
            EXPECT_EQ(got[1], 9);
        }
        EXPECT_EQ(answerOn(fd), k.answer);
        ::close(fd);
    }
}

TEST_F(ModbusServerTest, AFrameNotWholeWithinTheFrameLimitIsDroppedThoughBytesKeepComing)
{
    server_->finish();
    start(ModbusServerOptions{{"127.0.0.1", 0}, 60s, 300ms});
    Client other = client();
    // One byte every 20 ms: the whole frame would take over 5 s.
    const Bytes frame = longestWrite();
    const int fd = rawSocket();
    std::size_t sent = 0;
    for (bool closed = false; sent < frame.size() && !closed;) {
        if (::send(fd, &frame[sent], 1, MSG_NOSIGNAL) != 1) break;
        ++sent;
        pollfd p{fd, POLLIN, 0};
        closed = ::poll(&p, 1, 20) > 0;
    }
    EXPECT_LT(sent, frame.size());
    EXPECT_TRUE(closedByServer(fd));
    ::close(fd);
    EXPECT_TRUE(served(other));
}

TEST_F(ModbusServerTest, FinishingDoesNotWaitForAFrameSentByteByByte)
{
    server_->finish();
    start(ModbusServerOptions{{"127.0.0.1", 0}, 60s, 60s});
    const Bytes frame = longestWrite();
    const int fd = rawSocket();
    std::atomic<std::size_t> sent{0};
    std::atomic<bool> stop{false};
    // One byte every 50 ms until the server closes it: the frame would be
    // whole after 13 s.
    std::thread trickler([&] {
        for (std::size_t i = 0; i < frame.size() && !stop; ++i) {
            if (::send(fd, &frame[i], 1, MSG_NOSIGNAL) != 1) return;
            ++sent;
            std::this_thread::sleep_for(50ms);
        }
    });
    EXPECT_TRUE(waitFor([&] { return sent >= 3 && server_->clients() == 1; }));
    const auto summary = server_->finish();
    const std::size_t sentWhenFinished = sent;
    stop = true;
    trickler.join();
    EXPECT_LT(sentWhenFinished, frame.size());
    EXPECT_EQ(summary.text, "Modbus: 0 requests answered, 1 client served");
    EXPECT_TRUE(closedByServer(fd));
    ::close(fd);
}

TEST_F(ModbusServerTest, AClientThatDoesNotTakeItsAnswersIsDroppedAndTicksGoOn)
{
    const int fd = rawSocket();
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    const std::uint8_t read125[] = {0, 1, 0, 0, 0, 6, 1, 3, 0, 0, 0, 125};
    bool dropped = false;
    // It asks on and on and never reads: the server's send buffer fills.
    // (Its own send buffer full for 30 s: the server no longer reads it.)
    for (int i = 0, blocked = 0; i < 200000 && !dropped && blocked < 300; ++i) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 100) > 0 && (p.revents & POLLOUT))
            dropped = ::send(fd, read125, sizeof read125, MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN;
        else
            dropped = (p.revents & (POLLHUP | POLLERR)) != 0, ++blocked;
        server_->tick(tickOf(static_cast<std::uint64_t>(i) + 1));
    }
    EXPECT_TRUE(dropped || closedByServer(fd));
    ::close(fd);
    Client c = client();
    std::uint16_t got[2];
    EXPECT_EQ(modbus_read_registers(c.get(), 129, 2, got), 2);
}

TEST_F(ModbusServerTest, ASilentClientIsDroppedAfterTheIdleLimit)
{
    server_->finish();
    start(ModbusServerOptions{{"127.0.0.1", 0}, 300ms});
    const int fd = rawSocket();
    EXPECT_TRUE(closedByServer(fd));
    ::close(fd);
    EXPECT_TRUE(waitFor([&] { return server_->clients() == 0; }));
}

TEST_F(ModbusServerTest, FinishingWithClientsConnectedDoesNotWaitForThem)
{
    Client c = client();
    const int silent = rawSocket();
    const int half = rawSocket();
    const std::uint8_t part[] = {0, 1, 0, 0};
    ::send(half, part, sizeof part, MSG_NOSIGNAL);
    ASSERT_TRUE(waitFor([&] { return server_->clients() == 3; }));
    server_->finish();
    EXPECT_EQ(server_->clients(), 0);
    EXPECT_TRUE(closedByServer(silent));
    ::close(silent);
    ::close(half);
}

TEST_F(ModbusServerTest, APortInUseIsSaid)
{
    std::string error;
    const auto second = ModbusServer::started(ModbusServerOptions{{"127.0.0.1", server_->port()}}, error);
    EXPECT_FALSE(second);
    EXPECT_EQ(error, "port " + std::to_string(server_->port()) + " of 127.0.0.1 is already in use");
}

TEST(ModbusAddress, AnAddressNotOfThisMachineIsSaid)
{
    std::string error;
    EXPECT_FALSE(ModbusServer::started(ModbusServerOptions{{"192.0.2.1", 1502}}, error));
    EXPECT_EQ(error, "192.0.2.1 is not an address of this machine");
}

} // namespace
