// tavimo-cli send of a settings file edited by hand, against the simulator
// on a pty: a value a command cannot carry fails its controller's step (the
// controller keeps what it held, nothing of that item is written), a head
// type outside the list skips the controller as a head mismatch, the other
// controller is still sent, and the exit status is 1.
#include "run_program.h"

#include "files/ini_document.h"
#include "files/settings_file.h"
#include "settings/settings_model.h"
#include "sim/simulator.h"

#include <cstdio>
#include <ostream>
#include <gtest/gtest.h>
#include <unistd.h>

using tavimo::testkit::runProgram;

namespace {

using tavimo::sim::ControllerState;

// One row per hand-edited item: the section, key and value put into the file, the number expected
// after "ID1 failed", the message expected on standard error, and the write mnemonic that must not
// reach controller 1. preset gives controller 1's item a known value before the send, and item
// reads that value back so the test can compare it before and after.
struct SendCase {
    const char* name;
    const char* section; // of controller 1, whose memory is 0
    const char* key;
    const char* value;
    int outcome;
    const char* message;
    const char* mnemonic; // nullptr: nothing at all may be written to controller 1
    void (*preset)(ControllerState&);
    int (*item)(const ControllerState&);
};

// Each case's preset gives the item a value of its own, so any write of the item, with the file's
// value or another, would show as a change. MemoryNumber has no mnemonic, so the check afterwards
// looks for any write at all to controller 1.
const SendCase kCases[] = {
    {"HoldMode", "CONTROLLER1-0", "HOLD_MODE", "7", 12, "Fails in the transmission of a message of a hold mode.", "HM",
     [](ControllerState& c) { c.memories[0].holdMode = 3; }, [](const ControllerState& c) { return c.memories[0].holdMode; }},
    {"Average", "CONTROLLER1-0", "AVERAGE", "20", 22, "Fails in the transmission of a message of average frequency.",
     "AV", [](ControllerState& c) { c.memories[0].average = 9; },
     [](const ControllerState& c) { return c.memories[0].average; }},
    {"Material", "CONTROLLER1-0", "METAL_TYPE", "3", 21, "Fails in the transmission of a message of search materials.",
     "MT", [](ControllerState& c) { c.memories[0].material = 2; },
     [](const ControllerState& c) { return c.memories[0].material; }},
    {"TriggerMode", "CONTROLLER1-0", "TRIG_MODE", "4", 13, "Fails in the transmission of a message of a trigger mode.",
     "TG", [](ControllerState& c) { c.memories[0].triggerMode = 1; },
     [](const ControllerState& c) { return c.memories[0].triggerMode; }},
    {"ApplicationMode", "CONTROLLER1-0", "APPLI_MODE", "5", 11,
     "Fails in the transmission of a message of an application mode.", "AP",
     [](ControllerState& c) { c.memories[0].applicationMode = 3; },
     [](const ControllerState& c) { return c.memories[0].applicationMode; }},
    {"OffDelay", "CONTROLLER1", "OFF_DELAY", "-1", 5, "Fails in the transmission of a message of output delay time.",
     "OD", [](ControllerState& c) { c.offDelay = 4; }, [](const ControllerState& c) { return c.offDelay; }},
    {"Interference", "CONTROLLER1", "KANSYOUBOUSHI", "3", 3,
     "Fails in the transmission of a message of mutual interference prevention.", "KB",
     [](ControllerState& c) { c.interference = 2; }, [](const ControllerState& c) { return c.interference; }},
    {"DisplayScalingMode", "CONTROLLER1-0", "D_SCALE_MODE", "4", 7,
     "Fails in the transmission of a message of scaling initialize.", "SD",
     [](ControllerState& c) { c.memories[0].display.mode = 3; },
     [](const ControllerState& c) { return c.memories[0].display.mode; }},
    {"MemoryNumber", "CONTROLLER1", "MEMORY_NO", "5", 2, "Fails in a change of memory number.", nullptr,
     [](ControllerState& c) { c.currentMemory = 2; }, [](const ControllerState& c) { return c.currentMemory; }},
};

// Lets gtest name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const SendCase& c, std::ostream* os) { *os << c.name; }

class SendHandEdited : public ::testing::TestWithParam<SendCase> {
protected:
    void SetUp() override
    {
        tavimo::sim::SimulatorOptions o;
        // Only controllers 1 and 2 are on the line, so the program's output has one line for each
        // of these two.
        o.ids = {1, 2};
        sim_ = std::make_unique<tavimo::sim::Simulator>(o);
        ASSERT_TRUE(sim_->start());
        // The process id keeps two runs of this binary at the same time from sharing one file.
        file_ = ::testing::TempDir() + "tavimo-e2e-send-" + std::to_string(::getpid()) + ".TSD";
    }
    void TearDown() override
    {
        sim_->stop();
        // Runs even when the file was never written; the result of remove is not looked at.
        std::remove(file_.c_str());
    }

