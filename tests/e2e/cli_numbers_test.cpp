// One number rule through every front end, and answers that cannot lie:
// a four-decimal tie written by the user is the same value in the window's
// field, the settings export, the bytes `send` puts on the line and what
// `get` prints back from the simulated controller; an absurd measured value
// is no value in watch's text, JSON and recording; controller text is
// escaped; an answer echoing another selector fails.
#include "../core/files/temp_folder.h"
#include "head_code_cases.h"
#include "run_program.h"

#include "files/ini_document.h"
#include "files/settings_file.h"
#include "settings/settings_model.h"
#include "catalog/catalog.h"
#include "sim/simulator.h"
#include "text/four_decimals.h"
#include "window/number_field.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>


namespace {

using nlohmann::json;
using tavimo::files::testing::readAll;
using tavimo::files::testing::TempFolder;
using tavimo::files::testing::writeAll;
using tavimo::sim::ControllerState;
using tavimo::sim::Fault;
using tavimo::sim::FaultKind;
using tavimo::testkit::outputLines;
using tavimo::testkit::runProgram;

class CliNumbers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        ASSERT_TRUE(sim_.start());
    }

    tavimo::testkit::ProgramResult cli(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--port", sim_.portPath()});
        return runProgram(TAVIMO_CLI, args);
    }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    void addFault(FaultKind kind, const char* command, int id)
    {
        Fault f;
        f.kind = kind;
        f.command = command;
        f.id = id;
        sim_.addFault(f);
    }

    TempFolder folder_;
    tavimo::sim::Simulator sim_{tavimo::sim::SimulatorOptions{{1, 2}}};
};

