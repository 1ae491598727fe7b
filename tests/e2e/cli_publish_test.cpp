// tavimo-cli watch --publish against a real Mosquitto broker on loopback and
// the simulator on a real pty: every tick's values arrive as JSON equal to
// what the controllers hold, the retained status is "online" while watch
// runs and its last will "offline" after a kill, a broker that goes away
// mid-run costs dropped messages, never the watch, and a violation of the
// control chart's rules arrives as an event on its controller's topic. A
// broker that is not there never costs the serial line, and one frozen
// (SIGSTOP) never holds the end.
#include "../core/files/temp_folder.h"
#include "mqtt_broker.h"
#include "json_lines.h"
#include "known_values.h"
#include "run_program.h"
#include "sim/simulator.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

namespace {

using tavimo::files::testing::readAll;
using tavimo::files::testing::TempFolder;
using tavimo::testkit::MqttBroker;
using tavimo::testkit::runProgram;
using tavimo::testkit::StartedProgram;
using namespace std::chrono_literals;

constexpr const char* kSub = "/usr/bin/mosquitto_sub";

class CliPublish : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        ASSERT_TRUE(broker_.start());
        ASSERT_TRUE(sim_.start());
        tavimo::testkit::holdKnownValues(sim_);
    }

    std::vector<std::string> watch(std::vector<std::string> more) const
    {
        std::vector<std::string> a{"--port", sim_.portPath(), "watch", "--publish", broker_.url("plant/line1")};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }

    // The retained status as a new subscriber gets it.
    std::string status() const
    {
        const auto r = runProgram(kSub, {"-h", "127.0.0.1", "-p", std::to_string(broker_.port()), "-t",
                                         "plant/line1/status", "-C", "1", "-W", "10"});
        return r.out;
    }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    // A subscriber to everything under plant/line1, writing "topic payload"
    // lines to sub.txt; returns once it is subscribed (a marker published
    // now arrives).
    std::unique_ptr<StartedProgram> subscribe() const
    {
        auto sub = std::make_unique<StartedProgram>(
            kSub, std::vector<std::string>{"-h", "127.0.0.1", "-p", std::to_string(broker_.port()), "-t",
                                           "plant/line1/#", "-v"},
            path("sub.txt"), path("sub-err.txt"));
        for (int i = 0; i < 500 && readAll(path("sub.txt")).find("plant/line1/ready") == std::string::npos; ++i) {
            if (i % 50 == 0)
                runProgram("/usr/bin/mosquitto_pub", {"-h", "127.0.0.1", "-p", std::to_string(broker_.port()), "-t",
                                                      "plant/line1/ready", "-m", "x"});
            std::this_thread::sleep_for(10ms);
        }
        return sub;
    }

    // Waits for the clean end's "offline", then ends the subscriber: the
    // messages it got, by topic, in order.
    std::map<std::string, std::vector<std::string>> received(StartedProgram& sub) const
    {
        for (int i = 0; i < 500 && readAll(path("sub.txt")).find("status offline") == std::string::npos; ++i)
            std::this_thread::sleep_for(10ms);
        sub.signal(SIGTERM);
        sub.wait(10);
        std::map<std::string, std::vector<std::string>> byTopic;
        for (const auto& l : tavimo::testkit::outputLines(readAll(path("sub.txt")))) {
            const auto space = l.find(' ');
            byTopic[l.substr(0, space)].push_back(l.substr(space + 1));
        }
        return byTopic;
    }

    TempFolder folder_;
    MqttBroker broker_{folder_.path(), tavimo::testkit::freeLoopbackPort()};
    tavimo::sim::Simulator sim_{tavimo::sim::SimulatorOptions{{0, 3}}};
};

