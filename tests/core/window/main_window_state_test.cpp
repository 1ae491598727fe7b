/*
 * Tests MainWindowState, which shows one controller's memory from a SettingsModel as named control
 * values and writes them back. Edits stay in the window until storeWindow runs, or until switching
 * memory or controller stores them first. Fields the model cannot show are handled in two ways:
 * numbers outside a field's limits show that field's default, while list values with no matching
 * item are shown as their number and stored back unchanged. The head type sets the limits and
 * defaults. setValue applies the pairing rules between controls, and setValueQuiet does not.
 */
#include "window/main_window_state.h"

#include "settings/head_initialization.h"

#include <gtest/gtest.h>

namespace tavimo::window {
namespace {

class WindowStateTest : public ::testing::Test {
protected:
    settings::SettingsModel model;
    // Members are built in declaration order, so model must be declared before state, which is
    // built from it.
    MainWindowState state{model};

    // Every test begins on controller 0 with its current memory shown.
    void SetUp() override { state.start(0); }
    double shown(std::string_view control) const { return *state.value(control); }
};

TEST_F(WindowStateTest, TypedValueSurvivesSwitchingMemoryAndBack)
{
    // Typed into memory 0; selectMemory stores it there before showing memory 2.
    state.setValue("THRNumEdit1", 0.7);
    state.selectMemory(2);
    // 0.64 is what a fresh model holds in memory 2.
    EXPECT_DOUBLE_EQ(shown("THRNumEdit1"), 0.64); // memory 2 has its own value
    EXPECT_EQ(model.controllers[0].MEMORY_NO, 2);
    state.selectMemory(0);
    EXPECT_DOUBLE_EQ(shown("THRNumEdit1"), 0.7);
    EXPECT_DOUBLE_EQ(model.controllers[0].memories[0].HI_TH_LEVEL, 0.7);
}

TEST_F(WindowStateTest, SelectingAControllerStoresTheWindowAndShowsItsMemory)
{
    model.controllers[3].MEMORY_NO = 2;
    model.controllers[3].memories[2].HI_TH_LEVEL = 0.5;
    state.setValue("AVGComboB", 3);
    // Selecting stores the window into controller 0's memory 0 (AVERAGE 3), then shows controller
    // 3 at its MEMORY_NO, 2.
    ASSERT_EQ(state.selectController(3), SelectResult::Selected);
    EXPECT_EQ(model.controllers[0].memories[0].AVERAGE, 3);
    EXPECT_EQ(state.memory(), 2);
    EXPECT_DOUBLE_EQ(shown("THRNumEdit1"), 0.5);
    EXPECT_EQ(shown("MNSComboB"), 2);
}

TEST_F(WindowStateTest, NoneTabIsRefusedAndTheSelectionStays)
{
    link::ActiveControllers active;
    active.setOnline(true);
    // Scan result: controllers 0 and 3 answer, the remaining slots are -1, and the count is 2.
    active.setScanned({0, 3, -1, -1, -1, -1, -1, -1}, 2);
    state.showControllers(active);
    state.setValue("THRNumEdit1", 0.7);
    // A controller absent from the scan is refused before anything is stored or re-shown.
    EXPECT_EQ(state.selectController(2), SelectResult::NotConnected);
    EXPECT_EQ(state.controller(), 0);
    EXPECT_DOUBLE_EQ(shown("THRNumEdit1"), 0.7); // nothing was re-shown
    EXPECT_FALSE(state.controllerPresent(2));
    EXPECT_EQ(state.selectController(3), SelectResult::Selected);
}

TEST_F(WindowStateTest, GoingOnlineMovesAwayFromAnAbsentController)
{
    state.selectController(0);
    state.setValue("HYSNumEdit", 0.01);
    link::ActiveControllers active;
    active.setOnline(true);
    active.setScanned({1, 4, -1, -1, -1, -1, -1, -1}, 2);
    // Controller 0 is not in the scan {1, 4}, so the window stores it, then moves to the first
    // scanned controller, 1.
    state.showControllers(active);
    EXPECT_EQ(state.controller(), 1);
    EXPECT_DOUBLE_EQ(model.controllers[0].memories[0].HYS_LEVEL, 0.01); // stored before
    state.showAllControllers();
    for (int id = 0; id < 8; ++id) EXPECT_TRUE(state.controllerPresent(id));
}

TEST_F(WindowStateTest, PresetsApplyOnMemorySelectionButSlopesOnlyOnPicking)
{
    settings::MemorySettings& m1 = model.controllers[0].memories[1];
    m1.APPLI_MODE = 4;
    m1.HOLD_MODE = 5;
    m1.TRIG_MODE = 3;
    m1.INT_TRIG_THR = 0.1;
    m1.D_SCALE_SLOPE = 1;
    // Selecting memory 1 shows application mode 4's presets in place of its stored hold mode 5,
    // trigger mode 3 and threshold 0.1, but keeps its stored slope.
    state.selectMemory(1);
    EXPECT_EQ(shown("HLDRadioG"), 0);
    EXPECT_EQ(shown("TRGRadioG"), 0);
    EXPECT_EQ(shown("TRGComboB11"), 1);
    EXPECT_DOUBLE_EQ(shown("TRGNumEdit11"), 0.4);
    EXPECT_EQ(shown("DSCSlopeRadioG"), 1); // selection leaves the slopes

    // Picking a mode applies its presets to the slopes as well.
    state.pickApplicationMode(3); // "Detect the height."
    EXPECT_EQ(shown("HLDRadioG"), 4);
    EXPECT_EQ(shown("TRGRadioG"), 1);
    EXPECT_EQ(shown("DSCSlopeRadioG"), 1);
    EXPECT_EQ(shown("VSCSlopeRadioG"), 1);
    state.pickApplicationMode(1); // "Detect the BDC of the press."
    EXPECT_EQ(shown("HLDRadioG"), 2);
    EXPECT_EQ(shown("TRGRadioG"), 2);
    EXPECT_EQ(shown("TRGComboB11"), 1);
    EXPECT_EQ(shown("DSCSlopeRadioG"), 0);
    // Picked presets are only in the window; the model changes on the next store.
    EXPECT_EQ(model.controllers[0].memories[1].APPLI_MODE, 4); // not stored yet
}

TEST_F(WindowStateTest, ValuesTheFieldsCannotShowBecomeTheirDefaults)
{
    settings::MemorySettings& m = model.controllers[0].memories[0];
    m.HI_TH_LEVEL = 5.0;     // inside -99.9989..99.9999: shown as is
    m.D_SENSE_VALUE_B = 5.0; // outside 0..0.88 on HT-01: the default R
    m.AVERAGE = 40;          // no such item: shown as its number and kept
    // Each value is judged against its own field: 5.0 fits the threshold range, but not the B
    // point's 0..0.88 on this head.
    state.showModel();
    EXPECT_DOUBLE_EQ(shown("THRNumEdit1"), 5.0);
    EXPECT_DOUBLE_EQ(shown("DSCNumEdit23"), 0.8);
    EXPECT_EQ(shown("AVGComboB"), 40);
    state.storeWindow();
    // Only the replaced value changes on store; 40 goes back unchanged.
    EXPECT_DOUBLE_EQ(m.D_SENSE_VALUE_B, 0.8);
    EXPECT_EQ(m.AVERAGE, 40);
}

// List values from a hand-edited file are shown as they are (the window
// renders the number) and the store puts them back unchanged, on the
// controller shown and on one selected afterwards.
TEST_F(WindowStateTest, ListValuesWithoutAnItemAreShownAndStoredAsTheFileSays)
{
    // Each case edits one list value in controller 3 to a number that has no item, and gives the
    // number the window must show.
    const struct {
        const char* control;
        void (*edit)(settings::ControllerSettings&);
        int shownValue;
    } cases[] = {
        {"HLDRadioG", [](settings::ControllerSettings& c) { c.memories[0].HOLD_MODE = 7; }, 7},
        {"AVGComboB", [](settings::ControllerSettings& c) { c.memories[0].AVERAGE = 20; }, 20},
        {"TRGRadioG", [](settings::ControllerSettings& c) { c.memories[0].TRIG_MODE = -1; }, -1},
        {"MDEComboB1", [](settings::ControllerSettings& c) { c.memories[0].APPLI_MODE = 5; }, 5},
        {"DSCRadioG", [](settings::ControllerSettings& c) { c.memories[0].D_SCALE_MODE = 4; }, 4},
        {"VSCSlopeRadioG", [](settings::ControllerSettings& c) { c.memories[0].V_SCALE_SLOPE = 2; }, 2},
        {"STSComboB", [](settings::ControllerSettings& c) { c.SENSOR_TYPE = 7; }, 7},
        {"OFDComboB", [](settings::ControllerSettings& c) { c.OFF_DELAY = 9; }, 9},
        {"HIDComboB1", [](settings::ControllerSettings& c) { c.HEAD_ID_MODE = 2; }, 2},
    };
    for (const auto& c : cases) {
        settings::SettingsModel edited;
        c.edit(edited.controllers[3]);
        // edited stays as the reference copy; m is the model the window works on, so comparing
        // them shows that the store changed nothing.
        settings::SettingsModel m = edited;
        MainWindowState s(m);
        s.start(3);
        EXPECT_EQ(*s.value(c.control), c.shownValue) << c.control;
        s.storeWindow();
        EXPECT_EQ(m, edited) << c.control;
        // Leaving controller 3 stores its window again, which must still round-trip.
        s.selectController(0); // stores controller 3 again
        EXPECT_EQ(m, edited) << c.control;
        s.selectController(3);
        EXPECT_EQ(*s.value(c.control), c.shownValue) << c.control;
    }
}

// MEMORY_NO outside 0..3: the window shows memory 0's values and the number
// in the memory selector; the number stays until the user picks a memory.
TEST_F(WindowStateTest, MemoryNumberWithoutAMemoryStaysUntilOneIsPicked)
{
    model.controllers[2].MEMORY_NO = 5;
    model.controllers[2].memories[0].HI_TH_LEVEL = 0.5;
    state.selectController(2);
    // With MEMORY_NO 5 the window shows memory 0's values while memoryNumber keeps 5.
    EXPECT_EQ(state.memory(), 0);
    EXPECT_EQ(state.memoryNumber(), 5);
    EXPECT_DOUBLE_EQ(shown("THRNumEdit1"), 0.5);
    state.setValue("THRNumEdit1", 0.6);
    state.storeWindow();
    // The store writes memory 0's values but leaves the out-of-range number in place.
    EXPECT_EQ(model.controllers[2].MEMORY_NO, 5);
    EXPECT_DOUBLE_EQ(model.controllers[2].memories[0].HI_TH_LEVEL, 0.6);
    state.showLoadedModel();
    EXPECT_EQ(state.memoryNumber(), 5);
    // An explicit pick replaces the kept number with a real memory.
    state.selectMemory(1);
    EXPECT_EQ(model.controllers[2].MEMORY_NO, 1);
    EXPECT_EQ(state.memoryNumber(), 1);
    EXPECT_EQ(state.memory(), 1);
}

TEST_F(WindowStateTest, BPointBoundDropsToZeroWithTheFirstHeadInitialisation)
{
    model.controllers[0].memories[0].D_SENSE_VALUE_B = 0;
    state.showModel();
    // A B point of 0 is below this head's minimum of 0.001, so the default 0.8 is shown.
    EXPECT_DOUBLE_EQ(state.limits("DSCNumEdit23")->min, 0.001);
    EXPECT_DOUBLE_EQ(shown("DSCNumEdit23"), 0.8);
    // Confirming a head initialisation lowers that minimum to 0.
    state.pickHeadType(0, true);
    EXPECT_DOUBLE_EQ(state.limits("DSCNumEdit23")->min, 0);
}

TEST_F(WindowStateTest, HeadRangeSetsLimitsAndDefaults)
{
    model.controllers[5].SENSOR_TYPE = 5; // HT-06, R = 10
    state.selectController(5);
    // With R = 10 the maxima are 11.0, and R = 1 below gives 1.1: both are 1.1 × R.
    EXPECT_DOUBLE_EQ(state.limits("DSCNumEdit11")->max, 11.0);
    EXPECT_DOUBLE_EQ(state.limits("VSCNumEdit23")->max, 11.0);
    EXPECT_DOUBLE_EQ(state.limits("TRGNumEdit11")->defaultValue, 5.0);
    EXPECT_DOUBLE_EQ(state.limits("THRNumEdit2")->defaultValue, 2.0);
    model.controllers[6].SENSOR_TYPE = 7; // only from a hand-edited file: R = 1
    state.selectController(6);
    EXPECT_DOUBLE_EQ(state.limits("DSCNumEdit21")->max, 1.1);
    EXPECT_EQ(shown("STSComboB"), 7); // shown as no item, stored back unchanged
    state.storeWindow();
    EXPECT_EQ(model.controllers[6].SENSOR_TYPE, 7);
}

TEST_F(WindowStateTest, HeadChangeConfirmedReinitialisesCancelKeeps)
{
    state.selectController(3);
    state.selectMemory(2);
    state.setValue("HYSNumEdit", 0.05);
    // An unconfirmed pick changes neither the model nor the window.
    state.pickHeadType(5, false);
    EXPECT_EQ(model.controllers[3].SENSOR_TYPE, 0);
    EXPECT_EQ(shown("STSComboB"), 0);
    EXPECT_DOUBLE_EQ(shown("HYSNumEdit"), 0.05);

    // Confirming reinitialises controller 3 for head 5: the window moves to memory 0 with that
    // head's values, so the typed 0.05 is lost.
    state.pickHeadType(5, true);
    EXPECT_EQ(model.controllers[3].SENSOR_TYPE, 5);
    EXPECT_EQ(state.memory(), 0);
    EXPECT_DOUBLE_EQ(shown("THRNumEdit1"), 8.0);
    EXPECT_DOUBLE_EQ(shown("HYSNumEdit"), 0.01);
    // The head combo cannot be set directly; only pickHeadType changes it.
    EXPECT_FALSE(state.setValue("STSComboB", 2)); // the head only changes after the question
}

TEST_F(WindowStateTest, VoltageScalingNonResetsOnlyTheVoltageFields)
{
    state.setDisplayScaleMode(2);
    state.setValue("DSCNumEdit21", 0.1);
    state.setVoltageScaleMode(2);
    state.setValue("VSCNumEdit21", 0.2);
    state.setValue("VSCNumEdit24", 3.0);
    // Mode 0 resets the voltage points to 0, 0.8 and 5.0 and leaves the display points, and the
    // display mode, as they were.
    state.setVoltageScaleMode(0);
    EXPECT_DOUBLE_EQ(shown("VSCNumEdit21"), 0);
    EXPECT_DOUBLE_EQ(shown("VSCNumEdit23"), 0.8);
    EXPECT_DOUBLE_EQ(shown("VSCNumEdit24"), 5.0);
    EXPECT_DOUBLE_EQ(shown("DSCNumEdit21"), 0.1);
    EXPECT_EQ(shown("DSCRadioG"), 2);
    state.setDisplayScaleMode(0);
    EXPECT_DOUBLE_EQ(shown("DSCNumEdit21"), 0);
    EXPECT_DOUBLE_EQ(shown("DSCNumEdit24"), 0.8);
}

// One rule check: set a control without rules, change another with rules, then read the control
// the rule acts on.
struct RuleCase {
    const char* name;
    const char* setFirst; // control set before, without rules
    double firstValue;
    const char* changed;
    double value;
    const char* expectControl;
    double expected;
};

class ValueRules : public WindowStateTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(ValueRules, Apply)
{
    const RuleCase& c = GetParam();
    // setValueQuiet skips the rules so the starting pair can be in any relation.
    state.setValueQuiet(c.setFirst, c.firstValue);
    state.setValue(c.changed, c.value);
    EXPECT_DOUBLE_EQ(shown(c.expectControl), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Invariants, ValueRules,
    ::testing::Values(
        RuleCase{"LowerEqualUpper", "THRNumEdit1", 0.5, "THRNumEdit2", 0.5, "THRNumEdit2", -99.9999},
        RuleCase{"LowerBelowUpperStays", "THRNumEdit1", 0.5, "THRNumEdit2", 0.4, "THRNumEdit2", 0.4},
        RuleCase{"UpperBelowLower", "THRNumEdit2", 0.3, "THRNumEdit1", 0.2, "THRNumEdit1", 99.9999},
        RuleCase{"PointAAtB", "DSCNumEdit23", 0.5, "DSCNumEdit21", 0.5, "DSCNumEdit21", 0},
        RuleCase{"PointBBelowA", "DSCNumEdit21", 0.5, "DSCNumEdit23", 0.3, "DSCNumEdit23", 0.88},
        RuleCase{"VoltagePointAAboveB", "VSCNumEdit23", 0.5, "VSCNumEdit21", 0.6, "VSCNumEdit21", 0},
        RuleCase{"VoltagePointBAtA", "VSCNumEdit21", 0.5, "VSCNumEdit23", 0.5, "VSCNumEdit23", 0.88},
        RuleCase{"OutOfRangeTakesDefault", "THRNumEdit2", 0.1, "THRNumEdit1", 500, "THRNumEdit1", 0.64}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowStateTest, StoreCopiesCommonItemsCodesAndVersion)
{
    state.setValue("SKBComboB", 2);
    state.setValue("OUTCheckB", 0);
    // The code is upper-cased and cut to ten characters on store: "ab12cd34ef5678" becomes
    // "AB12CD34EF".
    state.setCode("HIDEdit2", "ab12cd34ef5678");
    state.setValue("HIDComboB1", 1);
    state.storeWindow();
    const settings::ControllerSettings& c = model.controllers[0];
    EXPECT_EQ(c.INTERFERENCE_PREVENTION, 2);
    EXPECT_FALSE(c.OUT_SR);
    EXPECT_EQ(c.FE_ID, "AB12CD34EF");
    EXPECT_EQ(c.HEAD_ID_MODE, 1);
    // An answer holding a character the link would not send shows nothing,
    // not the older code.
    EXPECT_FALSE(state.setCode("HIDEdit2", "AB%DEFGHIJ"));
    state.storeWindow();
    EXPECT_EQ(c.FE_ID, "");
    // Values with no item and unknown controls are refused with false.
    EXPECT_FALSE(state.setValue("SKBComboB", 3)); // no such item
    EXPECT_FALSE(state.setValue("NoSuchControl", 1));
}

TEST_F(WindowStateTest, LoadedModelShowsTheLoadedMemoryWithoutPresets)
{
    state.selectController(2);
    model.controllers[2].MEMORY_NO = 2;
    model.controllers[2].memories[2].APPLI_MODE = 1;
    model.controllers[2].memories[2].HOLD_MODE = 0;
    // Unlike selectMemory, showing a loaded model applies no presets, so the stored hold mode 0 is
    // shown.
    state.showLoadedModel();
    EXPECT_EQ(state.memory(), 2);
    EXPECT_EQ(shown("HLDRadioG"), 0);
    state.showInitialisedModel();
    EXPECT_EQ(state.controller(), 0);
}

TEST_F(WindowStateTest, StartRestoresTheSavedControllerPage)
{
    model.controllers[4].MEMORY_NO = 3;
    MainWindowState restored(model);
    restored.start(4);
    EXPECT_EQ(restored.controller(), 4);
    EXPECT_EQ(restored.memory(), 3);
    MainWindowState bad(model);
    // A saved page outside the controller range starts on controller 0.
    bad.start(12);
    EXPECT_EQ(bad.controller(), 0);
}

} // namespace
} // namespace tavimo::window
