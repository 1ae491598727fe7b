// tavimo-cli watch --http on loopback with the simulator on a real pty: REST
// answers equal the same tick's --json line, the WebSocket stream carries
// every tick, a client that stops reading is dropped while another goes on,
// the metrics pass promtool and count the violations and lost recording
// lines that happened, the page in headless Chromium shows what REST
// gives, and bad requests get their status codes. Hostile clients: a huge
// WebSocket message, a foreign Host or Origin, half-sent requests, many
// connections from one address and a stalled client at the stop.
#include "../core/files/temp_folder.h"
#include "http_client.h"
#include "json_lines.h"
#include "known_values.h"
#include "run_program.h"
#include "sim/simulator.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <cerrno>

namespace {

using nlohmann::json;
using tavimo::files::testing::readAll;
using tavimo::files::testing::TempFolder;
using tavimo::testkit::httpExchange;
using tavimo::testkit::httpGet;
using tavimo::testkit::httpHandshake;
using tavimo::testkit::runProgram;
using tavimo::testkit::StartedProgram;
using tavimo::testkit::waitUntil;

constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kPromtool = "/usr/bin/promtool";
constexpr const char* kChromium = "/usr/bin/chromium-headless-shell";
const std::string kClients = std::string(TAVIMO_TESTS_DIR) + "/ws_clients.py";

bool haveWebsockets() { return runProgram(kPython, {"-c", "import websockets"}).status == 0; }

// A line of /proc/PID/status in kB ("VmRSS", "VmHWM"); -1 without it.
long statusKb(int pid, const std::string& key)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
    return -1;
}

std::string handshake(const std::string& headers)
{
    return "GET /api/v1/stream HTTP/1.1\r\n" + headers +
           "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
           "Sec-WebSocket-Version: 13\r\n\r\n";
}

// True once the server has closed the connection (what it sent before is
// read and let go); false while it is open.
bool closedByServer(int fd)
{
    char buffer[4096];
    for (;;) {
        const auto n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) continue;
        return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }
}

// The bytes the kernel holds unsent or unacknowledged on the server's side
// of the connection from the client port `clientPort` (/proc/net/tcp); -1
// when there is no such connection.
long serverSendQueue(int serverPort, int clientPort)
{
    std::ifstream in("/proc/net/tcp");
    std::string line;
    std::getline(in, line); // the heading
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        fields >> slot >> local >> remote >> state >> queues;
        if (std::stoi(local.substr(local.find(':') + 1), nullptr, 16) != serverPort ||
            std::stoi(remote.substr(remote.find(':') + 1), nullptr, 16) != clientPort)
            continue;
        return std::stol(queues.substr(0, queues.find(':')), nullptr, 16);
    }
    return -1;
}

class CliHttp : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        ASSERT_TRUE(sim_.start());
        tavimo::testkit::holdKnownValues(sim_);
    }

    // Starts watch --json --http on a free port: the port it said it serves
    // on. `runner`: a program and its options that run the tool (prlimit);
    // `out`: where its output goes (not waited for unless out.txt).
    int start(std::vector<std::string> more = {}, std::vector<std::string> runner = {}, std::string out = {})
    {
        if (out.empty()) out = path("out.txt");
        std::vector<std::string> a{"--port", sim_.portPath(), "watch", "--json", "--http", "127.0.0.1:0"};
        a.insert(a.end(), more.begin(), more.end());
        std::string program = TAVIMO_CLI;
        if (!runner.empty()) {
            a.insert(a.begin(), TAVIMO_CLI);
            a.insert(a.begin(), runner.begin() + 1, runner.end());
            program = runner.front();
        }
        cli_ = std::make_unique<StartedProgram>(program, a, out, path("err.txt"));
        const std::regex serving(R"(HTTP: serving on http://127\.0\.0\.1:(\d+)/)");
        std::smatch m;
        std::string err;
        EXPECT_TRUE(waitUntil([&] { return std::regex_search(err = readAll(path("err.txt")), m, serving); }, 60)) << err;
        const int port = m.empty() ? 0 : std::stoi(m[1]);
        if (out == path("out.txt")) {
            EXPECT_TRUE(waitUntil([&] { return !lines().empty(); }, 60)) << readAll(path("err.txt"));
        }
        return port;
    }

    std::vector<json> lines() const
    {
        std::string out = readAll(path("out.txt"));
        out.erase(out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1); // whole lines only
        return tavimo::testkit::jsonLines(out);
    }

    // watch's --json line of tick `n`, waited for.
    json line(std::uint64_t n) const
    {
        json found;
        EXPECT_TRUE(waitUntil([&] {
            for (const auto& l : lines())
                if (l.at("tick") == n) return (found = l), true;
            return false;
        })) << n;
        return found;
    }

    void TearDown() override
    {
        if (cli_) {
            cli_->signal(SIGINT);
            EXPECT_EQ(cli_->wait(60), 0) << readAll(path("err.txt"));
        }
    }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    TempFolder folder_;
    tavimo::sim::Simulator sim_{tavimo::sim::SimulatorOptions{{0, 3}}};
    std::unique_ptr<StartedProgram> cli_;
};

