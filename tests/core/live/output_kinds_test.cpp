// The registry of output kinds: every kind a plan asks for is made once, in
// the registry's order, under the name it is registered by, says where it
// runs, and the first that cannot be made stops the start with its label.
#include "live/output_kinds.h"

#include "../../e2e/http_client.h"

#include "servers/http_server.h"
#include "servers/modbus_server.h"
#include "publish/mqtt_publisher.h"
#include "recording/recorder.h"
#include "stats/spc_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

using namespace tavimo;

std::filesystem::path tempFolder()
{
    const auto folder = std::filesystem::temp_directory_path() / ("tavimo-outputs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

TEST(OutputKinds, EveryKindAPlanAsksForIsMadeOnceInOrderUnderItsName)
{
    const auto folder = tempFolder();
    live::OutputPlan plan;
    plan.record = sinks::RecorderOptions{};
    plan.record->path = folder / "r.csv";
    plan.publish = sinks::MqttTarget{"127.0.0.1", 1, "t"}; // nobody there: made all the same
    plan.stats = true;
    plan.spc = spc::SpcOptions{};
    plan.modbus = plant::ListenAddress{"127.0.0.1", 0};
    plan.http = plant::ListenAddress{"127.0.0.1", 0};
    sinks::LiveSinks outputs;
    live::StartedOutputs started;
    std::string error;
    std::vector<std::string> said;
    ASSERT_TRUE(live::startOutputs(plan, {}, outputs, started, error, [&](const std::string& s) { said.push_back(s); }))
        << error;
    ASSERT_EQ(outputs.size(), live::outputKinds().size());
    const std::vector<const sinks::LiveSink*> made{started.recorder, started.publisher, started.modbus,
                                                   started.stats,    started.http,      started.spc};
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(made[i], nullptr);
        EXPECT_STREQ(made[i]->name(), live::outputKinds()[i].name);
        EXPECT_EQ(live::outputKind(live::outputKinds()[i].name), &live::outputKinds()[i]);
    }
    EXPECT_EQ(said, (std::vector<std::string>{
                        "Modbus server on 127.0.0.1:" + std::to_string(started.modbus->port()),
                        "HTTP: serving on http://127.0.0.1:" + std::to_string(started.http->port()) + "/"}));
    EXPECT_GT(started.modbus->port(), 0);
    EXPECT_EQ(live::outputKind("nothing"), nullptr);
    outputs.finish();
    std::filesystem::remove_all(folder);
}

TEST(OutputKinds, TheWebServerAloneBringsTheStatisticsItServes)
{
    live::OutputPlan plan;
    plan.http = plant::ListenAddress{"127.0.0.1", 0};
    sinks::LiveSinks outputs;
    live::StartedOutputs started;
    std::string error;
    ASSERT_TRUE(live::startOutputs(plan, {}, outputs, started, error, nullptr)) << error;
    EXPECT_EQ(outputs.size(), 2u);
    EXPECT_NE(started.stats, nullptr);
    EXPECT_NE(started.http, nullptr);
    EXPECT_EQ(started.recorder, nullptr);
    EXPECT_EQ(started.spc, nullptr);
    outputs.finish();
}

TEST(OutputKinds, TheFirstThatCannotBeMadeStopsTheStartWithItsLabel)
{
    const auto folder = tempFolder();
    struct Case {
        const char* what;
        live::OutputPlan plan;
        std::string error;
        std::size_t madeBefore;
    };
    live::OutputPlan noFolder;
    noFolder.record = sinks::RecorderOptions{};
    noFolder.record->path = folder / "missing" / "r.csv";
    // A file that is not a recording is never appended to.
    const auto notes = folder / "notes.csv";
    { std::ofstream(notes) << "my own notes\n"; }
    live::OutputPlan notARecording;
    notARecording.record = sinks::RecorderOptions{};
    notARecording.record->path = notes;
    // The Modbus port taken by a server made before it.
    std::string error;
    auto holder = plant::ModbusServer::started({plant::ListenAddress{"127.0.0.1", 0}}, error);
    ASSERT_TRUE(holder) << error;
    live::OutputPlan busy;
    busy.stats = true;
    busy.record = sinks::RecorderOptions{};
    busy.record->path = folder / "r.csv";
    busy.modbus = plant::ListenAddress{"127.0.0.1", holder->port()};
    const std::string before = [&] {
        std::ifstream in(notes);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    for (const Case& c : {Case{"no folder", noFolder, "--out: " + (folder / "missing" / "r.csv").string() + ": no such folder", 0},
                          Case{"not a recording", notARecording, "--out: ", 0},
                          Case{"busy", busy, "--modbus: port " + std::to_string(holder->port()) + " of 127.0.0.1 is already in use", 1}}) {
        SCOPED_TRACE(c.what);
        sinks::LiveSinks outputs;
        live::StartedOutputs started;
        std::string why;
        EXPECT_FALSE(live::startOutputs(c.plan, {}, outputs, started, why, nullptr));
        EXPECT_EQ(why.rfind(c.error, 0), 0u) << why;
        EXPECT_EQ(outputs.size(), c.madeBefore); // the recording made before it stays
        outputs.finish();
    }
    std::ifstream in(notes);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
    holder->finish();
    std::filesystem::remove_all(folder);
}

sinks::LiveTick tickOf(std::uint64_t number, double value)
{
    sinks::LiveTick t;
    t.time = std::chrono::system_clock::now();
    t.number = number;
    t.ids = {0};
    t.readings[0] = sinks::freshReading(value, sinks::Judgement::Go);
    return t;
}

// A configuration read again: what changed is made anew, what did not runs
// on (the same recording goes on line after line), new statistics bring a
// new web server (the old one served the statistics let go), a kind that
// cannot be made stays off with its label, and an empty plan ends them all.
TEST(OutputKinds, AChangedPlanRemakesOnlyTheKindsWhoseSetupChanged)
{
    const auto folder = tempFolder();
    live::OutputPlan first;
    first.record = sinks::RecorderOptions{};
    first.record->path = folder / "r.csv";
    first.modbus = plant::ListenAddress{"127.0.0.1", 0};
    sinks::LiveSinks outputs;
    live::StartedOutputs started;
    std::string error;
    ASSERT_TRUE(live::startOutputs(first, {}, outputs, started, error, nullptr)) << error;
    outputs.tick(tickOf(1, 0.25));
    const sinks::Recorder* recorder = started.recorder;

    live::OutputPlan second = first;
    second.modbus = plant::ListenAddress{"127.0.0.2", 0};
    second.http = plant::ListenAddress{"127.0.0.1", 0};
    std::vector<std::string> said;
    const auto say = [&](const std::string& s) { said.push_back(s); };
    ASSERT_TRUE(live::changeOutputs(first, second, {}, outputs, started, error, say)) << error;
    EXPECT_EQ(started.recorder, recorder) << "the recording was not touched";
    ASSERT_NE(started.modbus, nullptr);
    EXPECT_EQ(started.modbus->address().host, "127.0.0.2");
    ASSERT_NE(started.http, nullptr);
    ASSERT_NE(started.stats, nullptr);
    EXPECT_EQ(outputs.size(), 4u);
    EXPECT_EQ(said, (std::vector<std::string>{
                        "Modbus: 0 requests answered, 0 clients served",
                        "Modbus server on 127.0.0.2:" + std::to_string(started.modbus->port()),
                        "HTTP: serving on http://127.0.0.1:" + std::to_string(started.http->port()) + "/"}));
    outputs.tick(tickOf(2, 0.5));
    EXPECT_EQ(started.recorder->linesWritten(), 2u);

    // Other statistics: the web server that served the old ones is made anew.
    live::OutputPlan third = second;
    third.statsLast = 10;
    const int httpPort = started.http->port();
    ASSERT_TRUE(live::changeOutputs(second, third, {}, outputs, started, error, nullptr)) << error;
    ASSERT_NE(started.http, nullptr);
    EXPECT_NE(started.http->port(), httpPort);
    EXPECT_EQ(started.recorder, recorder);
    outputs.tick(tickOf(3, 0.75));

    // A Modbus address in use: that kind stays off, named by its label.
    std::string why;
    auto holder = plant::ModbusServer::started({plant::ListenAddress{"127.0.0.1", 0}}, why);
    ASSERT_TRUE(holder) << why;
    live::OutputPlan fourth = third;
    fourth.modbus = plant::ListenAddress{"127.0.0.1", holder->port()};
    EXPECT_FALSE(live::changeOutputs(third, fourth, {}, outputs, started, error, nullptr));
    EXPECT_EQ(error.rfind("--modbus: ", 0), 0u) << error;
    EXPECT_EQ(started.modbus, nullptr);
    EXPECT_NE(started.http, nullptr);
    holder->finish();

    // Nothing wanted: everything ends; the one recording holds every tick.
    ASSERT_TRUE(live::changeOutputs(fourth, {}, {}, outputs, started, error, say)) << error;
    EXPECT_EQ(outputs.size(), 0u);
    EXPECT_EQ(started.recorder, nullptr);
    EXPECT_EQ(started.http, nullptr);
    std::ifstream in(folder / "r.csv");
    const std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text; // a header and three ticks
    std::filesystem::remove_all(folder);
}

// The line of a metric in the web server's /metrics, empty without one.
std::string metricLine(const plant::HttpServer& server, const std::string& name)
{
    const std::string body = testkit::httpGet(server.port(), "/metrics").body;
    const auto at = body.find("\n" + name + " ");
    return at == std::string::npos ? std::string() : body.substr(at + 1, body.find('\n', at + 1) - at - 1);
}

// A web server that runs on through a changed plan counts the lost lines of
// the recording that runs now: one made anew from 0, none without one or
// when the new one cannot be made, and never the one finished; and the
// violation series of the rules judged now.
TEST(OutputKinds, AWebServerThatRunsOnCountsWhatRunsNow)
{
    const auto folder = tempFolder();
    std::filesystem::create_directories(folder / "gone");
    live::OutputPlan first;
    first.record = sinks::RecorderOptions{};
    first.record->path = folder / "gone" / "r.csv";
    first.http = plant::ListenAddress{"127.0.0.1", 0};
    sinks::LiveSinks outputs;
    live::StartedOutputs started;
    std::string error;
    ASSERT_TRUE(live::startOutputs(first, {}, outputs, started, error, nullptr)) << error;
    std::filesystem::remove_all(folder / "gone"); // no line can be written now
    outputs.tick(tickOf(1, 0.25));
    outputs.tick(tickOf(2, 0.25));
    ASSERT_NE(started.http, nullptr);
    const plant::HttpServer* server = started.http;
    EXPECT_EQ(started.recorder->linesLost(), 2u);
    EXPECT_EQ(metricLine(*server, "tavimo_recording_lines_lost_total"), "tavimo_recording_lines_lost_total 2");

    live::OutputPlan second = first;
    second.record->path = folder / "r.csv";
    ASSERT_TRUE(live::changeOutputs(first, second, {}, outputs, started, error, nullptr)) << error;
    ASSERT_EQ(started.http, server) << "the web server runs on";
    outputs.tick(tickOf(3, 0.25));
    EXPECT_EQ(started.recorder->linesWritten(), 1u);
    EXPECT_EQ(metricLine(*server, "tavimo_recording_lines_lost_total"), "tavimo_recording_lines_lost_total 0");

    // A recording that cannot be made: the one before is finished, and the
    // web server counts none.
    live::OutputPlan refused = second;
    refused.record->path = folder / "missing" / "r.csv";
    EXPECT_FALSE(live::changeOutputs(second, refused, {}, outputs, started, error, nullptr));
    EXPECT_EQ(started.recorder, nullptr);
    ASSERT_EQ(started.http, server);
    outputs.tick(tickOf(4, 0.25));
    EXPECT_EQ(metricLine(*server, "tavimo_recording_lines_lost_total"), "");

    live::OutputPlan third = second;
    third.record.reset();
    third.stats = true;
    third.spc = spc::SpcOptions{};
    third.spc->rules = spc::RuleSet::none().with(1);
    ASSERT_TRUE(live::changeOutputs(refused, third, {}, outputs, started, error, nullptr)) << error;
    ASSERT_EQ(started.http, server);
    outputs.tick(tickOf(5, 0.25));
    EXPECT_EQ(metricLine(*server, "tavimo_recording_lines_lost_total"), "");
    EXPECT_EQ(metricLine(*server, "tavimo_spc_violations_total{id=\"0\",rule=\"1\",chart=\"location\"}"),
              "tavimo_spc_violations_total{id=\"0\",rule=\"1\",chart=\"location\"} 0");
    outputs.finish();
    std::filesystem::remove_all(folder);
}

} // namespace