TEST_F(CliPublish, EveryFreshReadingArrivesOnceAsJsonWithTheControllersValues)
{
    const auto sub = subscribe();
    const auto r = runProgram(TAVIMO_CLI, watch({"--count", "20"}));
    ASSERT_EQ(r.status, 0) << r.err;
    // 20 readings of each controller and the state of each, once.
    EXPECT_NE(r.err.find("MQTT: 42 messages published, 0 dropped\n"), std::string::npos) << r.err;
    // The clean end leaves "offline" as the last status message.
    auto texts = received(*sub);
    EXPECT_EQ(texts["plant/line1/status"], (std::vector<std::string>{"online", "offline"}));
    texts.erase("plant/line1/status");
    texts.erase("plant/line1/ready");
    for (const int id : {0, 3}) {
        // Retained, said when it changes: it answered from the first tick on.
        const std::string topic = "plant/line1/ID" + std::to_string(id) + "/state";
        ASSERT_EQ(texts[topic].size(), 1u) << topic;
        const auto state = nlohmann::json::parse(texts[topic].front());
        EXPECT_EQ(state.at("id"), id);
        EXPECT_EQ(state.at("state"), "fresh");
        texts.erase(topic);
    }
    std::map<std::string, std::vector<nlohmann::json>> byTopic;
    for (const auto& [topic, payloads] : texts)
        for (const auto& p : payloads) byTopic[topic].push_back(nlohmann::json::parse(p));
    ASSERT_EQ(byTopic.size(), 2u);
    const std::regex time(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d)");
    for (const auto& [topic, id, value, judgement] :
         {std::tuple{"plant/line1/ID0", 0, 0.3456, "GO"}, std::tuple{"plant/line1/ID3", 3, 0.6543, "HI"}}) {
        SCOPED_TRACE(topic);
        const auto& messages = byTopic[topic];
        ASSERT_EQ(messages.size(), 20u);
        std::string previous;
        for (const auto& m : messages) {
            EXPECT_EQ(m.size(), 8u) << m.dump();
            EXPECT_EQ(m.at("id"), id);
            EXPECT_EQ(m.at("state"), "fresh");
            EXPECT_GE(m.at("age_ms").get<int>(), 0);
            EXPECT_DOUBLE_EQ(m.at("value").get<double>(), value);
            EXPECT_EQ(m.at("unit"), "mm");
            EXPECT_EQ(m.at("judgement"), judgement);
            const std::string t = m.at("time");
            EXPECT_TRUE(std::regex_match(t, time)) << t;
            EXPECT_LT(previous, t);
            previous = t;
        }
    }
}

