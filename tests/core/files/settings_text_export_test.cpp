/*
 * Checks the settings text export: a SettingsModel is rendered as UTF-8 text in English or
 * Japanese, and exportSettingsText writes it to disk with a backup of the previous file. The
 * helpers cut one "[section]" out of the rendered text as "key=value" lines, so each test can
 * compare keys or whole lines. Calculation entries, the rows chosen by the selected memory's
 * modes, value formatting and out-of-list numbers are each checked on the text alone. The file
 * tests then check the on-disk bytes, the .BAK copy, the failure codes, and that a value too large
 * for four decimals stops the export before anything is touched.
 */
#include "files/settings_text_export.h"

#include "settings/head_initialization.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace tavimo::files {
namespace {

using namespace tavimo::settings;
using shell::Language;
using testing::readAll;
using testing::TempFolder;
using testing::writeAll;

// The "key=value" lines of one section of the export, in file order.
std::vector<std::string> sectionLines(const std::string& text, const std::string& section)
{
    // Reads the whole text, not just the wanted section, so the CR LF check covers every line of
    // the export. For example, "[A]\r\nk=v\r\n[B]\r\n" with section "A" gives {"k=v"}.
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        // A line without CR is reported as a failure but still parsed, so the later expectations
        // can still run.
        EXPECT_TRUE(!line.empty() && line.back() == '\r') << "line without CR LF: " << line;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            // Any header line switches the state, so the collection stops at the next section. A
            // header that only starts with the wanted name does not match.
            inside = line == "[" + section + "]";
            continue;
        }
        // Blank lines inside a section are dropped, so the expectations list only entries.
        if (inside && !line.empty())
            lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> keysOf(const std::vector<std::string>& lines)
{
    std::vector<std::string> keys;
    for (const std::string& l : lines)
        keys.push_back(l.substr(0, l.find('=')));
    return keys;
}

// The keys that close the list in the first four row cases, after the mode-dependent trigger rows.
const std::vector<std::string> kTail = {
    "Detection Object", "Average frequency", "Hi threshold value", "Lo threshold value", "Hysteresis",
    "Indication scaling", "Voltage scaling", "Sensor model name", "Mutual interference prevention",
    "Output form", "Off-delay time", "Head characteristic mode"};

// head is taken by value, so each case gets its own list and kTail is never changed.
std::vector<std::string> concat(std::vector<std::string> head, const std::vector<std::string>& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

TEST(SettingsTextExport, CalculationEntriesInBothLanguages)
{
    SettingsModel m;
    // The four fields are on/off, calculation kind, A ID and B ID. The expectations below show
    // kind 0 as None, 1 as A+B and 2 as A-B.
    m.calculations[0] = {false, 1, 0, 1};
    m.calculations[1] = {true, 0, 2, 3};
    m.calculations[2] = {true, 1, 4, 5};
    m.calculations[3] = {true, 2, 7, 6};
    const std::string en = settingsTextUtf8(m, Language::English);
    // An entry that is off lists only its on/off line; its kind and IDs are not shown.
    EXPECT_EQ(sectionLines(en, "Calculation Setting0"), std::vector<std::string>{"Calculation Setting=Off"});
    EXPECT_EQ(sectionLines(en, "Calculation Setting1"),
              (std::vector<std::string>{"Calculation Setting=On", "Calculation=None"}));
    EXPECT_EQ(sectionLines(en, "Calculation Setting2"),
              (std::vector<std::string>{"Calculation Setting=On", "Calculation=A+B", "Controler-A ID=4",
                                        "Controler-B ID=5"}));
    EXPECT_EQ(sectionLines(en, "Calculation Setting3")[1], "Calculation=A-B");

    const std::string ja = settingsTextUtf8(m, Language::Japanese);
    EXPECT_EQ(sectionLines(ja, "演算設定1"), (std::vector<std::string>{"演算設定=有効", "演算=なし"}));
    EXPECT_EQ(sectionLines(ja, "演算設定0"), std::vector<std::string>{"演算設定=無効"});
    // rfind at position 0 returns 0 only when the text begins with this header.
    EXPECT_EQ(en.rfind("[Calculation Setting0]\r\n", 0), 0u); // the file starts with it
}

TEST(SettingsTextExport, RowsFollowTheModesOfTheCurrentMemory)
{
    struct Case {
        const char* what;
        // A plain function pointer: the captureless lambdas in the table convert to it.
        void (*set)(MemorySettings&, ControllerSettings&);
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"rotation mode, internal trigger",
         [](MemorySettings& v, ControllerSettings&) { v.APPLI_MODE = 2, v.TRIG_MODE = 2, v.HOLD_MODE = 3; },
         concat({"Memory number in a selection", "Measurement mode", "Trigger hysteresis"}, kTail)},
        {"manual, cyclic trigger",
         [](MemorySettings& v, ControllerSettings&) { v.APPLI_MODE = 0, v.TRIG_MODE = 3; },
         concat({"Memory number in a selection", "Measurement mode", "Hold mode", "A kind of trigger",
                 "Trigger period"},
                kTail)},
        {"manual, internal trigger, bottom hold",
         [](MemorySettings& v, ControllerSettings&) { v.APPLI_MODE = 0, v.TRIG_MODE = 2, v.HOLD_MODE = 2; },
         concat({"Memory number in a selection", "Measurement mode", "Hold mode", "A kind of trigger", "Trigger edge",
                 "Trigger level", "Trigger hysteresis", "Trigger Delay", "Trigger sampling",
                 "Last time value comparison"},
                kTail)},
        {"press mode, internal trigger",
         [](MemorySettings& v, ControllerSettings&) { v.APPLI_MODE = 1, v.TRIG_MODE = 2, v.HOLD_MODE = 2; },
         concat({"Memory number in a selection", "Measurement mode", "Trigger level", "Trigger hysteresis",
                 "Last time value comparison"},
                kTail)},
        {"display inversion, voltage two points",
         [](MemorySettings& v, ControllerSettings&) { v.D_SCALE_MODE = 3, v.V_SCALE_MODE = 2; },
         {"Memory number in a selection", "Measurement mode", "Hold mode", "A kind of trigger", "Detection Object",
          "Average frequency", "Hi threshold value", "Lo threshold value", "Hysteresis", "Indication scaling",
          "Reversing display", "Voltage scaling", "A point displacement (Voltage)", "B point displacement (Voltage)",
          "A point voltage value", "B point voltage value", "Sensor model name", "Mutual interference prevention",
          "Output form", "Off-delay time", "Head characteristic mode"}},
        {"display two points, voltage inversion, compatible head",
         [](MemorySettings& v, ControllerSettings& c) { v.D_SCALE_MODE = 2, v.V_SCALE_MODE = 3, c.HEAD_ID_MODE = 1; },
         {"Memory number in a selection", "Measurement mode", "Hold mode", "A kind of trigger", "Detection Object",
          "Average frequency", "Hi threshold value", "Lo threshold value", "Hysteresis", "Indication scaling",
          "A point displacement", "B point displacement", "A point indication value", "B point indication value",
          "Voltage scaling", "Reversing display (Voltage)", "Sensor model name", "Mutual interference prevention",
          "Output form", "Off-delay time", "Head characteristic mode", "SUS characteristic ID code",
          "Fe characteristic ID code", "Al characteristic ID code"}},
    };
    for (const Case& c : cases) {
        SettingsModel m;
        ControllerSettings& ctl = m.controllers[3];
        // Memory 2 is the selected one, so each case's set function edits the memory the export
        // should read.
        ctl.MEMORY_NO = 2;
        ctl.memories[0].TRIG_MODE = 3; // other memories never show
        // Memory 0 gets values that would change the rows if it were read: trigger mode 3 would
        // add "Trigger period". Matching keys therefore show that only the selected memory is
        // listed.
        ctl.memories[0].D_SCALE_MODE = 1;
        c.set(ctl.memories[2], ctl);
        // The section name keeps its two spaces before "ID", exactly as the export writes it.
        const auto lines = sectionLines(settingsTextUtf8(m, Language::English), "Setting of  ID 3");
        EXPECT_EQ(keysOf(lines), c.keys) << c.what;
    }
}

TEST(SettingsTextExport, ValuesAsTheWindowShowsThem)
{
    SettingsModel m;
    // The head set here supplies the values checked below that this test does not set itself, such
    // as the threshold of 8.0000 and the model name.
    changeHeadType(m, 5, 5);
    ControllerSettings& c = m.controllers[5];
    c.MEMORY_NO = 1;
    c.INTERFERENCE_PREVENTION = 2;
    c.HEAD_ID_MODE = 1;
    c.SUS_ID = "AB12CD34EF";
    c.FE_ID = "\xE2\x82\xAC"; // a character CP932 lacks, from a hand-edited file
    MemorySettings& v = c.memories[1];
    v.TRIG_MODE = 2;
    v.INT_TRIG_THR = -0.25;
    // 0.00004 rounds to zero at four decimals and must print as 0.0000, not -0.0000.
    v.INT_TRIG_HYS = 0.00004; // rounds to zero: no sign
    // The stored number 10 is shown as 1024, its entry in the list, whereas the out-of-list 20 in
    // the next test prints as itself.
    v.AVERAGE = 10;
    v.D_SCALE_MODE = 1;
    v.D_SCALE_SLOPE = 0;
    v.V_SCALE_MODE = 1;
    v.V_SCALE_SLOPE = 1;

    const auto lines = sectionLines(settingsTextUtf8(m, Language::English), "Setting of  ID 5");
    auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
    EXPECT_TRUE(has("Memory number in a selection=  Memory #1"));
    EXPECT_TRUE(has("Measurement mode=  Manual"));
    EXPECT_TRUE(has("Trigger level=  -0.2500"));
    EXPECT_TRUE(has("Trigger hysteresis=  0.0000"));
    EXPECT_TRUE(has("Average frequency=  1024"));
    EXPECT_TRUE(has("Hi threshold value=  8.0000"));
    EXPECT_TRUE(has("Sensor model name=  HT-06"));
    EXPECT_TRUE(has("Mutual interference prevention=  Master"));
    EXPECT_TRUE(has("SUS characteristic ID code=  AB12CD34EF"));
    // Both scalings one-point: one "Slope" entry, where the display slope
    // stood, showing the voltage slope.
    const auto keys = keysOf(lines);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "Slope"), 1);
    // keys and lines come from the same lines, so this index also locates the full line. It must
    // be at least 1 for the key before it to exist.
    const auto slope = std::find(keys.begin(), keys.end(), "Slope") - keys.begin();
    EXPECT_EQ(keys[slope - 1], "Following value of an offset");
    EXPECT_EQ(lines[slope], "Slope=  -");

    const auto ja = sectionLines(settingsTextUtf8(m, Language::Japanese), "設定コントローラ ID 5");
    ASSERT_FALSE(ja.empty());
    // In Japanese the memory number is still the first entry of the controller section.
    EXPECT_EQ(ja[0], "選択中のメモリ番号=  ﾒﾓﾘｰ1");
    EXPECT_NE(std::find(ja.begin(), ja.end(), "相互干渉防止=  マスター"), ja.end());
}

