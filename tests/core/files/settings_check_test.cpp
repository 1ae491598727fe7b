// The check of a settings or configuration file: every value the program
// keeps but cannot use as it is, with its section, key, value and what is
// allowed, and nothing else.
#include "files/settings_check.h"

#include "files/settings_file.h"
#include "settings/settings_model.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavimo::files {
namespace {

// One hand edit, applied with setValue: an existing key's text is replaced, and a key that does
// not exist is added.
struct Edit {
    const char* section;
    const char* key;
    const char* value;
};

// A file as the program writes it (every controller HT-01) with `edits`,
// checked: one line per problem.
std::vector<std::string> checkEdited(std::initializer_list<Edit> edits)
{
    // Starting from the default model's own file text means only the edits can produce problems.
    IniDocument doc = IniDocument::parse(settingsFileText(settings::SettingsModel{}));
    for (const Edit& e : edits) doc.setValue(e.section, e.key, e.value);
    std::vector<std::string> lines;
    // Each problem becomes one line of the form "SECTION KEY=value: reason; allowed ...".
    for (const ValueProblem& p : checkSettingsDocument(doc)) lines.push_back(describeProblem(p));
    return lines;
}

TEST(SettingsCheck, AFileAsWrittenHasNoProblem)
{
    // This is the baseline: if the written file itself had problems, every other case would carry
    // extra lines.
    EXPECT_TRUE(checkEdited({}).empty());
}

TEST(SettingsCheck, EachBadValueIsNamedWithWhatIsAllowed)
{
    // A null line means the edit stays within bounds; for example AVERAGE=14 is the top of 0 to
    // 14.
    const struct {
        Edit edit;
        const char* line; // nullptr: no problem
    } cases[] = {
        {{"CONTROLLER0-1", "HOLD_MODE", "7"}, "CONTROLLER0-1 HOLD_MODE=7: not in the list; allowed 0 to 5"},
        {{"CONTROLLER0-0", "AVERAGE", "20"}, "CONTROLLER0-0 AVERAGE=20: not in the list; allowed 0 to 14"},
        {{"CONTROLLER0-0", "AVERAGE", "14"}, nullptr},
        {{"CONTROLLER2", "MEMORY_NO", "5"}, "CONTROLLER2 MEMORY_NO=5: not in the list; allowed 0 to 3"},
        {{"CONTROLLER2", "SENSOR_TYPE", "7"}, "CONTROLLER2 SENSOR_TYPE=7: not in the list; allowed 0 to 6"},
        {{"CONTROLLER2", "SENSOR_TYPE", "abc"},
         "CONTROLLER2 SENSOR_TYPE=abc: does not parse (the default is used); allowed 0 to 6"},
        {{"CONTROLLER2", "OFF_DELAY", "-1"}, "CONTROLLER2 OFF_DELAY=-1: not in the list; allowed 0 to 6"},
        {{"CONTROLLER2", "HEAD_SR", "yes"},
         "CONTROLLER2 HEAD_SR=yes: does not parse (the default is used); allowed an integer (0: off, other: on)"},
        {{"CONTROLLER2", "HEAD_SR", "2"}, nullptr},
        {{"CONTROLLER5", "SUS_ID", "ABC"}, "CONTROLLER5 SUS_ID=ABC: not a head code; allowed empty or 10 characters"},
        {{"CONTROLLER5", "SUS_ID", "ABCDE12345"}, nullptr},
        {{"CONTROLLER4-0", "SENSE_MODE", "1"}, "CONTROLLER4-0 SENSE_MODE=1: not in the list; allowed only 0"},
        {{"CONTROLLER4-0", "D_SCALE_SLOPE", "2"}, "CONTROLLER4-0 D_SCALE_SLOPE=2: not in the list; allowed 0 or 1"},
        {{"CONTROLLER4-0", "HI_TH_LEVEL", "1000"},
         "CONTROLLER4-0 HI_TH_LEVEL=1000: out of range; allowed -99.9989 to 99.9999"},
        {{"CONTROLLER4-0", "D_SENSE_VALUE_B", "5"},
         "CONTROLLER4-0 D_SENSE_VALUE_B=5: out of range; allowed 0 to 0.88"},
        {{"CONTROLLER4-0", "INT_TRIG_THR", "0.59x8"},
         "CONTROLLER4-0 INT_TRIG_THR=0.59x8: does not parse (the default is used); allowed -99.9999 to 99.9999"},
        {{"CONTROLLER4-0", "INT_TRIG_THR", "inf"},
         "CONTROLLER4-0 INT_TRIG_THR=inf: does not parse (the default is used); allowed -99.9999 to 99.9999"},
        {{"CONTROLLER4-0", "FLK_TRIG_TIME", "0"},
         "CONTROLLER4-0 FLK_TRIG_TIME=0: out of range; allowed 0.0001 to 99.9999"},
        {{"CALCULATE1", "MODE", "3"}, "CALCULATE1 MODE=3: not in the list; allowed 0 to 2"},
        {{"CALCULATE2", "ID_A", "8"}, "CALCULATE2 ID_A=8: not in the list; allowed 0 to 7"},
        {{"CALCULATE3", "ID_B", "-1"}, "CALCULATE3 ID_B=-1: not in the list; allowed 0 to 7"},
        {{"CALCULATE3", "ENABLED", "on"},
         "CALCULATE3 ENABLED=on: does not parse (the default is used); allowed an integer (0: off, other: on)"},
        // The configuration's own keys, where the file has them.
        {{"RS232C", "SPEED", "5"}, "RS232C SPEED=5: not in the list; allowed 0 to 4"},
        {{"RS232C", "TIMEOUT", "9"}, nullptr},
        {{"RS232C", "TIMEOUT", "x"},
         "RS232C TIMEOUT=x: does not parse (the default is used); allowed an integer (a row of the timeout table)"},
        {{"RS232C", "BCC", "2"}, nullptr},
        {{"ENVIRONMENT", "PRIORITY", "7"}, "ENVIRONMENT PRIORITY=7: out of range; allowed 1 to 5"},
        {{"SETTING_ENVIRONMENT", "VERSION_INDEX", "1"},
         "SETTING_ENVIRONMENT VERSION_INDEX=1: not in the list; allowed only 0"},
    };
    // Each case edits a fresh document, so exactly one line or none is expected.
    for (const auto& c : cases) {
        const auto lines = checkEdited({c.edit});
        const std::vector<std::string> expected = c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{};
        EXPECT_EQ(lines, expected) << c.edit.section << " " << c.edit.key << "=" << c.edit.value;
    }
}

// Decimal bounds in a memory section depend on SENSOR_TYPE in its controller section. Head type 5
// allows V_SENSE_VALUE_A from 0 to 11. Type 7 is outside the list: it is reported itself, and the
// bound falls back to 0 to 1.1.
TEST(SettingsCheck, DecimalRangesFollowTheHeadTypeTheFileGives)
{
    // HT-06 (R 10): a detected value of 5 fits, 12 is above 11.
    EXPECT_TRUE(checkEdited({{"CONTROLLER3", "SENSOR_TYPE", "5"}, {"CONTROLLER3-2", "V_SENSE_VALUE_A", "5"}}).empty());
    EXPECT_EQ(checkEdited({{"CONTROLLER3", "SENSOR_TYPE", "5"}, {"CONTROLLER3-2", "V_SENSE_VALUE_A", "12"}}),
              std::vector<std::string>{"CONTROLLER3-2 V_SENSE_VALUE_A=12: out of range; allowed 0 to 11"});
    // A head type outside the list: R 1.0, detected values up to 1.1.
    EXPECT_EQ(checkEdited({{"CONTROLLER3", "SENSOR_TYPE", "7"}, {"CONTROLLER3-2", "V_SENSE_VALUE_A", "1.2"}}),
              (std::vector<std::string>{"CONTROLLER3 SENSOR_TYPE=7: not in the list; allowed 0 to 6",
                                        "CONTROLLER3-2 V_SENSE_VALUE_A=1.2: out of range; allowed 0 to 1.1"}));
}

TEST(SettingsCheck, EveryProblemIsListedInFileOrder)
{
    // The edits are given out of order, but the result follows the file's order: the CALCULATE
    // sections come first, then CONTROLLER1, then CONTROLLER7-3.
    EXPECT_EQ(checkEdited({{"CONTROLLER7-3", "TRIG_MODE", "4"},
                           {"CALCULATE0", "MODE", "9"},
                           {"CONTROLLER1", "KANSYOUBOUSHI", "3"}}),
              (std::vector<std::string>{"CALCULATE0 MODE=9: not in the list; allowed 0 to 2",
                                        "CONTROLLER1 KANSYOUBOUSHI=3: not in the list; allowed 0 to 2",
                                        "CONTROLLER7-3 TRIG_MODE=4: not in the list; allowed 0 to 3"}));
}

} // namespace
} // namespace tavimo::files
