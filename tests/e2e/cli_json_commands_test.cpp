// tavimo-cli --json on the commands that act on controllers and files: each
// line parses, its values are what the simulated controllers hold or were
// made to do, and the text output of every command says the same values.
#include "../core/files/temp_folder.h"
#include "json_lines.h"
#include "run_program.h"

#include "files/ini_document.h"
#include "files/settings_file.h"
#include "settings/settings_model.h"
#include "sim/simulator.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

using nlohmann::json;
using tavimo::files::testing::readAll;
using tavimo::files::testing::TempFolder;
using tavimo::sim::ControllerState;
using tavimo::testkit::jsonLines;
using tavimo::testkit::outputLines;
using tavimo::testkit::ProgramResult;
using tavimo::testkit::runProgram;

// Returns true when every byte is printable ASCII (0x20 to 0x7E) or a newline, and true for an
// empty string. Bytes from 0x80 up fail whether char is signed (they are negative, so below 0x20)
// or unsigned (above 0x7E).
bool pureAscii(const std::string& text)
{
    for (char c : text)
        if (c != '\n' && (c < 0x20 || c > 0x7E)) return false;
    return true;
}

// Each test gets a fresh temporary folder and a simulator with controllers 1 and 4 on one port.
// Controller 1 gets known head codes, limits and off delay, so tests can compare the CLI's output,
// and the changes a command makes, against these values.
class CliJsonCommands : public ::testing::Test {
protected:
    // Setting XDG_CONFIG_HOME to a folder inside the temporary folder keeps the configuration of a
    // CLI that follows the XDG base-directory rule inside this test's folder.
    void SetUp() override
    {
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        // A failed ASSERT in SetUp is fatal, and googletest then skips the test body, because
        // withController needs a started simulator.
        ASSERT_TRUE(sim_.start());
        sim_.withController(1, [](ControllerState& c) {
            c.headIdMode = 1;
            c.headCodes = {"SUS-CODE-0", "FE--CODE-1", "AL--CODE-2"};
            c.memory().upperLimit = 0.5;
            c.memory().lowerLimit = 0.2;
            // Four decimals, like the controller's answers, so the first WT read in the init test
            // returns exactly 0.5, 0.2 and 0.0042.
            c.memory().hysteresis = 0.0042;
            // The init test checks that this off delay of 5 is no longer held after init.
            c.offDelay = 5;
        });
    }

    // Puts --port and the simulator's port in front of every argument list, so each call talks to
    // this test's simulator. The result carries status, stdout and stderr unparsed.
    ProgramResult run(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--port", sim_.portPath()});
        return runProgram(TAVIMO_CLI, args);
    }

    // Failures here are non-fatal EXPECTs, so a wrong status or non-ASCII output is reported and
    // the parsed lines are still returned for the caller's checks. The expected status defaults to
    // 0.
    std::vector<json> cli(std::vector<std::string> args, int status = 0)
    {
        const auto r = run(std::move(args));
        EXPECT_EQ(r.status, status) << r.err;
        EXPECT_TRUE(pureAscii(r.out)) << r.out;
        return jsonLines(r.out);
    }

    // Every file a test names lives in the temporary folder, so nothing is left behind.
    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    // A settings file with every value valid, then `edit` applied.
    std::string settingsFile(const std::string& name,
                             const std::function<void(tavimo::files::IniDocument&)>& edit = {})
    {
        // Builds the text from a default SettingsModel and parses it into an IniDocument, so edit
        // can change single keys. The file is then written in binary mode, so the serialized bytes
        // land unchanged.
        auto doc = tavimo::files::IniDocument::parse(tavimo::files::settingsFileText(tavimo::settings::SettingsModel{}));
        if (edit) edit(doc);
        const std::string file = path(name);
        std::ofstream(file, std::ios::binary) << doc.serialize();
        return file;
    }

    TempFolder folder_;
    tavimo::sim::Simulator sim_{tavimo::sim::SimulatorOptions{{1, 4}}};
};

