/*
 * Checks saving a SettingsModel as a settings file and loading it back. This covers the exact
 * round trip, the order of sections and keys, the defaults for keys that are absent, hand-edited
 * values, and the refusal of truncated, binary or foreign input. variedModel gives every field a
 * value that differs by controller and memory, plus random decimals, so a swapped or dropped field
 * shows up as a model mismatch. Most load tests start from a variedModel and expect
 * missingKeyModel plus the file's values, so any field the loader failed to set would give itself
 * away.
 */
#include "files/settings_file.h"

#include "files/settings_sections.h"
#include "settings/field_table.h"
#include "settings/head_initialization.h"
#include "model_defaults.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace tavimo::files {
namespace {

using namespace tavimo::settings;
using testing::missingKeyModel;
using testing::readAll;
using testing::TempFolder;
using testing::writeAll;

// Every item set to a value that differs between controllers and memories,
// including decimals that have no short decimal form.
SettingsModel variedModel()
{
    SettingsModel m;
    std::mt19937 rng(99);
    for (int id = 0; id < kControllerCount; ++id) {
        ControllerSettings& c = m.controllers[id];
        // Head types and the other list items cycle by controller id, so neighbouring controllers
        // differ.
        c.SENSOR_TYPE = id % kHeadTypeCount;
        c.MEMORY_NO = (id + 1) % kMemoryCount;
        c.INTERFERENCE_PREVENTION = id % 3;
        c.OUT_TYPE = id % 2;
        c.OFF_DELAY = id % 7;
        c.HEAD_SR = id % 2 == 0;
        c.INTERFERENCE_SR = id % 3 == 0;
        c.OUT_SR = id % 4 == 0;
        c.HEAD_ID_MODE = 1;
        c.SUS_ID = "SUS" + std::to_string(1000000 + id);
        // Controller 3 gets an empty FE_ID, to cover an empty text value.
        c.FE_ID = id == 3 ? "" : "FE0000000" + std::to_string(id);
        c.AL_ID = "AL";
        for (int mem = 0; mem < kMemoryCount; ++mem) {
            for (const MemoryField& f : memoryFields()) {
                // List fields get an index within 0..itemCount-1, mixed from id, memory and name
                // length. Other fields get random doubles in [-100, 100), which rarely have a
                // short decimal form.
                if (f.kind == MemoryFieldKind::List)
                    setFieldValue(c.memories[mem], f, (id + mem + f.name.size()) % f.itemCount);
                else
                    setFieldValue(c.memories[mem], f, std::uniform_real_distribution<double>(-100, 100)(rng));
            }
        }
    }
    // These cover three cases: 1e-7 needs the exponent form, 0.1 + 0.2 needs 17 digits, and 1 is a
    // whole number that must read back as exactly 1.
    m.controllers[5].memories[2].INT_TRIG_HYS = 1e-7;
    m.controllers[5].memories[2].INT_TRIG_THR = 0.1 + 0.2;
    m.controllers[5].memories[3].V_SCALE_SLOPE = 1;
    // Each entry is {ENABLED, MODE, ID_A, ID_B}, in the order used by the hand-edit cases below.
    m.calculations = {{{false, 2, 7, 0}, {true, 1, 3, 4}, {true, 0, 5, 5}, {false, 0, 6, 7}}};
    return m;
}

class SettingsFile : public ::testing::Test {
protected:
    TempFolder dir;
};

TEST_F(SettingsFile, SaveThenLoadGivesTheIdenticalModel)
{
    const SettingsModel saved = variedModel();
    ASSERT_EQ(saveSettingsFile(dir / "a.TSD", saved), FileError::None);
    SettingsModel loaded; // VERSION_INDEX is not in the file: the loader keeps it
    // VERSION_INDEX is set explicitly, so the comparison does not depend on the loader touching
    // it.
    loaded.VERSION_INDEX = 0;
    ASSERT_EQ(loadSettingsFile(dir / "a.TSD", loaded), FileError::None);
    EXPECT_EQ(loaded, saved);
    EXPECT_EQ(loaded.controllers[5].memories[3].V_SCALE_SLOPE, 1);
}

TEST_F(SettingsFile, WritesEverySectionAndKeyInOrder)
{
    const std::string text = settingsFileText(SettingsModel{});
    // The file starts with CALCULATE0 and its keys in this order.
    const std::string head = "[CALCULATE0]\r\nENABLED=1\r\nMODE=0\r\nID_A=0\r\nID_B=1\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    const std::size_t c0 = text.find("[CONTROLLER0]\r\n");
    ASSERT_NE(c0, std::string::npos);
    // The CONTROLLER0 block runs up to the blank line that ends the section. The interference
    // fields are written as KANSYOUBOUSHI and KANSYOU_SR, and OFF_DELAY defaults to 1.
    EXPECT_EQ(text.substr(c0, text.find("\r\n\r\n", c0) - c0),
              "[CONTROLLER0]\r\nMEMORY_NO=0\r\nSENSOR_TYPE=0\r\nKANSYOUBOUSHI=0\r\nOUT_TYPE=0\r\nOFF_DELAY=1\r\n"
              "HEAD_SR=1\r\nKANSYOU_SR=1\r\nOUT_SR=1\r\nHEAD_ID_MODE=0\r\nSUS_ID=\r\nFE_ID=\r\nAL_ID=");
    const IniDocument doc = IniDocument::parse(text);
    const auto names = doc.sectionNames();
    // 44 = 4 CALCULATE sections + 8 controllers × (1 + 4 memories). So CONTROLLER0 is at 4, its
    // first memory at 5, CONTROLLER1 at 4 + 5 = 9, and CONTROLLER7-3 at 43, the last.
    ASSERT_EQ(names.size(), 44u);
    EXPECT_EQ(names[4], "CONTROLLER0");
    EXPECT_EQ(names[5], "CONTROLLER0-0");
    EXPECT_EQ(names[9], "CONTROLLER1");
    EXPECT_EQ(names[43], "CONTROLLER7-3");
    EXPECT_NE(text.find("INT_TRIG_HYS=0.0008\r\n"), std::string::npos);
    EXPECT_NE(text.find("HI_TH_LEVEL=0.64\r\n"), std::string::npos);
}

TEST_F(SettingsFile, MissingKeysTakeTheFixedDefaults)
{
    SettingsModel model = variedModel();
    model.VERSION_INDEX = 0;
    // The text sets only one key, so every other field, including those of controllers never
    // named, must drop its varied value and take the fixed default.
    ASSERT_EQ(loadSettingsFromText("[CONTROLLER2]\r\nSENSOR_TYPE=5\r\n", model), FileError::None);
    SettingsModel expected = missingKeyModel();
    expected.controllers[2].SENSOR_TYPE = 5; // HT-06, but HT-01 values elsewhere
    EXPECT_EQ(model, expected);
    // Even with head type 5, the decimal defaults stay the head-type-0 values (0.8, 0.8, 1.0).
    EXPECT_EQ(model.controllers[2].memories[1].D_SENSE_VALUE_B, 0.8);
    EXPECT_EQ(model.controllers[2].memories[1].HI_TH_LEVEL, 0.8);
    EXPECT_EQ(model.controllers[2].memories[1].FLK_TRIG_TIME, 1.0);
}

TEST_F(SettingsFile, ASettingThatIsNotANumberIsLeftOutNotSavedAsZero)
{
    SettingsModel model = variedModel();
    model.VERSION_INDEX = 0;
    SettingsModel bad = model;
    // A NaN field is left out of the file rather than written; on load it takes its default, 0.8,
    // like any absent key.
    bad.controllers[2].memories[1].HI_TH_LEVEL = std::numeric_limits<double>::quiet_NaN();
    ASSERT_EQ(saveSettingsFile(dir / "n.TSD", bad), FileError::None);
    const auto doc = IniDocument::parse(readAll(dir / "n.TSD"));
    EXPECT_FALSE(doc.value("CONTROLLER2-1", "HI_TH_LEVEL").has_value());
    // Read back, the setting takes its default like any missing key; every
    // other setting is the one saved.
    SettingsModel loaded = model;
    ASSERT_EQ(loadSettingsFile(dir / "n.TSD", loaded), FileError::None);
    EXPECT_EQ(loaded.controllers[2].memories[1].HI_TH_LEVEL, 0.8);
    // That one field is copied back, so the comparison checks only that every other field
    // survived.
    loaded.controllers[2].memories[1].HI_TH_LEVEL = model.controllers[2].memories[1].HI_TH_LEVEL;
    EXPECT_EQ(loaded, model);
}

TEST_F(SettingsFile, MixedCaseNamesAndHandEditedValues)
{
    const struct {
        const char* text;
        // expect applies the case's changes to a copy of missingKeyModel.
        void (*expect)(SettingsModel&); // applied to missingKeyModel()
    } cases[] = {
        {"[calculate1]\nEnabled=0\n", [](SettingsModel& m) { m.calculations[1].ENABLED = false; }},
        {"[Controller1-2]\nhold_mode=3\nHi_Th_Level=2.5\n",
         [](SettingsModel& m) { m.controllers[1].memories[2].HOLD_MODE = 3, m.controllers[1].memories[2].HI_TH_LEVEL = 2.5; }},
        {"[CONTROLLER0]\nHEAD_SR=2\nKANSYOU_SR=0\nOUT_SR=x\n",
         [](SettingsModel& m) { m.controllers[0].INTERFERENCE_SR = false; }},
        {"[CALCULATE0]\nMODE=abc\n", [](SettingsModel&) {}},
        {"[CALCULATE3]\nMODE=3\nID_A=8\nID_B=-1\n", [](SettingsModel& m) { m.calculations[3] = {true, 3, 8, -1}; }},
        {"[CALCULATE3]\nMODE=2\nID_A=7\nID_B=0\n",
         [](SettingsModel& m) { m.calculations[3] = {true, 2, 7, 0}; }},
        // Indexes outside their lists are kept as the file says them; only a
        // number that does not fit the key's type takes the default.
        {"[CONTROLLER4]\nMEMORY_NO=4\nSENSOR_TYPE=7\nOFF_DELAY=-1\nHEAD_ID_MODE=2\n",
         [](SettingsModel& m) {
             auto& c = m.controllers[4];
             // Values outside their lists are kept as written; HEAD_SR=2 in an earlier case simply
             // reads as on.
             c.MEMORY_NO = 4, c.SENSOR_TYPE = 7, c.OFF_DELAY = -1, c.HEAD_ID_MODE = 2;
         }},
        {"[CONTROLLER4]\nMEMORY_NO=3\nSENSOR_TYPE=6\n",
         [](SettingsModel& m) { m.controllers[4].MEMORY_NO = 3, m.controllers[4].SENSOR_TYPE = 6; }},
        {"[CONTROLLER4-0]\nAVERAGE=15\nAPPLI_MODE=5\nSENSE_MODE=1\nV_SCALE_SLOPE=2\nMETAL_TYPE=99999999999\n",
         [](SettingsModel& m) {
             auto& v = m.controllers[4].memories[0];
             // METAL_TYPE's value is too large for int32, so it takes its default, unlike the
             // out-of-list values beside it.
             v.AVERAGE = 15, v.APPLI_MODE = 5, v.SENSE_MODE = 1, v.V_SCALE_SLOPE = 2;
         }},
        // Decimals: exponent and blanks accepted, as stored even outside the window's range;
        // non-finite and unreadable values take the default.
        {"[CONTROLLER6-3]\nINT_TRIG_HYS=1E-6\nINT_TRIG_THR = -0.25 \nD_SENSE_VALUE_B=5\n",
         [](SettingsModel& m) {
             auto& v = m.controllers[6].memories[3];
             v.INT_TRIG_HYS = 1e-6, v.INT_TRIG_THR = -0.25, v.D_SENSE_VALUE_B = 5;
         }},
        {"[CONTROLLER6-3]\nINT_TRIG_THR=nan\nHI_TH_LEVEL=inf\nLO_TH_LEVEL=1e999\nHYS_LEVEL=0,5\n", [](SettingsModel&) {}},
        // The first of two sections with the same name is the one read.
        {"[CONTROLLER7]\nSUS_ID=FIRST\n[controller7]\nSUS_ID=SECOND\nFE_ID=X\n",
         [](SettingsModel& m) { m.controllers[7].SUS_ID = "FIRST"; }},
    };
    for (const auto& c : cases) {
        // Loading into a variedModel proves that each field not named in the text was reset, not
        // left as it was.
        SettingsModel model = variedModel();
        model.VERSION_INDEX = 0;
        ASSERT_EQ(loadSettingsFromText(c.text, model), FileError::None) << c.text;
        SettingsModel expected = missingKeyModel();
        c.expect(expected);
        EXPECT_EQ(model, expected) << c.text;
    }
}

// A saved file with one value edited by hand: loading keeps the value as the
// file says it, and saving the model writes the file back byte for byte.
TEST_F(SettingsFile, HandEditedValuesSurviveLoadAndSaveByteForByte)
{
    const struct {
        const char* section;
        const char* key;
        const char* value;
        void (*expect)(SettingsModel&);
    } cases[] = {
        {"CONTROLLER1-2", "HOLD_MODE", "7", [](SettingsModel& m) { m.controllers[1].memories[2].HOLD_MODE = 7; }},
        {"CONTROLLER0-0", "AVERAGE", "20", [](SettingsModel& m) { m.controllers[0].memories[0].AVERAGE = 20; }},
        {"CONTROLLER3", "MEMORY_NO", "5", [](SettingsModel& m) { m.controllers[3].MEMORY_NO = 5; }},
        {"CONTROLLER6", "SENSOR_TYPE", "7", [](SettingsModel& m) { m.controllers[6].SENSOR_TYPE = 7; }},
        {"CONTROLLER6", "SENSOR_TYPE", "-3", [](SettingsModel& m) { m.controllers[6].SENSOR_TYPE = -3; }},
        {"CONTROLLER2", "OFF_DELAY", "7", [](SettingsModel& m) { m.controllers[2].OFF_DELAY = 7; }},
        {"CONTROLLER2", "KANSYOUBOUSHI", "3", [](SettingsModel& m) { m.controllers[2].INTERFERENCE_PREVENTION = 3; }},
        {"CONTROLLER2", "HEAD_ID_MODE", "9", [](SettingsModel& m) { m.controllers[2].HEAD_ID_MODE = 9; }},
        {"CONTROLLER5-3", "APPLI_MODE", "5", [](SettingsModel& m) { m.controllers[5].memories[3].APPLI_MODE = 5; }},
        {"CONTROLLER5-3", "TRIG_MODE", "4", [](SettingsModel& m) { m.controllers[5].memories[3].TRIG_MODE = 4; }},
        {"CONTROLLER5-3", "SENSE_MODE", "1", [](SettingsModel& m) { m.controllers[5].memories[3].SENSE_MODE = 1; }},
        {"CONTROLLER5-1", "METAL_TYPE", "3", [](SettingsModel& m) { m.controllers[5].memories[1].METAL_TYPE = 3; }},
        {"CONTROLLER7-1", "D_SCALE_MODE", "4", [](SettingsModel& m) { m.controllers[7].memories[1].D_SCALE_MODE = 4; }},
        {"CONTROLLER7-1", "V_SCALE_SLOPE", "2", [](SettingsModel& m) { m.controllers[7].memories[1].V_SCALE_SLOPE = 2; }},
        {"CONTROLLER7-1", "D_SCALE_DIRECT", "-1",
         [](SettingsModel& m) { m.controllers[7].memories[1].D_SCALE_DIRECT = -1; }},
        {"CONTROLLER4-0", "HI_TH_LEVEL", "1000", [](SettingsModel& m) { m.controllers[4].memories[0].HI_TH_LEVEL = 1000; }},
        {"CALCULATE1", "MODE", "3", [](SettingsModel& m) { m.calculations[1].MODE = 3; }},
        {"CALCULATE2", "ID_A", "8", [](SettingsModel& m) { m.calculations[2].ID_A = 8; }},
        {"CALCULATE3", "ID_B", "-1", [](SettingsModel& m) { m.calculations[3].ID_B = -1; }},
    };
    const SettingsModel base = missingKeyModel();
    for (const auto& c : cases) {
        IniDocument doc = IniDocument::parse(settingsFileText(base));
        // The key must already exist, so setValue changes its text in place and the saved bytes
        // can match exactly.
        ASSERT_TRUE(doc.value(c.section, c.key)) << c.section << " " << c.key;
        doc.setValue(c.section, c.key, c.value);
        const std::string edited = doc.serialize();
        writeAll(dir / "hand.TSD", edited);

        SettingsModel loaded;
        ASSERT_EQ(loadSettingsFile(dir / "hand.TSD", loaded), FileError::None);
        SettingsModel expected = base;
        c.expect(expected);
        EXPECT_EQ(loaded, expected) << c.section << " " << c.key << "=" << c.value;

        // Saving the loaded model must reproduce the edited file byte for byte, so out-of-list
        // values are written back as they were read.
        ASSERT_EQ(saveSettingsFile(dir / "hand.TSD", loaded), FileError::None);
        EXPECT_EQ(readAll(dir / "hand.TSD"), edited) << c.section << " " << c.key << "=" << c.value;
    }
}

TEST_F(SettingsFile, TruncatedFilesLoadWhatTheyHoldOrAreRefused)
{
    const SettingsModel saved = variedModel();
    const std::string text = settingsFileText(saved);
    const SettingsModel before = missingKeyModel();
    // Prefixes grow by 97 bytes. Only cut 0 is shorter than "[CALCULATE0]" (12 characters). The
    // whole varied CALCULATE0 section takes about 49 bytes, so every later prefix holds all of it.
    for (std::size_t cut = 0; cut < text.size(); cut += 97) {
        SettingsModel model = before;
        const FileError e = loadSettingsFromText(std::string_view(text).substr(0, cut), model);
        if (cut < 12) { // not even the first section header
            EXPECT_EQ(e, FileError::CannotRead) << cut;
            EXPECT_EQ(model, before) << cut;
        } else {
            EXPECT_EQ(e, FileError::None) << cut;
            EXPECT_EQ(model.calculations[0], saved.calculations[0]) << cut;
        }
    }
}

TEST_F(SettingsFile, BinaryOrForeignFilesAreRefusedAndTheModelIsUntouched)
{
    std::mt19937 rng(3);
    // 30000 random bytes from a fixed seed.
    std::string binary(30000, '\0');
    for (char& c : binary)
        c = char(rng());
    const std::string foreign[] = {
        binary,
        "[CONTROLLER0]\nSENSOR_TYPE=1\n" + std::string("\0\x01\x02", 3), // NUL inside
        "plain text without sections\r\n",
        "[ENVIRONMENT]\r\nLANGUAGE=1\r\n", // an INI file, but not of settings
        "",
    };
    for (const std::string& bytes : foreign) {
        SettingsModel model = variedModel();
        EXPECT_EQ(loadSettingsFromText(bytes, model), FileError::CannotRead);
        // variedModel is deterministic, so a fresh one shows the failed load changed nothing.
        EXPECT_EQ(model, variedModel());
    }
}

TEST_F(SettingsFile, LoadFailuresOfTheFileItself)
{
    SettingsModel model = variedModel();
    std::string why;
    // A file that does not exist gives CannotOpen and a reason, while a folder gives CannotRead.
    EXPECT_EQ(loadSettingsFile(dir / "missing.TSD", model, &why), FileError::CannotOpen);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(loadSettingsFile(dir.path(), model), FileError::CannotRead); // a folder
    // 5u << 20 is 5242880 separators after a valid header; the file is refused, and only its size
    // sets it apart from the truncated texts that load.
    writeAll(dir / "huge.TSD", "[CALCULATE0]\r\n" + std::string(5u << 20, ';'));
    EXPECT_EQ(loadSettingsFile(dir / "huge.TSD", model), FileError::CannotRead);
    // None of the three failures changed the model.
    EXPECT_EQ(model, variedModel());
}

TEST_F(SettingsFile, SavingOverAFileKeepsItAsBak)
{
    const auto path = dir / "a.TSD";
    // The older backup must be replaced by the first save's output, as in the atomic save tests.
    writeAll(dir / "a.BAK", "older backup");
    ASSERT_EQ(saveSettingsFile(path, SettingsModel{}), FileError::None);
    const std::string first = readAll(path);
    ASSERT_EQ(saveSettingsFile(path, variedModel()), FileError::None);
    EXPECT_EQ(readAll(dir / "a.BAK"), first);
    SettingsModel loaded;
    ASSERT_EQ(loadSettingsFile(path, loaded), FileError::None);
    EXPECT_EQ(loaded, variedModel());

    // A parent folder that does not exist fails at creation.
    EXPECT_EQ(saveSettingsFile(dir / "no" / "b.TSD", SettingsModel{}), FileError::CannotCreate);
}

} // namespace
} // namespace tavimo::files
