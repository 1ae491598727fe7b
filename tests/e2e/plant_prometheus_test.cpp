// Two lines as a plant runs them: two simulators on pseudo-terminals, each
// with the line's service (tavimo-cli serve with its web server) and Debian's
// Prometheus scraping both every second on loopback, the lines told apart
// by a `line` label from a file-based target list and judged by the
// packaged alert rules. Both lines' values arrive with their controller
// IDs; a line lost (its port gone, or its controllers silent for the lost
// line's 3 s) is down in Prometheus within two scrapes of its service
// saying so, while the other stays up.
#include "../core/files/temp_folder.h"
#include "http_client.h"
#include "mqtt_broker.h"
#include "run_program.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using tavimo::files::testing::readAll;
using tavimo::files::testing::TempFolder;
using tavimo::testkit::BackgroundProgram;
using tavimo::testkit::httpGet;
using tavimo::testkit::StartedProgram;
using tavimo::testkit::waitUntil;

constexpr const char* kPrometheus = "/usr/bin/prometheus";

// The command line of one line's service on the port `pty`, its web server
// on `httpPort`.
std::vector<std::string> lineService(const std::string& pty, int httpPort)
{
    return {"--port", pty, "serve", "--http", "127.0.0.1:" + std::to_string(httpPort)};
}

double unixSeconds()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string percentEncoded(const std::string& text)
{
    std::string out;
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// One line: its simulator with `ids` and its service.
struct Line {
    std::string name;
    std::string ids;
    std::unique_ptr<BackgroundProgram> sim;
    std::unique_ptr<StartedProgram> service;
    int httpPort = 0;
};

class PlantPrometheus : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(kPrometheus)) GTEST_SKIP() << "prometheus is not installed";
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        for (Line& line : lines_) {
            line.sim = std::make_unique<BackgroundProgram>(TAVIMO_SIM, std::vector<std::string>{"--ids", line.ids});
            ASSERT_FALSE(line.sim->firstLine().empty());
            line.httpPort = tavimo::testkit::freeLoopbackPort();
            line.service = std::make_unique<StartedProgram>(TAVIMO_CLI, lineService(line.sim->firstLine(), line.httpPort),
                                                            path(line.name + ".out"), path(line.name + ".err"));
        }
        promPort_ = tavimo::testkit::freeLoopbackPort();
        {
            std::ofstream targets(path("lines.yml"));
            for (const Line& line : lines_)
                targets << "- targets: [\"127.0.0.1:" << line.httpPort << "\"]\n  labels:\n    line: " << line.name
                        << "\n";
            std::ofstream config(path("prometheus.yml"));
            config << "global:\n  scrape_interval: 1s\n  evaluation_interval: 1s\n"
                      "rule_files:\n  - " TAVIMO_PACKAGING_DIR "/prometheus/tavimo-rules.yml\n"
                      "scrape_configs:\n  - job_name: tavimo\n    file_sd_configs:\n      - files: [\""
                   << path("lines.yml") << "\"]\n";
        }
        prometheus_ = std::make_unique<StartedProgram>(
            kPrometheus,
            std::vector<std::string>{"--config.file=" + path("prometheus.yml"), "--storage.tsdb.path=" + path("data"),
                                     "--web.listen-address=127.0.0.1:" + std::to_string(promPort_),
                                     "--log.level=warn"},
            path("prometheus.out"), path("prometheus.err"));
        ASSERT_TRUE(waitUntil([&] { return httpGet(promPort_, "/-/ready").status == 200; }, 30))
            << readAll(path("prometheus.err"));
    }

    void TearDown() override
    {
        for (Line& line : lines_)
            if (line.service) {
                line.service->signal(SIGINT);
                line.service->wait(30);
            }
        if (prometheus_) {
            prometheus_->signal(SIGTERM);
            prometheus_->wait(30);
        }
        for (Line& line : lines_)
            if (line.sim) line.sim->stop();
    }

    // The result of an instant query (empty when it failed).
    json query(const std::string& promql) const
    {
        const auto r = httpGet(promPort_, "/api/v1/query?query=" + percentEncoded(promql));
        if (r.status != 200) return json::array();
        const json j = json::parse(r.body, nullptr, false);
        if (j.is_discarded() || j.value("status", "") != "success") return json::array();
        return j.at("data").at("result");
    }

    // The value of a query that gives one sample; NaN without.
    double scalar(const std::string& promql) const
    {
        const json r = query(promql);
        return r.size() == 1 ? std::stod(r[0].at("value").at(1).get<std::string>()) : std::nan("");
    }

    // The label pairs (line, id) of a query's result.
    std::set<std::pair<std::string, std::string>> lineIds(const std::string& promql) const
    {
        std::set<std::pair<std::string, std::string>> out;
        for (const json& s : query(promql)) out.insert({s.at("metric").value("line", ""), s.at("metric").value("id", "")});
        return out;
    }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    // Both lines up with every controller's value; then line b lost by
    // `lose`, and Prometheus sees it.
    void loseLineB(const std::function<void(BackgroundProgram&)>& lose);

    std::string diagnostics() const
    {
        std::string text = "prometheus:\n" + readAll(path("prometheus.err"));
        for (const Line& line : lines_) text += line.name + ":\n" + readAll(path(line.name + ".err"));
        return text;
    }

    TempFolder folder_;
    Line lines_[2] = {{"a", "0,3", nullptr, nullptr, 0}, {"b", "1,2,5", nullptr, nullptr, 0}};
    std::unique_ptr<StartedProgram> prometheus_;
    int promPort_ = 0;
};