    // A file as the program writes it (every controller HT-01, memory 0)
    // with one value edited.
    void writeFile(const char* section, const char* key, const char* value)
    {
        // Start from the whole text the program writes for a default model, so every key except
        // the edited one keeps its default.
        auto doc = tavimo::files::IniDocument::parse(tavimo::files::settingsFileText(tavimo::settings::SettingsModel{}));
        // The edit must land on a key the file already has, so a misspelled section or key fails
        // here instead of sending an unchanged file.
        ASSERT_TRUE(doc.value(section, key));
        doc.setValue(section, key, value);
        writeText(doc.serialize());
    }

    void writeText(const std::string& text)
    {
        // Binary mode writes the serialized text byte for byte, with its line ends as they are.
        FILE* f = std::fopen(file_.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    tavimo::testkit::ProgramResult send()
    {
        return runProgram(TAVIMO_CLI, {"--port", sim_->portPath(), "send", file_, "--send-interval", "0"});
    }

    // Writes to controller 1 ("%EE#W" + mnemonic + "1"...), in order.
    std::vector<std::string> writesToOne(const char* mnemonic) const
    {
        // Index 7 is fixed. In "%EE#WHM1..." it is the id right after the two-letter mnemonic, and
        // it is the same character when the mnemonic is null and the prefix is only "%EE#W". So
        // both forms keep only writes to controller 1.
        const std::string prefix = std::string("%EE#W") + (mnemonic ? mnemonic : "");
        std::vector<std::string> out;
        for (const std::string& f : sim_->requestFrames())
            if (f.rfind(prefix, 0) == 0 && f.size() > 7 && f[7] == '1') out.push_back(f);
        return out;
    }

    std::unique_ptr<tavimo::sim::Simulator> sim_;
    std::string file_;
};

TEST_P(SendHandEdited, TheItemFailsItsControllerAndIsNotWritten)
{
    const SendCase& c = GetParam();
    int before = 0;
    // withController returns false when the id is not on the line, so this also asserts that
    // controller 1 exists before the preset runs.
    ASSERT_TRUE(sim_->withController(1, [&](ControllerState& s) {
        c.preset(s);
        before = c.item(s);
    }));
    writeFile(c.section, c.key, c.value);

    const auto r = send();

    EXPECT_EQ(r.status, 1) << r.err;
    // One output line per controller on the line, in id order: controller 1 fails with the case's
    // number, and controller 2, whose file values are untouched, is still sent.
    EXPECT_EQ(r.out, "ID1 failed " + std::to_string(c.outcome) + "\nID2 sent\n");
    // The standard-error block gives the id, the item's message and then the skip notice, in that
    // order and on separate lines.
    EXPECT_NE(r.err.find(std::string("ID1\n") + c.message + "\nSkip with this controller."), std::string::npos)
        << r.err;
    // The controller keeps the value from the preset, not the file's value and not a default.
    sim_->withController(1, [&](ControllerState& s) { EXPECT_EQ(c.item(s), before); });
    EXPECT_EQ(writesToOne(c.mnemonic), std::vector<std::string>{});
}

// The generator makes each case's name part of the test name, for example
// Items/SendHandEdited.TheItemFailsItsControllerAndIsNotWritten/HoldMode.
INSTANTIATE_TEST_SUITE_P(Items, SendHandEdited, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// SENSOR_TYPE=7 names no head: the controller (an HT-01) is skipped as a
// head mismatch and nothing is written to it.
TEST_F(SendHandEdited, HeadTypeSevenSkipsTheControllerAsAHeadMismatch)
{
    writeFile("CONTROLLER1", "SENSOR_TYPE", "7");
    // This holdMode is preset to 3; if it is still 3 afterwards, the skip also kept the memory's
    // items from being written, not only the head type.
    ASSERT_TRUE(sim_->withController(1, [](ControllerState& s) { s.memories[0].holdMode = 3; }));

    const auto r = send();

    EXPECT_EQ(r.status, 1) << r.err;
    // 100 is the outcome of a head mismatch, apart from the item outcomes in kCases.
    EXPECT_EQ(r.out, "ID1 failed 100\nID2 sent\n");
    EXPECT_NE(r.err.find("ID1\nHead classification does not agree.\nSkip."), std::string::npos) << r.err;
    EXPECT_EQ(writesToOne(nullptr), std::vector<std::string>{});
    sim_->withController(1, [](ControllerState& s) {
        // The head type stays at the simulator's own value; the file's 7 was never written.
        EXPECT_EQ(s.headType, 0);
        EXPECT_EQ(s.memories[0].holdMode, 3);
    });
}

// settings check names every value it cannot use, with what is allowed, and
// exits 1; the same file without them passes with exit 0.
TEST_F(SendHandEdited, SettingsCheckListsTheBadValuesAndExitsOne)
{
    // Three kinds of problem are planted: values outside a list, a value that does not parse, and
    // a number out of range.
    auto doc = tavimo::files::IniDocument::parse(tavimo::files::settingsFileText(tavimo::settings::SettingsModel{}));
    doc.setValue("CONTROLLER1-0", "HOLD_MODE", "7");
    doc.setValue("CALCULATE2", "MODE", "abc");
    doc.setValue("CONTROLLER6", "SENSOR_TYPE", "7");
    doc.setValue("CONTROLLER6-3", "D_SENSE_VALUE_A", "1.5");
    writeText(doc.serialize());

    auto r = runProgram(TAVIMO_CLI, {"settings", "check", file_});
    EXPECT_EQ(r.status, 1) << r.err;
    // The lines come in section order (CALCULATE2 before CONTROLLER1-0), not in the order the
    // values were set. A value that does not parse still counts as an error, though the default is
    // used for it.
    EXPECT_EQ(r.out, "CALCULATE2 MODE=abc: does not parse (the default is used); allowed 0 to 2\n"
                     "CONTROLLER1-0 HOLD_MODE=7: not in the list; allowed 0 to 5\n"
                     "CONTROLLER6 SENSOR_TYPE=7: not in the list; allowed 0 to 6\n"
                     "CONTROLLER6-3 D_SENSE_VALUE_A=1.5: out of range; allowed 0 to 1.1\n");

    // writeFile starts again from the defaults, so the four planted values are gone. 5 is the top
    // of the allowed 0 to 5, so a value on the edge passes.
    writeFile("CONTROLLER1-0", "HOLD_MODE", "5");
    r = runProgram(TAVIMO_CLI, {"settings", "check", file_});
    EXPECT_EQ(r.status, 0) << r.out;
    // A file that passes produces no output at all.
    EXPECT_EQ(r.out, "");
}

} // namespace
