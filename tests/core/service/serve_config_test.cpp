// A service's configuration: a file the window wrote runs as a service with
// the same line and outputs; every value that does not read is named with
// its line and key, and the part it belongs to stays off; what would run is
// described the same exactly when it is the same.
#include "service/serve_config.h"

#include "files/app_config.h"
#include "link/line_settings.h"
#include "publish/live_sink_config.h"
#include "servers/servers_config.h"
#include "stats/spc_config.h"

#include <gtest/gtest.h>

namespace {

using namespace tavimo;

// The writers the window uses fill one document, which is serialized and parsed again, so the
// reader sees the same text a saved file would hold.
TEST(ServeConfig, AFileTheWindowWroteRunsTheSameLineAndOutputs)
{
    files::IniDocument doc;
    files::AppConfig app;
    app.port.PORT_NAME = "/dev/serial/by-id/usb-line1";
    app.port.SPEED = 3;
    app.port.PARITY = 1;
    app.port.STOP_BIT = 1;
    app.port.TIMEOUT = 5;
    app.environment.LANGUAGE = 1;
    app.environment.CSV_SEPARATOR = 1;
    app.environment.DECIMAL_SEPARATOR = 1;
    files::writeAppConfig(doc, app, settings::SettingsModel{});
    doc.setValue("ENVIRONMENT", "LANGUAGE", "1"); // the language choice writes it apart
    sinks::LiveSinkConfig live;
    live.recordFile = "/var/lib/tavimo/line1/line1.csv";
    live.broker = "mqtt://broker.plant:1884";
    live.prefix = "plant/line1";
    live.publish = true;
    sinks::writeLiveSinkConfig(doc, live);
    plant::ServersConfig servers;
    servers[plant::ServerKind::Modbus] = {true, "0.0.0.0:1502"};
    servers[plant::ServerKind::Web] = {true, "127.0.0.1:9101"};
    servers.webHosts = {"line1.plant.example", "line1"};
    plant::writeServersConfig(doc, servers);
    sinks::SpcConfig spcConfig;
    spcConfig.subgroupSize = 4;
    spcConfig.rules = sinks::SpcRules::Nelson;
    spcConfig.baseline = 30;
    spcConfig.spec[2] = spc::SpecLimits{-0.25, 0.75, 0.25};
    sinks::writeSpcConfig(doc, spcConfig);

    const service::ServeConfig c = service::readServeConfig(files::IniDocument::parse(doc.serialize()));
    // The streamed message is evaluated only when the assertion fails, so front() is never taken
    // on an empty list.
    ASSERT_TRUE(c.problems.empty()) << c.problems.front().text();
    EXPECT_EQ(c.line.port, app.port.PORT_NAME);
    EXPECT_EQ(c.line.speed, link::kSpeedChoices[3]);
    // Parity and stop are stored as indices: PARITY 1 must read as "E" and STOP_BIT 1 as "2".
    EXPECT_EQ(c.line.parity, "E");
    EXPECT_EQ(c.line.stop, "2");
    EXPECT_EQ(c.line.timeoutIndex, 5);

    // A record plan exists because RECORD_FILE is set; its separator, decimal and language indices
    // come from the ENVIRONMENT section.
    ASSERT_TRUE(c.plan.record);
    EXPECT_EQ(c.plan.record->path, live.recordFile);
    EXPECT_EQ(c.plan.record->format.separatorIndex, 1);
    EXPECT_EQ(c.plan.record->format.decimalIndex, 1);
    EXPECT_EQ(c.plan.record->language, shell::Language::English);
    ASSERT_TRUE(c.plan.publish);
    EXPECT_EQ(c.plan.publish->host, "broker.plant");
    EXPECT_EQ(c.plan.publish->port, 1884);
    EXPECT_EQ(c.plan.publish->prefix, "plant/line1");
    ASSERT_TRUE(c.plan.modbus);
    EXPECT_EQ(c.plan.modbus->host, "0.0.0.0");
    EXPECT_EQ(c.plan.modbus->port, 1502);
    ASSERT_TRUE(c.plan.http);
    EXPECT_EQ(c.plan.http->port, 9101);
    EXPECT_EQ(c.plan.httpHosts, servers.webHosts);
    ASSERT_TRUE(c.plan.spc);
    // Statistics must run whenever SPC is on.
    EXPECT_TRUE(c.plan.stats);
    EXPECT_EQ(c.plan.spc->subgroupSize, 4);
    EXPECT_EQ(c.plan.spc->baseline, 30u);
    EXPECT_TRUE(c.plan.spc->rules.has(8));
    // The limits for index 2 are written as lower, upper, target; index 1 was never written, so it
    // must stay empty.
    ASSERT_TRUE(c.plan.spcSpecs[2]);
    EXPECT_EQ(c.plan.spcSpecs[2]->lower, -0.25);
    EXPECT_EQ(c.plan.spcSpecs[2]->upper, 0.75);
    EXPECT_EQ(c.plan.spcSpecs[2]->target, 0.25);
    EXPECT_FALSE(c.plan.spcSpecs[1]);

    // Described exactly as it runs; an output changed changes its line only.
    const auto text = service::describeServe(c.line, c.plan);
    ASSERT_EQ(text.size(), 7u); // the line and six outputs
    auto other = c.plan;
    // The copy leaves c.plan untouched, and modbus was asserted present above.
    other.modbus->port = 1503;
    const auto changed = service::describeServe(c.line, other);
    // Entry i must differ exactly when i is 3, so index 3 describes the Modbus output and every
    // other line stays equal.
    for (std::size_t i = 0; i < text.size(); ++i) EXPECT_EQ(text[i] == changed[i], i != 3) << text[i];
}

// Each case is a minimal file with one bad value. It must yield exactly one problem naming its
// key, its line and the start of its message, and it must leave its part of the plan off.
TEST(ServeConfig, EveryValueThatDoesNotReadIsNamedAndItsPartStaysOff)
{
    struct Case {
        const char* file;     // a file holding the one bad value
        std::size_t line;     // where it is
        const char* key;
        // An empty prefix matches any message; the non-empty check below still requires some text.
        const char* why;      // how its message begins
        bool (*off)(const service::ServeConfig&);
    };
    const auto noRecord = [](const service::ServeConfig& c) { return !c.plan.record; };
    const auto noPublish = [](const service::ServeConfig& c) { return !c.plan.publish; };
    const auto noHttp = [](const service::ServeConfig& c) { return !c.plan.http; };
    const auto noModbus = [](const service::ServeConfig& c) { return !c.plan.modbus; };
    const auto noSpc = [](const service::ServeConfig& c) { return !c.plan.spc; };
    // The RS232C cases name no part to check, so any result passes.
    const auto any = [](const service::ServeConfig&) { return true; };
    const Case cases[] = {
        {"[RS232C]\nPARITY=3\n", 2, "PARITY", "3 is out of range; allowed 0 to 2", any},
        {"[RS232C]\nTIMEOUT=two\n", 2, "TIMEOUT", "\"two\" is not a whole number; allowed 0 to 8", any},
        {"[RS232C]\nPORT_NAME=tcp://nowhere\n", 2, "PORT_NAME", "", any},
        {"[LIVE_DATA]\nRECORD_FILE=r.csv\nRECORD_ENCODING=latin1\n", 3, "RECORD_ENCODING",
         "\"latin1\" is neither utf8 nor cp932", noRecord},
        {"[ENVIRONMENT]\nCSV_SEPARATOR=3\n[LIVE_DATA]\nRECORD_FILE=r.csv\n", 2, "CSV_SEPARATOR",
         "3 is out of range; allowed 0 to 2", noRecord},
        {"[LIVE_DATA]\nPUBLISH=1\nPUBLISH_BROKER=http://broker\n", 3, "PUBLISH_BROKER", "", noPublish},
        {"[LIVE_DATA]\nPUBLISH=1\nPUBLISH_PREFIX=line/#\n", 3, "PUBLISH_PREFIX", "", noPublish},
        {"[SERVERS]\nMODBUS=on\n", 2, "MODBUS", "\"on\" is neither 0 nor 1", noModbus},
        {"[SERVERS]\nMODBUS=1\nMODBUS_ADDRESS=plant-pc:502\n", 3, "MODBUS_ADDRESS", "", noModbus},
        {"[SERVERS]\nWEB=1\nWEB_HOSTS=ok,-bad\n", 3, "WEB_HOSTS", "not a host name: -bad", noHttp},
        {"[SPC]\nBASELINE=1\n", 2, "BASELINE", "1 is out of range; allowed 2 to 1000", noSpc},
        {"[SPC]\nID5_LSL=0.5\nID5_USL=0.5\n", 2, "ID5_LSL", "needs both limits as numbers", noSpc},
        {"[SPC]\nID0_USL=1\n", 2, "ID0_LSL", "needs both limits as numbers", noSpc},
        {"[SPC]\nID1_LSL=0\nID1_USL=1\nID1_TARGET=x\n", 4, "ID1_TARGET", "\"x\" is not a number", noSpc},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        const service::ServeConfig c = service::readServeConfig(files::IniDocument::parse(k.file));
        // The guard keeps back() off an empty list when the count is wrong.
        ASSERT_EQ(c.problems.size(), 1u) << (c.problems.empty() ? "" : c.problems.back().text());
        const files::ConfigProblem& p = c.problems.front();
        EXPECT_EQ(p.key, k.key);
        // ID0_USL alone: the limit that is missing is named, which has no line.
        if (std::string(k.key) != "ID0_LSL") {
            EXPECT_EQ(p.line, k.line);
        }
        // rfind with position 0 only tests whether why begins with the expected prefix.
        EXPECT_EQ(p.why.rfind(k.why, 0), 0u) << p.why;
        EXPECT_FALSE(p.why.empty());
        EXPECT_TRUE(k.off(c));
    }
}

} // namespace