void PlantPrometheus::loseLineB(const std::function<void(BackgroundProgram&)>& lose)
{
    const std::set<std::pair<std::string, std::string>> all{{"a", "0"}, {"a", "3"}, {"b", "1"}, {"b", "2"}, {"b", "5"}};
    ASSERT_TRUE(waitUntil([&] { return lineIds("tavimo_value") == all && scalar("sum(tavimo_line_up)") == 2; }, 45))
        << query("tavimo_value").dump() << "\n" << diagnostics();
    for (const json& s : query("tavimo_value")) EXPECT_EQ(s.at("metric").value("unit", ""), "mm") << s;
    EXPECT_EQ(lineIds("tavimo_reading_state == 1 or tavimo_reading_state == 2"), all);
    EXPECT_EQ(lineIds("up{job=\"tavimo\"} == 1"), (std::set<std::pair<std::string, std::string>>{{"a", ""}, {"b", ""}}));

    const double begun = unixSeconds();
    lose(*lines_[1].sim);
    double lost = 0;
    ASSERT_TRUE(waitUntil([&] { return readAll(path("b.err")).find("line lost") != std::string::npos; }, 30))
        << diagnostics();
    lost = unixSeconds();
    std::printf("line b said lost %.2f s after its controllers went away\n", lost - begun);

    // Line b's samples since it was said lost: the first or the second is 0,
    // and every one after the first 0 is 0.
    json samples;
    ASSERT_TRUE(waitUntil([&] {
        const json r = query("tavimo_line_up{line=\"b\"}[30s]");
        samples = json::array();
        if (r.size() == 1)
            for (const json& s : r[0].at("values"))
                if (s.at(0).get<double>() > lost) samples.push_back(s);
        return samples.size() >= 3;
    }, 30)) << samples.dump() << "\n" << diagnostics();
    std::size_t firstDown = samples.size();
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (samples[i].at(1) == "0" && firstDown == samples.size()) firstDown = i;
    EXPECT_LT(firstDown, 2u) << samples.dump();
    for (std::size_t i = firstDown; i < samples.size(); ++i) EXPECT_EQ(samples[i].at(1), "0") << samples.dump();
    std::printf("scrapes of line b after it was said lost: %s\n", samples.dump().c_str());

    // Line a goes on; line b has no values, every controller lost (4), and
    // its alert is pending.
    EXPECT_EQ(scalar("sum(tavimo_line_up)"), 1);
    EXPECT_EQ(scalar("min_over_time(tavimo_line_up{line=\"a\"}[1m])"), 1);
    EXPECT_TRUE(waitUntil([&] { return lineIds("tavimo_value{line=\"b\"}").empty(); }, 10))
        << query("tavimo_value").dump();
    EXPECT_EQ(lineIds("tavimo_reading_state{line=\"b\"} == 4"),
              (std::set<std::pair<std::string, std::string>>{{"b", "1"}, {"b", "2"}, {"b", "5"}}));
    EXPECT_EQ(lineIds("tavimo_value{line=\"a\"}"), (std::set<std::pair<std::string, std::string>>{{"a", "0"}, {"a", "3"}}));
    EXPECT_TRUE(waitUntil([&] {
        return lineIds("ALERTS{alertname=\"TavimoLineDown\",alertstate=\"pending\"}") ==
               std::set<std::pair<std::string, std::string>>{{"b", ""}};
    }, 10)) << query("ALERTS").dump();
    EXPECT_EQ(query("up{job=\"tavimo\"} == 0").size(), 0u); // the service itself still answers
}

// The simulator ends: its pty is gone, the port says so at once.
TEST_F(PlantPrometheus, ALineWhosePortIsGoneIsDownWithinTwoScrapes)
{
    loseLineB([](BackgroundProgram& sim) { sim.stop(); });
}

// The simulator frozen: the port stays, no controller answers, and the line
// is lost 3 s after the first failure.
TEST_F(PlantPrometheus, ALineWhoseControllersAreSilentIsDownWithinTwoScrapes)
{
    loseLineB([](BackgroundProgram& sim) { sim.signal(SIGSTOP); });
}

} // namespace
