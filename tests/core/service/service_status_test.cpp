// The status line a service keeps current: the line's state with its time
// and reason, the controllers, the tick rate and each output's state.
#include "service/service_status.h"

#include "recording/recorder.h"
#include "servers/modbus_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace tavimo;

TEST(ServiceStatus, SaysTheLineItsControllersAndEachOutput)
{
    service::ServiceFacts f;
    f.port = "/dev/ttyUSB0";
    f.since = std::chrono::system_clock::now();
    f.line = service::ServiceFacts::Line::Waiting;
    // Only the prefix is compared, because the time after "since" changes on every run.
    EXPECT_EQ(service::statusText(f).rfind("waiting for the line /dev/ttyUSB0 since 20", 0), 0u);

    f.line = service::ServiceFacts::Line::Online;
    f.controllers = {0, 3};
    f.ticksPerSecond = 4.96;
    // A rate of 4.96 must be shown rounded to one decimal, as 5.0.
    EXPECT_EQ(service::statusText(f), "online on /dev/ttyUSB0: controllers 0,3; 5.0 ticks/s");

    const auto folder = std::filesystem::temp_directory_path() / ("tavimo-status-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    sinks::RecorderOptions o;
    o.path = folder / "r.csv";
    sinks::Recorder recorder(o);
    sinks::LiveTick t;
    t.time = std::chrono::system_clock::now();
    t.ids = {0};
    t.readings[0] = sinks::freshReading(1.0, sinks::Judgement::Go);
    // One tick is recorded so the recorder reports "1 line".
    recorder.tick(t);
    std::string error;
    // Port 0 lets the system choose a free port; no client connects, so the server must report 0
    // clients.
    auto modbus = plant::ModbusServer::started({plant::ListenAddress{"127.0.0.1", 0}}, error);
    ASSERT_TRUE(modbus) << error;
    live::StartedOutputs outputs;
    outputs.recorder = &recorder;
    outputs.modbus = modbus.get();
    // f.outputs points at locals, so statusText is called only while the recorder and the server
    // are alive.
    f.outputs = &outputs;
    f.line = service::ServiceFacts::Line::Lost;
    f.why = "no answer for 5 s";
    f.ticksPerSecond = 0;
    const std::string text = service::statusText(f);
    EXPECT_EQ(text.rfind("lost since 20", 0), 0u) << text;
    EXPECT_NE(text.find(" (no answer for 5 s): controllers 0,3; 0.0 ticks/s; recording " + o.path.string() +
                        " (1 line); Modbus 0 clients"),
              std::string::npos)
        << text;
    // Both outputs are finished before their folder is removed.
    modbus->finish();
    recorder.finish();
    std::filesystem::remove_all(folder);
}

} // namespace