// Values a hand-edited file may hold outside their lists are written as
// their numbers; a memory number without a memory lists memory 0's items.
TEST(SettingsTextExport, ValuesWithoutAnItemShowTheirNumber)
{
    SettingsModel m;
    // Kind 3 is outside the list and prints as "3", and no controller ID lines follow, as the
    // expected pair shows.
    m.calculations[1] = {true, 3, 8, -1};
    ControllerSettings& c = m.controllers[2];
    // No memory 5 exists here, so the rows and values below come from memory 0.
    c.MEMORY_NO = 5;
    c.SENSOR_TYPE = 7;
    c.OFF_DELAY = -1;
    c.memories[0].HOLD_MODE = 7;
    // 20 has no item in the average list, so it prints as the bare number.
    c.memories[0].AVERAGE = 20;
    c.memories[0].HI_TH_LEVEL = 0.5;
    const std::string en = settingsTextUtf8(m, Language::English);
    EXPECT_EQ(sectionLines(en, "Calculation Setting1"),
              (std::vector<std::string>{"Calculation Setting=On", "Calculation=3"}));
    const auto lines = sectionLines(en, "Setting of  ID 2");
    auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
    EXPECT_TRUE(has("Memory number in a selection=  5"));
    EXPECT_TRUE(has("Hold mode=  7"));
    EXPECT_TRUE(has("Average frequency=  20"));
    EXPECT_TRUE(has("Hi threshold value=  0.5000"));
    EXPECT_TRUE(has("Sensor model name=  7"));
    // -1 is printed as an integer with its sign, not as an item.
    EXPECT_TRUE(has("Off-delay time=  -1"));
}