TEST_F(CliPublish, AViolationOfTheControlRulesIsPublishedAsAnEventOnItsControllersTopic)
{
    // ID0 wavers a little around 0.4 mm for the baseline, then jumps to
    // 0.9 mm, far beyond its control limits. ID3 holds one value: limits
    // without width judge nothing, it has no events.
    sim_.withController(0, [](tavimo::sim::ControllerState& c) {
        c.signal.frozen.reset();
        c.signal.center = 0.4;
        c.signal.amplitude = 0.01;
    });
    const auto sub = subscribe();
    StartedProgram cli(TAVIMO_CLI, watch({"--json", "--stats", "--subgroup", "1", "--baseline", "10"}), path("out.txt"),
                       path("err.txt"));
    const auto ticks = [&] {
        std::vector<nlohmann::json> out;
        for (auto& j : tavimo::testkit::jsonLines(readAll(path("out.txt"))))
            if (j.contains("controllers")) out.push_back(std::move(j));
        return out;
    };
    const auto value0 = [](const nlohmann::json& tick) { return tick.at("controllers").at(0).at("value"); };
    const auto answered = [&] {
        std::size_t n = 0;
        for (const auto& t : ticks()) n += value0(t).is_number();
        return n;
    };
    ASSERT_TRUE(tavimo::testkit::waitUntil([&] { return answered() >= 15; }, 60)) << readAll(path("err.txt"));
    sim_.withController(0, [](tavimo::sim::ControllerState& c) { c.signal.frozen = 0.9; });
    ASSERT_TRUE(tavimo::testkit::waitUntil(
        [&] {
            const auto t = ticks();
            return std::count_if(t.begin(), t.end(), [&](const auto& j) { return value0(j) == 0.9; }) >= 3;
        },
        60));
    cli.signal(SIGINT);
    ASSERT_EQ(cli.wait(30), 0) << readAll(path("err.txt"));
    const auto byTopic = received(*sub);

    // The first tick at 0.9: the subgroup's index counts the answered ticks before it.
    const auto all = ticks();
    std::size_t index = 0, at = 0;
    while (at < all.size() && value0(all[at]) != 0.9) index += value0(all[at++]).is_number();
    ASSERT_LT(at, all.size());
    ASSERT_GT(at, 0u);
    const std::string time = all[at].at("time");
    const std::string where = ",\"index\":" + std::to_string(index) + ",\"time\":\"" + time + "\",";
    ASSERT_TRUE(byTopic.count("plant/line1/ID0/event")) << readAll(path("sub.txt"));
    const auto& events = byTopic.at("plant/line1/ID0/event");
    std::vector<std::string> atJump;
    for (const auto& e : events)
        if (e.find(where) != std::string::npos) atJump.push_back(e);
    ASSERT_FALSE(atJump.empty()) << where << "\n" << readAll(path("sub.txt"));
    // Rule 1 on the individuals chart first; other rules may follow at the
    // same point, depending on where the wave stood.
    EXPECT_EQ(atJump.front(), "{\"rule\":1,\"chart\":\"location\"" + where + "\"value\":0.9}");
    // And the moving range of the jump beyond its limit, when the tick
    // before answered (a missed tick breaks the chain).
    const nlohmann::json before = value0(all[at - 1]);
    const auto dispersion = std::find_if(atJump.begin(), atJump.end(), [](const std::string& e) {
        return e.find("\"chart\":\"dispersion\"") != std::string::npos;
    });
    if (before.is_number()) {
        ASSERT_NE(dispersion, atJump.end()) << where;
        const auto j = nlohmann::json::parse(*dispersion);
        EXPECT_EQ(j, (nlohmann::json{{"rule", 1}, {"chart", "dispersion"}, {"index", index}, {"time", time},
                                     {"value", std::fabs(0.9 - before.get<double>())}}));
        EXPECT_EQ(dispersion->rfind("{\"rule\":1,\"chart\":\"dispersion\"" + where + "\"value\":", 0), 0u);
    } else {
        EXPECT_EQ(dispersion, atJump.end()) << *dispersion;
    }
    EXPECT_EQ(byTopic.count("plant/line1/ID3/event"), 0u);
    const std::string err = readAll(path("err.txt"));
    EXPECT_NE(err.find("; among them " + std::to_string(events.size()) + " events published, 0 dropped\n"),
              std::string::npos)
        << err;
}

TEST_F(CliPublish, RetainedStatusIsOnlineWhileRunningAndTheLastWillOfflineAfterAKill)
{
    StartedProgram cli(TAVIMO_CLI, watch({}), path("out.txt"), path("err.txt"));
    std::string s;
    for (int i = 0; i < 100 && (s = status()) != "online\n"; ++i) std::this_thread::sleep_for(50ms);
    EXPECT_EQ(s, "online\n");
    cli.signal(SIGKILL);
    EXPECT_EQ(cli.wait(10), -1);
    for (int i = 0; i < 100 && (s = status()) != "offline\n"; ++i) std::this_thread::sleep_for(50ms);
    EXPECT_EQ(s, "offline\n");
}

// What a run's lines should have sent to the broker: one message per fresh
// reading, and one per change of a controller's state (held is no change).
// Text lines "t,v0,j0,v3,j3": a value is fresh, two empty cells held, "-"
// no answer.
std::size_t messagesOfTextLines(const std::vector<std::string>& lines)
{
    std::size_t n = 0;
    std::map<std::size_t, std::string> state;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> cells;
        std::stringstream s(lines[i]);
        for (std::string c; std::getline(s, c, ',');) cells.push_back(c);
        if (!lines[i].empty() && lines[i].back() == ',') cells.emplace_back();
        for (std::size_t k = 1; k + 1 < cells.size(); k += 2) {
            const bool fresh = !cells[k].empty();
            n += fresh;
            const std::string now = fresh || cells[k + 1].empty() ? "fresh" : "silent";
            if (state[k] != now) ++n;
            state[k] = now;
        }
    }
    return n;
}