// The samples of one metric family in a /metrics text: labels ("{...}",
// empty without) to value.
std::map<std::string, std::string> samples(const std::string& metrics, const std::string& family)
{
    std::map<std::string, std::string> out;
    for (const std::string& line : tavimo::testkit::outputLines(metrics)) {
        if (line.rfind(family, 0) != 0) continue;
        const std::string rest = line.substr(family.size());
        if (rest.empty() || (rest[0] != '{' && rest[0] != ' ')) continue;
        const auto space = rest.rfind(' ');
        out[rest.substr(0, space)] = rest.substr(space + 1);
    }
    return out;
}

// The readings with their ages checked (a whole number of milliseconds) and
// taken out, for a comparison of the rest.
json withoutAges(json controllers)
{
    for (json& c : controllers) {
        EXPECT_TRUE(c.at("age_ms").is_number_integer()) << c;
        c.erase("age_ms");
    }
    return controllers;
}

TEST_F(CliHttp, ValuesEqualTheSameTicksJsonLineAndStatsTheHeldValues)
{
    const int port = start();
    for (int i = 0; i < 5; ++i) {
        const auto r = httpGet(port, "/api/v1/values");
        ASSERT_EQ(r.status, 200) << r.head;
        EXPECT_NE(r.head.find("Content-Type: application/json"), std::string::npos) << r.head;
        const json v = json::parse(r.body);
        const json l = line(v.at("tick").get<std::uint64_t>());
        EXPECT_EQ(v.at("time"), l.at("time"));
        EXPECT_EQ(v.at("controllers"), l.at("controllers"));
        EXPECT_EQ(v.at("line"), "online");
        EXPECT_EQ(withoutAges(v.at("controllers")),
                  json::parse(R"([{"id":0,"state":"fresh","value":0.3456,"unit":"mm","judgement":"GO"},
                                  {"id":3,"state":"fresh","value":0.6543,"unit":"mm","judgement":"HI"}])"));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    const auto r = httpGet(port, "/api/v1/stats");
    ASSERT_EQ(r.status, 200);
    const json s = json::parse(r.body);
    ASSERT_EQ(s.size(), 2u) << s;
    for (const auto& [i, id, mean, hiGoLo] : {std::tuple{0, 0, 0.3456, "go"}, std::tuple{1, 3, 0.6543, "hi"}}) {
        const json& c = s.at(static_cast<std::size_t>(i));
        EXPECT_EQ(c.at("id"), id);
        EXPECT_DOUBLE_EQ(c.at("mean").get<double>(), mean);
        EXPECT_GT(c.at("count").get<int>(), 0);
        EXPECT_EQ(c.at(hiGoLo), c.at("count")) << c;
        EXPECT_DOUBLE_EQ(c.at("upper_limit").get<double>(), 0.5);
        EXPECT_DOUBLE_EQ(c.at("lower_limit").get<double>(), 0.2);
    }
}

TEST_F(CliHttp, ALostLineIsSaidWithNoValuesAndComesBack)
{
    const int port = start({"--reconnect"});
    tavimo::sim::Fault silent;
    silent.kind = tavimo::sim::FaultKind::Silence; // every controller, every command
    sim_.addFault(silent);
    json v;
    ASSERT_TRUE(waitUntil([&] { return (v = json::parse(httpGet(port, "/api/v1/values").body)).at("line") == "lost"; }, 60));
    const json l = line(v.at("tick").get<std::uint64_t>());
    EXPECT_EQ(l.at("status"), "lost");
    EXPECT_EQ(v.at("controllers"), l.at("controllers"));
    // No value while the line is lost; the newest readings' ages go on.
    EXPECT_EQ(withoutAges(v.at("controllers")),
              json::parse(R"([{"id":0,"state":"lost","value":null,"unit":"mm","judgement":"-"},
                              {"id":3,"state":"lost","value":null,"unit":"mm","judgement":"-"}])"));
    const std::string metrics = httpGet(port, "/metrics").body;
    EXPECT_NE(metrics.find("\ntavimo_line_up 0\n"), std::string::npos) << metrics;
    EXPECT_EQ(metrics.find("\ntavimo_value{"), std::string::npos) << metrics; // no sample rather than 0
    sim_.clearFaults();
    ASSERT_TRUE(waitUntil([&] { return (v = json::parse(httpGet(port, "/api/v1/values").body)).at("line") == "online"; }, 60));
    EXPECT_EQ(v.at("controllers").at(0).at("value"), 0.3456);
    EXPECT_NE(httpGet(port, "/metrics").body.find("\ntavimo_line_up 1\n"), std::string::npos);
}

TEST_F(CliHttp, TheStreamCarriesConsecutiveTicksEqualToTheJsonLines)
{
    if (!haveWebsockets()) GTEST_SKIP() << "python3-websockets is not installed";
    const int port = start();
    const auto r = runProgram(kPython, {kClients, "stream", std::to_string(port), "15"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto got = tavimo::testkit::jsonLines(r.out);
    ASSERT_EQ(got.size(), 15u);
    for (std::size_t i = 0; i < got.size(); ++i) {
        const auto n = got[i].at("tick").get<std::uint64_t>();
        if (i > 0) {
            EXPECT_EQ(n, got[i - 1].at("tick").get<std::uint64_t>() + 1);
        }
        const json l = line(n);
        EXPECT_EQ(got[i].at("time"), l.at("time"));
        EXPECT_EQ(got[i].at("controllers"), l.at("controllers"));
    }
}

TEST_F(CliHttp, AClientThatStopsReadingIsDroppedWhileAnotherGoesOn)
{
    if (!haveWebsockets()) GTEST_SKIP() << "python3-websockets is not installed";
    const int port = start();
    const auto r = runProgram(kPython, {kClients, "stall", std::to_string(port), path("err.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    const json result = json::parse(r.out);
    const auto reader = result.at("reader");
    ASSERT_GT(reader.size(), 110u); // past the drop and 10 more
    for (std::size_t i = 1; i < reader.size(); ++i)
        ASSERT_EQ(json::parse(reader[i].get<std::string>()).at("tick").get<std::uint64_t>(),
                  json::parse(reader[i - 1].get<std::string>()).at("tick").get<std::uint64_t>() + 1);
    EXPECT_EQ(result.at("code"), 1008);
    EXPECT_EQ(result.at("reason"), "more than 100 ticks behind: dropped");
    EXPECT_EQ(result.at("closed"), true); // its connection ended with the closing frame
    // What the stalled client got before its close is whole consecutive ticks.
    const auto stalled = result.at("stalled");
    ASSERT_FALSE(stalled.empty());
    for (std::size_t i = 1; i < stalled.size(); ++i)
        EXPECT_EQ(json::parse(stalled[i].get<std::string>()).at("tick").get<std::uint64_t>(),
                  json::parse(stalled[i - 1].get<std::string>()).at("tick").get<std::uint64_t>() + 1);
    EXPECT_NE(readAll(path("err.txt")).find("HTTP: 1 WebSocket client(s) more than 100 ticks behind dropped"),
              std::string::npos);
}

TEST_F(CliHttp, MetricsCarryTheValuesAndPassPromtool)
{
    const int port = start();
    const auto r = httpGet(port, "/metrics");
    ASSERT_EQ(r.status, 200);
    EXPECT_NE(r.head.find("Content-Type: text/plain; version=0.0.4"), std::string::npos) << r.head;
    for (const char* sample : {"\ntavimo_value{id=\"0\",unit=\"mm\"} 0.3456\n", "\ntavimo_value{id=\"3\",unit=\"mm\"} 0.6543\n",
                               "\ntavimo_judgement_total{id=\"0\",judgement=\"HI\"} 0\n",
                               "\ntavimo_judgement_total{id=\"3\",judgement=\"GO\"} 0\n", "\ntavimo_line_up 1\n"})
        EXPECT_NE(r.body.find(sample), std::string::npos) << sample << r.body;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.body, m, std::regex("\ntavimo_judgement_total\\{id=\"0\",judgement=\"GO\"\\} (\\d+)\n")));
    EXPECT_GT(std::stoi(m[1]), 0);
    ASSERT_TRUE(std::regex_search(r.body, m, std::regex("\ntavimo_line_transactions_total (\\d+)\n")));
    EXPECT_GT(std::stoi(m[1]), 0);
    EXPECT_NE(r.body.find("\ntavimo_line_failures_total 0\n"), std::string::npos) << r.body;
    if (!std::filesystem::exists(kPromtool)) GTEST_SKIP() << "promtool is not installed: the format is not checked";
    {
        std::ofstream(path("metrics.txt")) << r.body;
    }
    const auto check = runProgram("/bin/sh", {"-c", std::string(kPromtool) + " check metrics < " + path("metrics.txt")});
    EXPECT_EQ(check.status, 0) << check.out << check.err << r.body;
}

// A jump far beyond the control limits: the violation counters per
// controller, rule and chart equal the counts of the process control's own
// report at the end, every judged rule's series there from 0.
TEST_F(CliHttp, MetricsCountTheViolationsTheProcessControlFound)
{
    // ID0 wavers around 0.4 mm for the baseline, then jumps to 0.9 mm; ID3
    // holds one value: limits without width judge nothing.
    sim_.withController(0, [](tavimo::sim::ControllerState& c) {
        c.signal.frozen.reset();
        c.signal.center = 0.4;
        c.signal.amplitude = 0.01;
    });
    const int port = start({"--stats", "--subgroup", "1", "--baseline", "10"});
    const auto answered = [&](const json& value) {
        std::size_t n = 0;
        for (const auto& l : lines())
            if (l.contains("controllers")) n += value.is_null() ? l.at("controllers").at(0).at("value").is_number()
                                                                : l.at("controllers").at(0).at("value") == value;
        return n;
    };
    ASSERT_TRUE(waitUntil([&] { return answered(nullptr) >= 15; }, 60)) << readAll(path("err.txt"));
    sim_.withController(0, [](tavimo::sim::ControllerState& c) { c.signal.frozen = 0.9; });
    ASSERT_TRUE(waitUntil([&] { return answered(0.9) >= 3; }, 60));
    // ID0 silent from now on: no more points, so no more violations.
    tavimo::sim::Fault silent;
    silent.id = 0;
    sim_.addFault(silent);
    std::string metrics;
    ASSERT_TRUE(waitUntil([&] {
        metrics = httpGet(port, "/metrics").body;
        return samples(metrics, "tavimo_reading_state")["{id=\"0\"}"] == "3";
    }, 60)) << metrics;
    const auto counted = samples(metrics, "tavimo_spc_violations_total");
    cli_->signal(SIGINT);
    ASSERT_EQ(cli_->wait(60), 0) << readAll(path("err.txt"));
    cli_.reset();

    // The report's counts per rule and chart (I-MR: I the location, MR the
    // dispersion chart), and 0 for each rule of "we" not found.
    std::map<std::string, std::string> reported;
    for (int id : {0, 3}) {
        for (int rule = 1; rule <= 4; ++rule)
            reported["{id=\"" + std::to_string(id) + "\",rule=\"" + std::to_string(rule) + "\",chart=\"location\"}"] = "0";
        reported["{id=\"" + std::to_string(id) + "\",rule=\"1\",chart=\"dispersion\"}"] = "0";
    }
    std::size_t reports = 0;
    std::uint64_t total = 0;
    for (const json& l : lines()) {
        if (!l.contains("violation_counts")) continue;
        ++reports;
        for (const json& c : l.at("violation_counts")) {
            reported["{id=\"" + std::to_string(l.at("id").get<int>()) + "\",rule=\"" +
                     std::to_string(c.at("rule").get<int>()) + "\",chart=\"" +
                     (c.at("chart") == "I" ? "location" : "dispersion") + "\"}"] =
                std::to_string(c.at("count").get<std::uint64_t>());
            total += c.at("count").get<std::uint64_t>();
        }
    }
    ASSERT_EQ(reports, 2u);
    EXPECT_GT(total, 0u);
    EXPECT_EQ(counted, reported) << metrics;
}

// A recording that cannot grow past three lines (a file-size limit, which
// holds for the tool's other files too: its output goes to /dev/null): the
// lost-lines counter equals the ticks so far less the lines in the file.
TEST_F(CliHttp, MetricsCountTheRecordingsLostLines)
{
    const std::string header = "time,ID0 value [mm],ID0 judgement,ID3 value [mm],ID3 judgement\r\n";
    const std::size_t line = std::string("2026-12-13T17:00:00.000+00:00,0.3456,GO,0.6543,HI\r\n").size();
    const int port = start({"--out", path("line.csv")},
                           {"/usr/bin/prlimit", "--fsize=" + std::to_string(header.size() + 3 * line + line / 2), "--"},
                           "/dev/null");
    ASSERT_TRUE(waitUntil([&] { return readAll(path("err.txt")).find("cannot write") != std::string::npos; }, 60))
        << readAll(path("err.txt"));
    const auto recorded = [&] {
        const std::string file = readAll(path("line.csv"));
        std::size_t n = 0;
        for (auto at = file.find("\r\n"); at != std::string::npos; at = file.find("\r\n", at + 2)) ++n;
        return n - 1; // the header
    };
    ASSERT_EQ(recorded(), 3u);
    std::uint64_t lost = 0;
    int seen = 0;
    EXPECT_TRUE(waitUntil([&] {
        // The metrics of one tick: no tick came between the two values.
        const auto before = json::parse(httpGet(port, "/api/v1/values").body).at("tick").get<std::uint64_t>();
        const std::string metrics = httpGet(port, "/metrics").body;
        const auto after = json::parse(httpGet(port, "/api/v1/values").body).at("tick").get<std::uint64_t>();
        const auto s = samples(metrics, "tavimo_recording_lines_lost_total");
        if (before != after || s.size() != 1 || std::stoull(s.begin()->second) == lost) return false;
        lost = std::stoull(s.begin()->second);
        EXPECT_EQ(s.begin()->first, "");
        EXPECT_EQ(lost, before - recorded()) << metrics;
        return ++seen == 3;
    }, 60));
    cli_->signal(SIGINT);
    EXPECT_EQ(cli_->wait(60), 1); // lines were lost
    cli_.reset();
    EXPECT_EQ(recorded(), 3u);
}

TEST_F(CliHttp, ThePageInAHeadlessBrowserShowsWhatRestGives)
{
    if (!std::filesystem::exists(kChromium)) GTEST_SKIP() << "chromium-headless-shell is not installed";
    const int port = start();
    const auto dom = runProgram(kChromium, {"--no-sandbox", "--disable-gpu", "--user-data-dir=" + path("chromium"),
                                            "--dump-dom", "--virtual-time-budget=3000",
                                            "http://127.0.0.1:" + std::to_string(port) + "/"});
    ASSERT_EQ(dom.status, 0) << dom.err;
    const json v = json::parse(httpGet(port, "/api/v1/values").body);
    for (const auto& c : v.at("controllers")) {
        const std::string id = std::to_string(c.at("id").get<int>());
        char value[32];
        std::snprintf(value, sizeof value, "%.4f", c.at("value").get<double>());
        EXPECT_NE(dom.out.find("id=\"value-" + id + "\">" + value + "<"), std::string::npos) << id << dom.out;
        EXPECT_NE(dom.out.find("id=\"unit-" + id + "\">" + c.at("unit").get<std::string>() + "<"), std::string::npos);
        // The lit lamp is the judgement's, in that controller's box.
        const auto box = dom.out.find("id=\"controller-" + id + "\"");
        ASSERT_NE(box, std::string::npos);
        const std::string lit = "<span class=\"lamp " + c.at("judgement").get<std::string>() + " on\">";
        EXPECT_NE(dom.out.find(lit, box), std::string::npos) << dom.out;
        const auto next = dom.out.find("id=\"controller-", box + 1);
        EXPECT_LT(dom.out.find(lit, box), next);
    }
    EXPECT_NE(dom.out.find(">online<"), std::string::npos) << dom.out;
}

TEST_F(CliHttp, BadRequestsGetTheirStatusCodes)
{
    const int port = start();
    const std::string longQuery(3000, 'q');
    const std::string bigHeader(9000, 'h');
    struct Case {
        std::string request;
        int status;
        std::string header; // a header the answer must carry
    };
    const Case cases[] = {
        {"GET /nope HTTP/1.1\r\n\r\n", 404, ""},
        {"GET /index.html HTTP/1.1\r\n\r\n", 404, ""},
        {"GET /../../etc/passwd HTTP/1.1\r\n\r\n", 404, ""},
        {"GET /api/v1/values/x HTTP/1.1\r\n\r\n", 404, ""},
        {"POST /api/v1/values HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 405, "Allow: GET"},
        {"DELETE /metrics HTTP/1.1\r\n\r\n", 405, "Allow: GET"},
        {"PUT / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 405, "Allow: GET"},
        {"GET /api/v1/stream HTTP/1.1\r\n\r\n", 426, "Upgrade: websocket"},
        {"GET /api/v1/values?" + longQuery + " HTTP/1.1\r\n\r\n", 414, ""},
        {"GET /" + longQuery + " HTTP/1.1\r\n\r\n", 414, ""},
        {"GET / HTTP/1.1\r\nX-Big: " + bigHeader + "\r\n\r\n", 431, ""},
        {"GET /api/v1/values HTTP/1.1\r\n\r\n", 200, "Content-Type: application/json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.substr(0, 60));
        const auto r = httpExchange(port, c.request);
        EXPECT_EQ(r.status, c.status) << r.head;
        if (!c.header.empty()) {
            EXPECT_NE(r.head.find(c.header), std::string::npos) << r.head;
        }
    }
}

TEST_F(CliHttp, ABusyPortOrABadAddressIsRefusedBeforeGoingOnline)
{
    const int held = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(held, 1), 0);
    socklen_t size = sizeof a;
    ::getsockname(held, reinterpret_cast<sockaddr*>(&a), &size);
    const std::string busy = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    struct Case {
        std::string address;
        std::string said;
    };
    for (const auto& c : {Case{busy, "HTTP: cannot listen on " + busy},
                          Case{"300.1.1.1:8080", "must be an IPv4 address"},
                          Case{"example.invalid:8080", "must be an IPv4 address"},
                          Case{"127.0.0.1:", "no port after the colon"}, Case{"70000", "from 0 to 65535"}}) {
        SCOPED_TRACE(c.address);
        const auto r = runProgram(TAVIMO_CLI, {"--port", sim_.portPath(), "watch", "--count", "1", "--http", c.address});
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_EQ(r.out, ""); // never online: no header line
    }
    ::close(held);
}

TEST_F(CliHttp, AMessageOverTheLimitClosesItsClientWith1009WithoutBeingHeld)
{
    if (!haveWebsockets()) GTEST_SKIP() << "python3-websockets is not installed";
    const int port = start();
    const int pid = cli_->pid();
    const long rssBefore = statusKb(pid, "VmRSS");
    const long peakBefore = statusKb(pid, "VmHWM");
    ASSERT_GT(rssBefore, 0);
    // 200 MB announced, 64 MB of it sent.
    const auto r = runProgram(kPython, {kClients, "big", std::to_string(port), "200", "64"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json result = json::parse(r.out);
    EXPECT_EQ(result.at("code"), 1009) << r.out;
    EXPECT_EQ(result.at("reason"), "a message may have at most 4096 bytes");
    // Never more than a small part of what was sent was held at once.
    EXPECT_LT(statusKb(pid, "VmHWM"), std::max(peakBefore, rssBefore + 32 * 1024));
    EXPECT_EQ(httpGet(port, "/api/v1/values").status, 200); // the others go on
}

TEST_F(CliHttp, HostAndOriginMustBeThisServersOwn)
{
    const int port = start({"--http-host", "plant-pc"});
    const std::string p = ":" + std::to_string(port);
    const std::string values = "GET /api/v1/values HTTP/1.1\r\n";
    struct Case {
        std::string request;
        int status;
    };
    const Case cases[] = {
        {values + "Host: evil.example" + p + "\r\n\r\n", 421},          // DNS rebinding
        {values + "Host: 127.0.0.2" + p + "\r\n\r\n", 421},             // not the address listened on
        {values + "Host: 127.0.0.1" + p + "\r\n\r\n", 200},
        {values + "Host: localhost" + p + "\r\n\r\n", 200},
        {values + "Host: Plant-PC" + p + "\r\n\r\n", 200},               // --http-host
        {values + "\r\n", 200},                                           // a plain client without Host
        {values + "Host: 127.0.0.1" + p + "\r\nOrigin: http://evil.example\r\n\r\n", 200}, // no CORS: unreadable
        {handshake("Host: 127.0.0.1" + p + "\r\nOrigin: http://evil.example\r\n"), 403},
        {handshake("Host: 127.0.0.1" + p + "\r\nOrigin: null\r\n"), 403},
        {handshake("Host: 127.0.0.1" + p + "\r\nOrigin: http://127.0.0.1:1" + p + "\r\n"), 403},
        {handshake("Host: evil.example" + p + "\r\nOrigin: http://evil.example" + p + "\r\n"), 421},
        {handshake("Host: 127.0.0.1" + p + "\r\nOrigin: http://127.0.0.1" + p + "\r\n"), 101},
        {handshake("Host: localhost" + p + "\r\nOrigin: http://localhost" + p + "\r\n"), 101},
        {handshake("Host: 127.0.0.1" + p + "\r\n"), 101}, // no Origin: not a browser
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        int fd = -1;
        const auto r = httpHandshake(port, c.request, fd);
        EXPECT_EQ(r.status, c.status) << r.head;
        EXPECT_EQ(r.head.find("Access-Control-"), std::string::npos) << r.head;
        if (fd >= 0) ::close(fd);
    }
}

TEST_F(CliHttp, HalfSentRequestsAndCrowdingClientsHoldNoWorkerLong)
{
    const int port = start();
    // 40 requests from 40 addresses that never finish their head.
    std::vector<int> slow;
    for (int i = 0; i < 40; ++i) {
        const std::string from = "127.0.0." + std::to_string(10 + i);
        const int fd = tavimo::testkit::connectLoopback(port, from.c_str());
        ASSERT_GE(fd, 0) << from;
        const std::string part = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        ASSERT_EQ(::send(fd, part.data(), part.size(), MSG_NOSIGNAL), static_cast<ssize_t>(part.size()));
        slow.push_back(fd);
    }
    EXPECT_EQ(httpGet(port, "/api/v1/values").status, 200);
    for (const int fd : slow) {
        std::string said; // whatever the server answers on the way out
        char buffer[512];
        ssize_t n = 0;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) said.append(buffer, static_cast<std::size_t>(n));
        const bool timedOut = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK); // after 30 s
        EXPECT_FALSE(timedOut) << "still open: " << said;
        ::close(fd);
    }

    // One address with more connections than it may hold: the newest are closed.
    std::vector<int> streams;
    long refused = 0; // closed before its handshake was answered
    for (int i = 0; i < 12; ++i) {
        int fd = -1;
        httpHandshake(port, handshake("Host: 127.0.0.1:" + std::to_string(port) + "\r\n"), fd, "127.0.0.2");
        if (fd >= 0) streams.push_back(fd);
        else ++refused;
    }
    const auto closed = [&] {
        return refused + std::count_if(streams.begin(), streams.end(), [](int fd) { return closedByServer(fd); });
    };
    EXPECT_TRUE(waitUntil([&] { return closed() >= 12 - 8; }, 20)) << closed();
    EXPECT_EQ(closed(), 12 - 8);
    EXPECT_EQ(httpGet(port, "/api/v1/values").status, 200); // another address is served meanwhile
    // The limit reached is said, with the count.
    EXPECT_TRUE(waitUntil([&] {
        return readAll(path("err.txt")).find("HTTP: 4 connection(s) shut: 8 at once from one address is the limit") !=
               std::string::npos;
    })) << readAll(path("err.txt"));
    for (const int fd : streams) ::close(fd);
}

TEST_F(CliHttp, AStopWithAStalledClientEndsWithEverySummary)
{
    const int port = start({"--out", path("rec.csv"), "--modbus", "127.0.0.1:0"});
    // A client that stops reading right after its handshake went out...
    const int stalled = tavimo::testkit::connectLoopback(port, nullptr, 2048);
    ASSERT_GE(stalled, 0);
    const std::string request = handshake("Host: 127.0.0.1:" + std::to_string(port) + "\r\n");
    ASSERT_EQ(::send(stalled, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    sockaddr_in a{};
    socklen_t size = sizeof a;
    ::getsockname(stalled, reinterpret_cast<sockaddr*>(&a), &size);
    const int clientPort = ntohs(a.sin_port);
    // The stall is complete once the server's side holds bytes it cannot
    // get rid of: the same number over a second of ticks.
    long before = -1;
    long now = -1;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
         std::chrono::steady_clock::now() < until && !(now > 0 && now == before);) {
        before = now;
        std::this_thread::sleep_for(std::chrono::seconds(1));
        now = serverSendQueue(port, clientPort);
    }
    ASSERT_TRUE(now > 0 && now == before) << now;
    // ... and a request half sent.
    const int half = tavimo::testkit::connectLoopback(port, "127.0.0.3");
    ASSERT_GE(half, 0);
    ASSERT_GT(::send(half, "GET / HTTP/1.1\r\n", 16, MSG_NOSIGNAL), 0);

    const auto asked = std::chrono::steady_clock::now();
    cli_->signal(SIGTERM);
    const int status = cli_->wait(60);
    const auto took = std::chrono::steady_clock::now() - asked;
    cli_.reset();
    const std::string err = readAll(path("err.txt"));
    EXPECT_EQ(status, 0) << err;
    for (const char* summary : {"tavimo-cli: HTTP: 1 WebSocket client(s) served", " lines recorded",
                                "tavimo-cli: Modbus: "})
        EXPECT_NE(err.find(summary), std::string::npos) << summary << "\n" << err;
    EXPECT_EQ(err.find("ended by signal"), std::string::npos) << err;
    EXPECT_LT(took, std::chrono::seconds(5)); // generous: the end is bounded, not forced
    ::close(stalled);
    ::close(half);
}

} // namespace