TEST(SettingsTextExport, TheFileIsShiftJisWithABackup)
{
    TempFolder dir;
    SettingsModel m;
    m.controllers[0].MEMORY_NO = 2;
    m.controllers[0].HEAD_ID_MODE = 1;
    m.controllers[0].AL_ID = "X\xE2\x82\xACY"; // no CP932 twin: written as "?"
    // The old contents must end up in out.BAK once the new export is written.
    writeAll(dir / "out.TXT", "previous export");

    ASSERT_EQ(exportSettingsText(dir / "out.TXT", m, Language::Japanese), FileError::None);
    EXPECT_EQ(readAll(dir / "out.BAK"), "previous export");
    const std::string bytes = readAll(dir / "out.TXT");
    // The expected header and first entry are the Japanese calculation lines in CP932 bytes,
    // compared at position 0 so the file must start with them.
    EXPECT_EQ(bytes.rfind("[\x89\x89\x8e\x5a\x90\xdd\x92\xe8" "0]\r\n"   // [演算設定0]
                          "\x89\x89\x8e\x5a\x90\xdd\x92\xe8=\x97\x4c\x8c\xf8\r\n", // 演算設定=有効
                          0),
              0u);
    EXPECT_NE(bytes.find("=  \xd2\xd3\xd8\xb0" "2\r\n"), std::string::npos); // ﾒﾓﾘｰ2
    // The unmappable character in the middle becomes a single "?", and the characters around it
    // are kept.
    EXPECT_NE(bytes.find("=  X?Y\r\n"), std::string::npos);

    ASSERT_EQ(exportSettingsText(dir / "en.TXT", m, Language::English), FileError::None);
    EXPECT_NE(readAll(dir / "en.TXT").find("Memory number in a selection=  Memory #2\r\n"), std::string::npos);
    // The folder "missing" does not exist, so the file cannot be created and CannotCreate is
    // returned.
    EXPECT_EQ(exportSettingsText(dir / "missing" / "x.TXT", m, Language::English), FileError::CannotCreate);
}