TEST_F(CliPublish, ABrokerLostMidRunDropsMessagesAndWatchGoesOn)
{
    StartedProgram cli(TAVIMO_CLI, watch({"--count", "60"}), path("out.txt"), path("err.txt"));
    // Watching, and publishing: the header and a few ticks are out.
    for (int i = 0; i < 1000 && tavimo::testkit::outputLines(readAll(path("out.txt"))).size() < 4; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(status(), "online\n");
    broker_.stop();
    // Gone until the tool has said so and five more ticks were printed.
    const auto lines = [&] { return tavimo::testkit::outputLines(readAll(path("out.txt"))).size(); };
    ASSERT_TRUE(tavimo::testkit::waitUntil([&] { return readAll(path("err.txt")).find("lost the broker") != std::string::npos; }, 30))
        << readAll(path("err.txt"));
    const std::size_t atLoss = lines();
    ASSERT_TRUE(tavimo::testkit::waitUntil([&] { return lines() >= atLoss + 5; }, 30));
    ASSERT_TRUE(broker_.start()); // the same port: the client finds it again by itself
    EXPECT_EQ(cli.wait(60), 0) << readAll(path("err.txt"));
    const std::string err = readAll(path("err.txt"));
    EXPECT_EQ(tavimo::testkit::outputLines(readAll(path("out.txt"))).size(), 61u); // the header and every tick
    std::smatch m;
    ASSERT_TRUE(std::regex_search(err, m, std::regex(R"(MQTT: (\d+) messages published, (\d+) dropped)"))) << err;
    const int published = std::stoi(m[1]), dropped = std::stoi(m[2]);
    EXPECT_GT(dropped, 0);
    EXPECT_GT(published, 0);
    EXPECT_NE(err.find("lost the broker"), std::string::npos) << err;
    const auto connected = [&] {
        int n = 0;
        for (std::size_t p = 0; (p = err.find("MQTT: connected to", p)) != std::string::npos; ++p) ++n;
        return n;
    }();
    EXPECT_EQ(connected, 2) << err;
    // Every reading and state change once, sent or dropped; the two
    // controllers' retained states sent again at the new connection (and at
    // the first, when a tick came before it).
    const std::size_t expected = messagesOfTextLines(tavimo::testkit::outputLines(readAll(path("out.txt"))));
    const std::size_t again = static_cast<std::size_t>(published + dropped) - expected;
    EXPECT_TRUE(again == 2 || again == 4) << published << " + " << dropped << " for " << expected;
}

TEST_F(CliPublish, ABrokerThatCannotBeReachedIsSaidOnStderrAndWatchGoesOn)
{
    const int port = tavimo::testkit::freeLoopbackPort(); // nobody listens there
    const std::string where = "127.0.0.1:" + std::to_string(port);
    StartedProgram cli(TAVIMO_CLI, {"--port", sim_.portPath(), "watch", "--publish", "mqtt://" + where + "/plant/x"},
                       path("out.txt"), path("err.txt"));
    const std::string said = "tavimo-cli: MQTT: cannot reach the broker " + where + " within 5 s";
    for (int i = 0; i < 3000 && readAll(path("err.txt")).find(said) == std::string::npos; ++i)
        std::this_thread::sleep_for(10ms);
    cli.signal(SIGINT);
    EXPECT_EQ(cli.wait(20), 0);
    const std::string err = readAll(path("err.txt"));
    EXPECT_NE(err.find(said), std::string::npos) << err;
    // Every reading's message and every state's was dropped, none published.
    const auto lines = tavimo::testkit::outputLines(readAll(path("out.txt")));
    EXPECT_GT(lines.size(), 1u);
    const std::size_t messages = messagesOfTextLines(lines);
    EXPECT_NE(err.find("MQTT: 0 messages published, " + std::to_string(messages) + " dropped"), std::string::npos)
        << err << messages;
    EXPECT_EQ(err.find("connected to"), std::string::npos) << err;
}

// Whole lines in a file being written.
std::size_t wholeLines(const std::string& file)
{
    const std::string text = readAll(file);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// With no broker on its port, the publisher's attempts never touch the serial
// line opened after it: watch goes on printing what the controllers hold
// through its attempts and ends as asked. Several runs: the fault this guards
// against showed in most runs, not in all.
TEST_F(CliPublish, AnAbsentBrokerNeverCostsTheSerialLine)
{
    const std::string where = "127.0.0.1:" + std::to_string(tavimo::testkit::freeLoopbackPort());
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        const std::string out = path("out" + std::to_string(run) + ".txt");
        const std::string err = path("err" + std::to_string(run) + ".txt");
        StartedProgram cli(TAVIMO_CLI,
                           {"--port", sim_.portPath(), "watch", "--json", "--publish", "mqtt://" + where + "/plant/x"},
                           out, err);
        const auto ended = [&] { return readAll(err).find("watch ends") != std::string::npos; };
        // Through the attempts of its first seconds, until it says the broker
        // was not reached, and a few ticks more.
        ASSERT_TRUE(tavimo::testkit::waitUntil(
            [&] { return ended() || readAll(err).find("cannot reach the broker " + where) != std::string::npos; }, 60))
            << readAll(err);
        const std::size_t then = wholeLines(out);
        ASSERT_TRUE(tavimo::testkit::waitUntil([&] { return ended() || wholeLines(out) >= then + 5; }, 60))
            << readAll(err);
        cli.signal(SIGTERM);
        EXPECT_EQ(cli.wait(20), 0) << readAll(err);
        const std::string errText = readAll(err);
        EXPECT_EQ(errText.find("watch ends"), std::string::npos) << errText;
        // Every tick shows what the controllers hold (or, on a loaded machine,
        // a value not read again yet), every message of it dropped.
        std::size_t ticks = 0, answered = 0, changes = 0;
        std::map<int, std::string> state;
        for (const auto& j : tavimo::testkit::jsonLines(readAll(out))) {
            if (!j.contains("controllers")) continue;
            ++ticks;
            const auto& c = j.at("controllers");
            ASSERT_EQ(c.size(), 2u) << j.dump();
            for (const auto& [i, value] : {std::pair{0, 0.3456}, std::pair{1, 0.6543}}) {
                const std::string s = c.at(i).at("state") == "held" ? "fresh" : c.at(i).at("state").get<std::string>();
                changes += state[i] != s;
                state[i] = s;
                const auto& v = c.at(i).at("value");
                if (v.is_null()) continue;
                EXPECT_EQ(v.get<double>(), value) << j.dump();
                ++answered;
            }
        }
        EXPECT_GE(ticks, then);
        EXPECT_GT(answered, ticks);
        // Each reading's message and each state's, every one dropped.
        EXPECT_NE(errText.find("MQTT: 0 messages published, " + std::to_string(answered + changes) + " dropped"),
                  std::string::npos)
            << errText;
    }
}

// A broker frozen mid-run (its connection open, nothing read or answered)
// never holds the end: SIGTERM ends watch with exit 0 and its MQTT summary
// within 2 s, as every stop of watch.
TEST_F(CliPublish, AFrozenBrokerNeverHoldsTheEnd)
{
    StartedProgram cli(TAVIMO_CLI, watch({}), path("out.txt"), path("err.txt"));
    std::string s;
    for (int i = 0; i < 100 && (s = status()) != "online\n"; ++i) std::this_thread::sleep_for(50ms);
    ASSERT_EQ(s, "online\n") << readAll(path("err.txt"));
    broker_.freeze();
    // Ticks go on; their messages go to a broker that reads nothing.
    const std::size_t then = wholeLines(path("out.txt"));
    ASSERT_TRUE(tavimo::testkit::waitUntil([&] { return wholeLines(path("out.txt")) >= then + 5; }, 60));
    const auto asked = std::chrono::steady_clock::now();
    cli.signal(SIGTERM);
    const int exit = cli.wait(20);
    const auto took = std::chrono::steady_clock::now() - asked;
    broker_.thaw();
    const std::string err = readAll(path("err.txt"));
    EXPECT_EQ(exit, 0) << err;
    EXPECT_LT(took, 2s) << err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(err, m, std::regex(R"(MQTT: (\d+) messages published, (\d+) dropped\n)"))) << err;
    // A message per reading of each line, and each controller's state once.
    EXPECT_EQ(std::stoul(m[1]) + std::stoul(m[2]),
              2 * (tavimo::testkit::outputLines(readAll(path("out.txt"))).size() - 1) + 2)
        << err;
}

} // namespace