// The upper limit as the user writes it in a settings file, and the text
// every front end must show for it: the written tie goes away from zero.
TEST_F(CliNumbers, AWrittenTieIsOneValueInTheFieldTheExportTheLineAndTheController)
{
    struct Case {
        const char* written;
        const char* shown;
        const char* s9; // the upper limit field of the WT write
    } cases[] = {
        {"0.00035", "0.0004", "+000.0004"},   {"-0.00035", "-0.0004", "-000.0004"},
        {"0.16005", "0.1601", "+000.1601"},   {"-0.16005", "-0.1601", "-000.1601"},
        {"1.00015", "1.0002", "+001.0002"},   {"-2.50005", "-2.5001", "-002.5001"},
        {"12.34565", "12.3457", "+012.3457"}, {"-0.00004", "0.0000", "+000.0000"},
    };
    const std::string tsd = path("s.TSD"), txt = path("s.TXT");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        // The window's number field, as the user leaves it.
        const auto spec = tavimo::window::NumberFieldSpec::make(-99.9989, 99.9999, 0.8, "0.0000");
        EXPECT_EQ(tavimo::window::leaveField(spec, c.written).text, c.shown);

        auto doc = tavimo::files::IniDocument::parse(tavimo::files::settingsFileText(tavimo::settings::SettingsModel{}));
        doc.setValue("CONTROLLER1-0", "HI_TH_LEVEL", c.written);
        doc.setValue("CONTROLLER1-0", "LO_TH_LEVEL", "-50");
        doc.setValue("CONTROLLER1-0", "HYS_LEVEL", "0.001");
        writeAll(tsd, doc.serialize());

        // The settings export.
        auto r = runProgram(TAVIMO_CLI, {"settings", "export", tsd, txt, "--language", "en"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string exported = readAll(txt);
        const auto section = exported.find("[Setting of  ID 1]");
        ASSERT_NE(section, std::string::npos) << exported;
        const auto line = exported.find("Hi threshold value", section);
        ASSERT_NE(line, std::string::npos) << exported;
        const std::string hiLine = exported.substr(line, exported.find('\r', line) - line);
        EXPECT_EQ(hiLine.substr(hiLine.find('=') + 1), std::string("  ") + c.shown) << hiLine;

        // send: the exact bytes of the judgement limits on the line.
        sim_.clearLog();
        r = cli({"send", tsd, "--ids", "1", "--send-interval", "0"});
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> limits;
        for (const std::string& f : sim_.requestFrames())
            if (f.rfind("%EE#WWT1", 0) == 0) limits.push_back(f.substr(8, 31));
        EXPECT_EQ(limits, std::vector<std::string>{std::string("0:") + c.s9 + " -050.0000 0000.0010"});

        // get: what the controller now holds, printed.
        double held = 0;
        sim_.withController(1, [&](const ControllerState& s) { held = s.memories[0].upperLimit; });
        EXPECT_EQ(tavimo::text::fourDecimalText(held), c.shown);
        r = cli({"get", "HT", "--id", "1"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string(c.shown) + "\n");
    }
}

// A measured value no field can hold (70 nines) is no reading: watch prints
// an empty value and "-", JSON null, the recording an empty cell; the other
// controller's readings go on.
TEST_F(CliNumbers, AnAbsurdMeasuredValueIsNeverShownOrRecorded)
{
    sim_.withController(1, [](ControllerState& c) { c.signal.frozen = 0.25; });
    sim_.withController(2, [](ControllerState& c) { c.signal.frozen = 0.5; });
    addFault(FaultKind::Absurd, "MD", 2);
    const std::string csv = path("r.csv");

    auto r = cli({"watch", "--count", "8", "--out", csv});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = outputLines(r.out);
    ASSERT_EQ(lines.size(), 9u) << r.out;
    EXPECT_EQ(lines[0], "time_s,ID1_value,ID1_judgement,ID2_value,ID2_judgement");
    int ones = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        EXPECT_EQ(l.substr(l.size() - 3), ",,-") << l;
        if (l.find(",0.2500,") != std::string::npos) ++ones;
    }
    EXPECT_GT(ones, 0) << r.out;

    const auto recorded = outputLines(readAll(csv));
    ASSERT_EQ(recorded.size(), 9u);
    for (std::size_t i = 1; i < recorded.size(); ++i) {
        const std::string l = recorded[i].back() == '\r' ? recorded[i].substr(0, recorded[i].size() - 1) : recorded[i];
        EXPECT_EQ(l.substr(l.size() - 3), ",,-") << l;
    }

    r = cli({"watch", "--count", "4", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto jsonLines = outputLines(r.out);
    ASSERT_EQ(jsonLines.size(), 4u);
    for (const auto& l : jsonLines) {
        const json t = json::parse(l);
        EXPECT_EQ(t.at("controllers").at(1).at("id"), 2);
        EXPECT_TRUE(t.at("controllers").at(1).at("value").is_null()) << l;
    }

    // get says the answer is no value, and prints none.
    r = cli({"get", "MD", "--id", "2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
}

// A head code answer echoing another index than the one asked is invalid:
// get fails instead of printing a code for the wrong material.
TEST_F(CliNumbers, AHeadCodeWithAnotherEchoedIndexFails)
{
    sim_.withController(1, [](ControllerState& c) { c.headCodes = {"SUS-CODE-0", "FE--CODE-1", "AL--CODE-2"}; });
    for (int index : {0, 1, 2}) {
        SCOPED_TRACE(index);
        sim_.clearFaults();
        auto r = cli({"get", "GD", "--id", "1", "--selector", std::to_string(index)});
        EXPECT_EQ(r.status, 0) << r.err;
        const char* codes[] = {"0SUS-CODE-0", "1FE--CODE-1", "2AL--CODE-2"};
        EXPECT_EQ(r.out, std::string(codes[index]) + "\n");

        addFault(FaultKind::WrongSelector, "GD", 1);
        r = cli({"get", "GD", "--id", "1", "--selector", std::to_string(index)});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "tavimo-cli: GD: no valid answer from the controller\n");
    }
}

// Controller text with control and non-UTF-8 bytes: the terminal sees them
// escaped, JSON stays ASCII and parses.
TEST_F(CliNumbers, ControllerTextIsEscapedForTheTerminalAndJson)
{
    const std::string code = "A\xE9\x01\x1b[2JB\xFF!";
    ASSERT_EQ(code.size(), 10u);
    sim_.withController(1, [&](ControllerState& c) {
        c.headCodes[0] = code;
        c.headIdMode = 1;
    });

    auto r = cli({"get", "GD", "--id", "1", "--selector", "0"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0A\\xE9\\x01\\x1B[2JB\\xFF!\n");
    r = cli({"head-codes", "get", "--id", "1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(outputLines(r.out).at(1), "SUS A\\xE9\\x01\\x1B[2JB\\xFF!");

    r = cli({"get", "GD", "--id", "1", "--selector", "0", "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    for (char ch : r.out) EXPECT_TRUE(ch == '\n' || (ch >= 0x20 && ch < 0x7F)) << r.out;
    const json j = json::parse(r.out);
    // Each stray byte reads back as the character of its value.
    EXPECT_EQ(j.at("values").at(0).get<std::string>(), "0A\xC3\xA9\x01\x1b[2JB\xC3\xBF!");
}

// The head-code rule of the window's field and the link: `head-codes set`
// sends the code in upper case, and refuses one the link would not send
// before anything is sent, with the catalog's message.
TEST_F(CliNumbers, HeadCodesFollowTheFieldsAndTheLinksRule)
{
    for (const auto& c : tavimo::testkit::kHeadCodeCases) {
        sim_.withController(1, [](ControllerState& s) { s.headCodes[0] = "0123456789"; });
        sim_.clearLog();
        auto r = cli({"head-codes", "set", "--id", "1", "--mode", "compatible", "--sus", c.typed, "--fe", "FE34567890",
                      "--al", "AL34567890"});
        if (c.sent) {
            EXPECT_EQ(r.status, 0) << c.typed << ": " << r.err;
            sim_.withController(1, [&](ControllerState& s) { EXPECT_EQ(s.headCodes[0], c.sent) << c.typed; });
        } else {
            EXPECT_EQ(r.status, 2) << c.typed;
            const auto& catalog = tavimo::shell::Catalog::instance();
            const auto said = [&](tavimo::shell::Language l) {
                return r.err.find("--sus: " + catalog.text(tavimo::shell::Msg::SkipSusInvalidCode, l)) !=
                       std::string::npos;
            };
            EXPECT_TRUE(said(tavimo::shell::Language::English) || said(tavimo::shell::Language::Japanese))
                << c.typed << ": " << r.err;
            EXPECT_EQ(sim_.requestCount(), 0u) << c.typed;
            sim_.withController(1, [&](ControllerState& s) { EXPECT_EQ(s.headCodes[0], "0123456789") << c.typed; });
        }
    }
}

// A code of another length than 10, or a code missing in compatible mode, is
// a usage error before going online: nothing reaches the line, the
// controller keeps its codes and its mode.
TEST_F(CliNumbers, HeadCodesOfAnotherLengthOrMissingAreUsageErrors)
{
    struct Case {
        std::vector<std::string> args;
        const char* said;
    } cases[] = {
        {{"--sus", "ABC", "--fe", "FE34567890", "--al", "AL34567890"}, "--sus: "},
        {{"--sus", "SU34567890", "--fe", "FE345678901", "--al", "AL34567890"}, "--fe: "},
        {{"--sus", "SU34567890", "--fe", "FE34567890", "--al", ""}, "all three codes"},
        {{"--sus", "SU34567890"}, "all three codes"},
    };
    for (const auto& c : cases) {
        sim_.withController(1, [](ControllerState& s) {
            s.headCodes[0] = "0123456789";
            s.headIdMode = 0;
        });
        sim_.clearLog();
        std::vector<std::string> args{"head-codes", "set", "--id", "1", "--mode", "compatible"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = cli(args);
        EXPECT_EQ(r.status, 2) << c.said;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_EQ(sim_.requestCount(), 0u) << c.said;
        sim_.withController(1, [&](ControllerState& s) {
            EXPECT_EQ(s.headCodes[0], "0123456789") << c.said;
            EXPECT_EQ(s.headIdMode, 0) << c.said;
        });
    }
}

} // namespace