// A decimal the export cannot write at four decimals (only a hand-edited file
// holds one) is named with its key and value; nothing is written, the old
// export and its backup stay as they were.
TEST(SettingsTextExport, AValueBeyondFourDecimalsIsNamedAndNothingIsWritten)
{
    struct Case {
        int id, memory;
        // A pointer to a double member, so one table can set a different field on each selected
        // memory.
        double MemorySettings::*item;
        int triggerMode; // what makes the item part of the export
        double value;
        const char* detail;
    } cases[] = {
        {0, 0, &MemorySettings::HI_TH_LEVEL, 0, 1e308,
         "ID0 memory 0 HI_TH_LEVEL = 1e+308: not a value that can be written with four decimals"},
        {3, 2, &MemorySettings::INT_TRIG_THR, 2, -2.5e100,
         "ID3 memory 2 INT_TRIG_THR = -2.5e+100: not a value that can be written with four decimals"},
        {7, 1, &MemorySettings::FLK_TRIG_TIME, 3, std::numeric_limits<double>::infinity(),
         "ID7 memory 1 FLK_TRIG_TIME = inf: not a value that can be written with four decimals"},
    };
    for (const auto& c : cases) {
        // A fresh folder per case, so each case's previous export and backup start from the same
        // contents.
        TempFolder dir;
        writeAll(dir / "out.TXT", "previous export");
        writeAll(dir / "out.BAK", "older export");
        SettingsModel m;
        m.controllers[static_cast<std::size_t>(c.id)].MEMORY_NO = c.memory;
        MemorySettings& v = memorySettings(m, c.id, c.memory);
        v.TRIG_MODE = c.triggerMode;
        v.*c.item = c.value;
        std::string detail;
        // The detail text comes out through the pointer and is also compared with unwritableValue,
        // so both report the same message.
        EXPECT_EQ(exportSettingsText(dir / "out.TXT", m, Language::English, &detail), FileError::CannotWrite);
        EXPECT_EQ(detail, c.detail);
        EXPECT_EQ(unwritableValue(m), c.detail);
        // A failed export must leave both the old export and its backup unchanged.
        EXPECT_EQ(readAll(dir / "out.TXT"), "previous export");
        EXPECT_EQ(readAll(dir / "out.BAK"), "older export");

        // Within ±1e14 every value is written in full at four decimals.
        v.*c.item = -98765432109.87654;
        // An empty string from unwritableValue means every listed value can be written.
        EXPECT_EQ(unwritableValue(m), "");
        ASSERT_EQ(exportSettingsText(dir / "out.TXT", m, Language::English), FileError::None);
        // -98765432109.87654 rounds to four decimals as -98765432109.8765, with all integer digits
        // kept and no exponent.
        EXPECT_NE(readAll(dir / "out.TXT").find("=  -98765432109.8765\r\n"), std::string::npos);
    }
}

} // namespace
} // namespace tavimo::files