TEST_F(CliJsonCommands, HeadCodesGetGivesTheControllersCodesEscaped)
{
    // headIdMode 1 from SetUp comes out as "compatible". The three codes appear unchanged.
    EXPECT_EQ(cli({"head-codes", "get", "--id", "1", "--json"}),
              (std::vector<json>{{{"id", 1},
                                  {"mode", "compatible"},
                                  {"sus", "SUS-CODE-0"},
                                  {"fe", "FE--CODE-1"},
                                  {"al", "AL--CODE-2"}}}));

    // Control and non-UTF-8 bytes stay escaped: the line is ASCII and parses.
    const std::string code = "A\xE9\x01\x1b[2JB\xFF!";
    // Only the FE code is replaced, so sus and al stay as SetUp set them.
    sim_.withController(1, [&](ControllerState& c) { c.headCodes[1] = code; });
    const auto r = run({"head-codes", "get", "--id", "1", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The raw text is searched because parsing alone would not show whether the bytes were escaped
    // or written raw. The check also fixes the escapes to uppercase hex digits.
    EXPECT_NE(r.out.find(R"("fe":"A\u00E9\u0001\u001B[2JB\u00FF!")"), std::string::npos) << r.out;
    const auto j = jsonLines(r.out);
    ASSERT_EQ(j.size(), 1u);
    // Each stray byte reads back as the character of its value.
    EXPECT_EQ(j[0].at("fe"), "A\xC3\xA9\x01\x1b[2JB\xC3\xBF!");
}

// init reset the controller's values: the simulator's own state after init must be what get then
// reports.
TEST_F(CliJsonCommands, InitResetsTheValuesGetThenReads)
{
    // Reads the limits before init, so the test can show afterwards that they changed.
    const auto before = cli({"get", "WT", "--id", "1", "--json"});
    ASSERT_EQ(before.at(0).at("values"), (json{0.5, 0.2, 0.0042}));

    // Only controller 1 is named with --ids. Controller 4 is checked below to show it was not
    // initialized.
    EXPECT_EQ(cli({"init", "--ids", "1", "--json"}), (std::vector<json>{{{"id", 1}, {"outcome", "initialized"}}}));
    double upper = 0, lower = 0, hysteresis = 0;
    int initialisations = 0, untouched = 0, offDelay = 0;
    // The simulator's state after init is the reference that the CLI's next get must match.
    sim_.withController(1, [&](ControllerState& c) {
        upper = c.memory().upperLimit;
        lower = c.memory().lowerLimit;
        hysteresis = c.memory().hysteresis;
        initialisations = c.initialisations;
        offDelay = c.offDelay;
    });
    sim_.withController(4, [&](ControllerState& c) { untouched = c.initialisations; });
    EXPECT_EQ(initialisations, 1);
    EXPECT_EQ(untouched, 0);
    const auto after = cli({"get", "WT", "--id", "1", "--json"});
    // The controller answers four decimals.
    auto four = [](double v) { return std::round(v * 1e4) / 1e4; };
    // The simulator holds full doubles, so each is rounded to four decimals before comparing. For
    // example, 0.123456 gives round(1234.56) = 1235, which is 0.1235.
    EXPECT_EQ(after.at(0).at("values"), (json{four(upper), four(lower), four(hysteresis)}));
    EXPECT_NE(after.at(0).at("values"), before.at(0).at("values"));
    EXPECT_EQ(cli({"get", "OD", "--id", "1", "--json"}).at(0).at("values"), (json{offDelay}));
    EXPECT_NE(offDelay, 5);
}

TEST_F(CliJsonCommands, RebootSaysEachControllerAndEachWasRebooted)
{
    // With no --ids, reboot addresses both controllers, and they are reported in ID order.
    EXPECT_EQ(cli({"reboot", "--json"}), (std::vector<json>{{{"id", 1}, {"outcome", "rebooted"}},
                                                            {{"id", 4}, {"outcome", "rebooted"}}}));
    // Each controller's reboot counter is exactly 1, so each was rebooted once and not more.
    for (int id : {1, 4}) {
        int reboots = 0;
        sim_.withController(id, [&](ControllerState& c) { reboots = c.reboots; });
        EXPECT_EQ(reboots, 1) << id;
    }
}

TEST_F(CliJsonCommands, CalibrateStepsAreTheStepsTheControllerGot)
{
    // One calibrate invocation: its extra arguments, the one JSON object it must print, and the
    // step code the simulator must record.
    struct Step {
        std::vector<std::string> args;
        json expected;
        int value; // the CG step the controller received
    } steps[] = {
        {{"--step", "start", "--memory", "current"}, {{"id", 1}, {"step", "start"}, {"memory", "current"}}, 9},
        {{"--step", "zero"}, {{"id", 1}, {"step", "zero"}}, 1},
        {{"--step", "half"}, {{"id", 1}, {"step", "half"}}, 2},
        {{"--step", "full"}, {{"id", 1}, {"step", "full"}}, 3},
        {{"--step", "end"}, {{"id", 1}, {"step", "end"}}, 4},
    };
    // sent grows by one code per step. After the n-th invocation the controller's list must hold
    // the first n codes in order; for example, after "half" it is {9, 1, 2}.
    std::vector<int> sent;
    for (const Step& s : steps) {
        // s.args[1] is the step name, so a failure names the step it happened in.
        SCOPED_TRACE(s.args[1]);
        std::vector<std::string> args{"calibrate", "--id", "1", "--json"};
        // The step arguments go after --json, so the option order does not matter to the CLI.
        args.insert(args.end(), s.args.begin(), s.args.end());
        EXPECT_EQ(cli(args), std::vector<json>{s.expected});
        sent.push_back(s.value);
        std::vector<int> got;
        sim_.withController(1, [&](ControllerState& c) { got = c.calibration.steps; });
        EXPECT_EQ(got, sent);
    }
    // After the five steps ending with "end", the simulator counts one completed calibration.
    int completed = 0;
    sim_.withController(1, [&](ControllerState& c) { completed = c.calibration.completed; });
    EXPECT_EQ(completed, 1);
}

TEST_F(CliJsonCommands, CopyMemoryNamesWhatItCopiedAndTheFileHoldsIt)
{
    // A HOLD_MODE of 3 in the source section makes the copy visible in the destination file.
    const std::string file = settingsFile("C.TSD", [](auto& doc) { doc.setValue("CONTROLLER1-0", "HOLD_MODE", "3"); });
    const std::string out = path("OUT.TSD");
    // The JSON splits each "id:memory" argument into separate fields, e.g. "4:2" becomes to_id 4
    // and to_memory 2.
    EXPECT_EQ(cli({"copy-memory", file, "--from", "1:0", "--to", "4:2", "--out", out, "--yes", "--json"}),
              (std::vector<json>{{{"from_id", 1}, {"from_memory", 0}, {"to_id", 4}, {"to_memory", 2}, {"file", out}}}));
    // The output file is parsed again, and the destination section CONTROLLER4-2 must hold the
    // copied value.
    const auto doc = tavimo::files::IniDocument::parse(readAll(out));
    EXPECT_EQ(doc.value("CONTROLLER4-2", "HOLD_MODE"), "3");

    // Refused (no --yes, no terminal): no object, the file not written.
    const std::string refused = path("NO.TSD");
    // A refusal exits with status 1 and prints no JSON line at all.
    EXPECT_EQ(cli({"copy-memory", file, "--from", "1:0", "--to", "4:1", "--out", refused, "--json"}, 1),
              std::vector<json>{});
    EXPECT_FALSE(std::filesystem::exists(refused));
}

TEST_F(CliJsonCommands, SettingsCheckGivesEachProblemAsKeys)
{
    // Two invalid values in two sections, so the check must report both.
    const std::string file = settingsFile("P.TSD", [](auto& doc) {
        doc.setValue("CONTROLLER1-0", "HOLD_MODE", "7");
        doc.setValue("CALCULATE2", "MODE", "\xE9");
    });
    // run is used instead of cli because the raw text is searched and the status is 1.
    const auto r = run({"settings", "check", file, "--json"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(pureAscii(r.out)) << r.out;
    EXPECT_NE(r.out.find(R"("value":"\u00E9")"), std::string::npos) << r.out;
    // CALCULATE2 comes first though it was edited second, so the report's order is not the order
    // of the edits.
    EXPECT_EQ(jsonLines(r.out),
              (std::vector<json>{{{"section", "CALCULATE2"},
                                  {"key", "MODE"},
                                  {"value", "\xC3\xA9"},
                                  {"problem", "does not parse (the default is used)"},
                                  {"allowed", "0 to 2"}},
                                 {{"section", "CONTROLLER1-0"},
                                  {"key", "HOLD_MODE"},
                                  {"value", "7"},
                                  {"problem", "not in the list"},
                                  {"allowed", "0 to 5"}}}));
    // A file holding only valid defaults gives no lines and status 0.
    EXPECT_EQ(cli({"settings", "check", settingsFile("OK.TSD"), "--json"}), std::vector<json>{});
}

TEST_F(CliJsonCommands, PortsListTheGivenPortFirst)
{
    const auto ports = cli({"ports", "--json"});
    ASSERT_FALSE(ports.empty());
    // The port given with --port is listed first, whatever other ports exist.
    EXPECT_EQ(ports[0], (json{{"port", sim_.portPath()}}));
    const auto labelled = cli({"ports", "--labels", "--json"});
    ASSERT_FALSE(labelled.empty());
    // With --labels, every object gets a label field; the simulator's port has an empty one.
    EXPECT_EQ(labelled[0], (json{{"port", sim_.portPath()}, {"label", ""}}));
}

TEST_F(CliJsonCommands, CaptureSummaryMatchesTheFileItWrote)
{
    const std::string tmd = path("W.TMD"), csv = path("W.CSV");
    // One second of capture writes both the TMD file and a CSV.
    const auto c = cli({"capture", "--seconds", "1", "--out", tmd, "--csv", csv, "--language", "en", "--json"});
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].at("file"), tmd);
    EXPECT_EQ(c[0].at("csv"), csv);
    EXPECT_EQ(c[0].at("limit_reached"), false);
    // These counts must be positive, so the capture actually recorded something.
    EXPECT_GT(c[0].at("records").get<int>(), 0);
    EXPECT_GT(c[0].at("elapsed_ms").get<int>(), 0);
    // Reading the file back finds the blocks and records the capture counted.
    EXPECT_EQ(cli({"wave", "convert", tmd, "--csv", path("again.CSV"), "--language", "en", "--json"}),
              (std::vector<json>{{{"blocks", c[0].at("blocks")}, {"records", c[0].at("records")}}}));
    // The converted CSV matches the capture's CSV byte for byte, so both write CSV the same way.
    EXPECT_EQ(readAll(path("again.CSV")), readAll(csv));

    const auto none = cli({"capture", "--seconds", "0.5", "--out", path("N.TMD"), "--json"});
    ASSERT_EQ(none.size(), 1u);
    // Without --csv the field is present but null. json::at throws on a missing key, so an absent
    // field fails the test.
    EXPECT_TRUE(none[0].at("csv").is_null());
}

// Every command's text and JSON say the same values: the text lines are
// what the JSON objects give, put in the text's form.
TEST_F(CliJsonCommands, TextAndJsonAgreeForEveryCommand)
{
    const std::string tmd = path("T.TMD");
    // The capture file is input for the wave convert case below; only its status is checked here.
    ASSERT_EQ(run({"capture", "--seconds", "0.5", "--out", tmd}).status, 0);
    const std::string settings = settingsFile("S.TSD");
    // A file with invalid values, so the settings check case prints problems and exits with 1.
    const std::string bad = settingsFile("B.TSD", [](auto& doc) {
        doc.setValue("CONTROLLER1-0", "HOLD_MODE", "7");
        doc.setValue("CONTROLLER6-3", "D_SENSE_VALUE_A", "1.5");
    });
    // Strings print bare, and other values print as JSON writes them: 5 gives "5", null gives
    // "null".
    auto s = [](const json& j) { return j.is_string() ? j.get<std::string>() : j.dump(); };
    // Four-decimal values: text always writes four decimals, JSON the number.
    auto fixed4 = [](const json& j) {
        char buf[64];
        // For example, 0.5 gives "0.5000" and 0.0042 gives "0.0042".
        std::snprintf(buf, sizeof buf, "%.4f", j.get<double>());
        return std::string(buf);
    };
    for (int id : {1, 4}) // watch's two runs read the same values
        sim_.withController(id, [id](ControllerState& c) { c.signal.frozen = id == 1 ? 0.3456 : 0.1234; });
    struct Case {
        std::vector<std::string> args;
        // Turns one JSON object into the text that object should produce. The expected status
        // applies to both runs.
        std::function<std::string(const json&)> text; // the text line(s) of one object
        int status = 0;
    } cases[] = {
        {{"ports"}, [&](const json& j) { return s(j.at("port")); }},
        {{"scan"},
         [&](const json& j) {
             return s(j.at("id")) + " " + s(j.at("head_type")) + " " + s(j.at("controller_code")) + " " +
                    s(j.at("version"));
         }},
        {{"get", "WT", "--id", "1"},
         [&](const json& j) {
             std::string t;
             // Joins the values with single spaces and no leading space, e.g. "0.5000 0.2000
             // 0.0042".
             for (const auto& v : j.at("values")) t += (t.empty() ? "" : " ") + fixed4(v);
             return t;
         }},
        {{"set", "HC", "--id", "4"},
         [&](const json& j) {
             double upper = 0;
             sim_.withController(4, [&](ControllerState& c) { upper = c.memory().upperLimit; });
             // Each time this builder is called, it also checks that the reported value is the
             // limit controller 4 now holds.
             EXPECT_EQ(fixed4(j.at("values").at(0)), fixed4(json(upper))); // the limit the controller now holds
             return fixed4(j.at("values").at(0));
         }},
        {{"calc", "get"},
         [&](const json& j) { return s(j.at("id")) + " " + s(j.at("mode")) + " " + s(j.at("partner")); }},
        {{"head-codes", "get", "--id", "1"},
         [&](const json& j) {
             // One object gives four text lines, and the loop appends one final newline.
             return "mode " + s(j.at("mode")) + "\nSUS " + s(j.at("sus")) + "\nFe " + s(j.at("fe")) + "\nAl " +
                    s(j.at("al"));
         }},
        {{"receive", "--out", path("R.TSD"), "--ids", "4"},
         [&](const json& j) { return "ID" + s(j.at("id")) + " " + s(j.at("outcome")); }},
        {{"send", settings, "--ids", "4"},
         [&](const json& j) { return "ID" + s(j.at("id")) + " " + s(j.at("outcome")); }},
        {{"settings", "check", bad},
         [&](const json& j) {
             // For example: "CONTROLLER1-0 HOLD_MODE=7: not in the list; allowed 0 to 5".
             return s(j.at("section")) + " " + s(j.at("key")) + "=" + s(j.at("value")) + ": " + s(j.at("problem")) +
                    "; allowed " + s(j.at("allowed"));
         },
         1},
        {{"wave", "convert", tmd, "--csv", path("T.CSV")},
         [&](const json& j) { return s(j.at("blocks")) + " blocks, " + s(j.at("records")) + " records"; }},
        {{"watch", "--count", "3", "--stats"},
         [&](const json& j) {
             // Tick objects carry a controllers array and statistics objects do not. Each
             // controller adds ",value,judgement", with the value left empty when it is null.
             if (j.contains("controllers")) {
                 std::string t;
                 for (const auto& c : j.at("controllers"))
                     t += "," + (c.at("value").is_null() ? "" : fixed4(c.at("value"))) + "," + s(c.at("judgement"));
                 return t;
             }
             // Statistics objects reduce to the ID and the count, the two columns compared below.
             return s(j.at("id")) + " " + s(j.at("count"));
         }},
    };
    // Each case runs twice, plain and with --json, and the JSON lines build the text the plain run
    // must print.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const auto text = run(c.args);
        auto args = c.args;
        args.push_back("--json");
        const auto j = run(args);
        EXPECT_EQ(text.status, c.status) << text.err;
        EXPECT_EQ(j.status, c.status) << j.err;
        std::string expected;
        for (const auto& o : jsonLines(j.out)) expected += c.text(o) + "\n";
        if (c.args[0] != "watch") {
            // Every command except watch must match the whole stdout exactly.
            EXPECT_EQ(text.out, expected);
            continue;
        }
        // watch: the heading and the elapsed seconds are text only; the
        // statistics table's rows begin with the ID, and count in column 3.
        const auto lines = outputLines(text.out);
        const auto want = outputLines(expected);
        // With --count 3, lines[0] is the heading, lines[1] to lines[3] are the ticks, lines[4] is
        // skipped, and the statistics rows follow.
        ASSERT_EQ(lines.size(), want.size() + 2) << text.out;
        for (std::size_t i = 0; i < 3; ++i) {
            const std::string line = lines[i + 1];
            // Compares from the first comma on, so the time column before it is not compared. If a
            // line has no comma, substr(npos) throws std::out_of_range.
            EXPECT_EQ(line.substr(line.find(',')), want[i]);
        }
        for (std::size_t i = 3; i < want.size(); ++i) {
            // The row offset is i + 2 because want's rows start at index 3, while the text rows
            // start at lines[5].
            std::istringstream row(lines[i + 2]);
            std::string id, unit, count;
            row >> id >> unit >> count;
            EXPECT_EQ(id + " " + count, want[i]);
        }
    }
}

} // namespace
