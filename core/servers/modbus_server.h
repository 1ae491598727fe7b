// A Modbus TCP server of the live values, as a live sink: each tick builds a
// fresh register map (plant/modbus_map) that is swapped in under a mutex, so
// a client reading many registers in one request never sees half a tick, and
// the ticking thread never waits for a client. The server runs on a thread
// of its own: one poll loop over the listening socket and up to 8 clients,
// whose bytes it reads without ever waiting for one of them. Each client's
// frame is put together from the length in its MBAP header and answered when
// whole (plant/modbus_answers: 03, 04, 2B/0E device identification,
// exception 01 for the rest). A ninth client takes the place of the one idle
// longest. A client that sends what is not a Modbus TCP frame, leaves a frame
// unfinished a second after its first byte, does not take its answers or says
// nothing for a minute is dropped; finishing never waits for a client.
#pragma once

#include "servers/listen_address.h"

#include "link/host_port.h"
#include "servers/modbus_map.h"
#include "tick/live_sink.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace tavimo::plant {

inline constexpr int kModbusMaxClients = 8;

struct ModbusServerOptions {
    ListenAddress address; // see parseListenAddress
    std::chrono::milliseconds idleLimit{60000}; // a client silent this long is dropped
    std::chrono::milliseconds frameLimit{1000}; // a frame not whole this long after its first byte: dropped
};

class ModbusServer : public sinks::LiveSink {
public:
    // Listening and serving, or nothing with `error` saying why (the port
    // in use, the address not this machine's).
    static std::unique_ptr<ModbusServer> started(const ModbusServerOptions& options, std::string& error);
    ~ModbusServer() override;
    ModbusServer(const ModbusServer&) = delete;
    ModbusServer& operator=(const ModbusServer&) = delete;

    const char* name() const override { return "Modbus"; }
    void tick(const sinks::LiveTick& tick) override;
    void status(sinks::LineStatus status) override;
    sinks::SinkSummary finish() override;

    // The port listened on (the one asked for, or the one given for 0).
    int port() const { return port_; }
    // The address asked for.
    const ListenAddress& address() const { return options_.address; }
    int clients() const { return clients_.load(); }

private:
    ModbusServer(const ModbusServerOptions& options, int listenFd, int wakeFd, int port);
    void stop();
    void serve();

    ModbusServerOptions options_;
    int listenFd_ = -1;
    int wakeFd_ = -1; // an eventfd: finish() wakes the poll loop with it
    int port_ = 0;

    std::mutex mapLock_; // held only to copy the map in or out
    ModbusRegisters map_{};
    std::uint16_t lineCode_ = 0; // the ticking thread's own copy

    std::atomic<int> clients_{0};
    std::atomic<std::uint64_t> answered_{0};
    std::atomic<std::uint64_t> accepted_{0};
    std::atomic<std::uint64_t> displaced_{0}; // closed to make room for a newer client
    std::thread thread_;
};

} // namespace tavimo::plant
