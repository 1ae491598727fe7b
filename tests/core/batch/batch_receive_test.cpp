// Batch receive against the simulator: what lands in the model, the head
// type and memory questions, failing steps, the scaling normalisation and
// the calculation read-back.
#include "batch_line.h"

#include "settings/batch_receive.h"
#include "catalog/failure_codes.h"

#include <algorithm>

using namespace tavimo;
using namespace tavimo::batchtest;
using settings::MemorySettings;

namespace {

// batchReceive runs over a fresh context and fills model_. record and memory read the result back
// from the model.
class Receive : public BatchLine {
protected:
    settings::BatchResult receive()
    {
        // The context records send-interval and reset waits into pauses_ instead of sleeping.
        auto ctx = context();
        return settings::batchReceive(ctx, model_);
    }
    const settings::ControllerSettings& record(int id) const
    {
        return model_.controllers[static_cast<std::size_t>(id)];
    }
    const MemorySettings& memory(int id, int m) const { return settings::memorySettings(model_, id, m); }
};

// Pairs a simulator memory field with the model field a receive fills from it. The value is
// written into the simulator and then expected in the model, so one loop can set each field and
// another can check it through the member pointers.
struct IntItem {
    const char* name;
    int sim::MemorySettings::*simMember;
    std::int32_t MemorySettings::*modelMember;
    int value;
};

struct RealItem {
    const char* name;
    double sim::MemorySettings::*simMember;
    double MemorySettings::*modelMember;
    double value;
};

constexpr IntItem kIntItems[] = {
    {"APPLI_MODE", &sim::MemorySettings::applicationMode, &MemorySettings::APPLI_MODE, 2},
    {"HOLD_MODE", &sim::MemorySettings::holdMode, &MemorySettings::HOLD_MODE, 5},
    {"TRIG_MODE", &sim::MemorySettings::triggerMode, &MemorySettings::TRIG_MODE, 3},
    {"INT_TRIG_EDG", &sim::MemorySettings::triggerEdge, &MemorySettings::INT_TRIG_EDG, 0},
    {"COMP_MODE", &sim::MemorySettings::compareMode, &MemorySettings::COMP_MODE, 1},
    {"METAL_TYPE", &sim::MemorySettings::material, &MemorySettings::METAL_TYPE, 2},
    {"AVERAGE", &sim::MemorySettings::average, &MemorySettings::AVERAGE, 14},
};

// The real values include negatives and small fractions, and are compared with EXPECT_DOUBLE_EQ.
constexpr RealItem kRealItems[] = {
    {"INT_TRIG_THR", &sim::MemorySettings::triggerLevel, &MemorySettings::INT_TRIG_THR, -1.25},
    {"INT_TRIG_HYS", &sim::MemorySettings::triggerHysteresis, &MemorySettings::INT_TRIG_HYS, 0.0125},
    {"INT_TRIG_DRY", &sim::MemorySettings::triggerDelay, &MemorySettings::INT_TRIG_DRY, 1.5},
    {"INT_TRIG_SMP", &sim::MemorySettings::triggerSampling, &MemorySettings::INT_TRIG_SMP, 0.25},
    {"FLK_TRIG_TIME", &sim::MemorySettings::cyclicPeriod, &MemorySettings::FLK_TRIG_TIME, 12.5},
    {"HI_TH_LEVEL", &sim::MemorySettings::upperLimit, &MemorySettings::HI_TH_LEVEL, 0.7},
    {"LO_TH_LEVEL", &sim::MemorySettings::lowerLimit, &MemorySettings::LO_TH_LEVEL, -0.3},
    {"HYS_LEVEL", &sim::MemorySettings::hysteresis, &MemorySettings::HYS_LEVEL, 0.002},
};

TEST_F(Receive, ChangedControllerValuesLandInTheModelsRecordAndMemory)
{
    start({0, 2});
    // The model's memory number matches the controller's current memory 1, so no mismatch question
    // is asked.
    model_.controllers[2].MEMORY_NO = 1;
    onController(2, [](sim::ControllerState& c) {
        c.currentMemory = 1;
        c.interference = 2;
        c.outputForm = 1;
        c.offDelay = 6;
        sim::MemorySettings& m = c.memories[1];
        for (const auto& i : kIntItems) m.*i.simMember = i.value;
        for (const auto& i : kRealItems) m.*i.simMember = i.value;
        // The display and voltage points set here are read back field by field at the end of the
        // test.
        m.display = {2, 0.1, -0.5, 0.7, 0.5, 1, 0};
        m.voltage = {2, 0.2, 4.5, 0.6, 0.5, 0, 1};
    });
    // This snapshot shows that memory 0, which is not the current memory, stays as it was.
    const settings::SettingsModel before = model_;

    const auto result = receive();

    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.outcome(2), 0);
    // Head type and memory agree and every step answers, so nothing is shown and nothing is asked.
    EXPECT_TRUE(op_.messages.empty());
    EXPECT_TRUE(op_.questions.empty());
    EXPECT_EQ(record(2).INTERFERENCE_PREVENTION, 2);
    EXPECT_EQ(record(2).OUT_TYPE, 1);
    EXPECT_EQ(record(2).OFF_DELAY, 6);
    for (const auto& i : kIntItems) EXPECT_EQ(memory(2, 1).*i.modelMember, i.value) << i.name;
    for (const auto& i : kRealItems) EXPECT_DOUBLE_EQ(memory(2, 1).*i.modelMember, i.value) << i.name;
    const MemorySettings& m = memory(2, 1);
    EXPECT_DOUBLE_EQ(m.D_SENSE_VALUE_A, 0.1);
    EXPECT_DOUBLE_EQ(m.D_SCALE_VALUE_A, -0.5);
    EXPECT_DOUBLE_EQ(m.D_SENSE_VALUE_B, 0.7);
    EXPECT_DOUBLE_EQ(m.D_SCALE_VALUE_B, 0.5);
    EXPECT_EQ(m.D_SCALE_SLOPE, 1);
    EXPECT_EQ(m.D_SCALE_MODE, 2); // rebuilt from the two points
    EXPECT_EQ(m.D_SCALE_DIRECT, 0);
    // Normalisation copies point A into the one-point fields: sense 0.1 and offset -0.5.
    EXPECT_DOUBLE_EQ(m.D_SENSE_VALUE_1, 0.1);
    EXPECT_DOUBLE_EQ(m.D_SCALE_OFFSET, -0.5);
    EXPECT_DOUBLE_EQ(m.V_SCALE_VALUE_A, 4.5);
    EXPECT_EQ(m.V_SCALE_DIRECT, 1); // falling voltage points
    // Only the controller's current memory is received.
    EXPECT_EQ(memory(2, 0), before.controllers[2].memories[0]);
    EXPECT_EQ(record(2).MEMORY_NO, 1);
    // The polling worker must be running again after the receive.
    EXPECT_TRUE(workerRunning());
    EXPECT_TRUE(op_.balanced());
    EXPECT_EQ(op_.progressValue, op_.progressMax);
}

TEST_F(Receive, UncheckedControllerIsNotTouchedAndEachRecordIsItsOwn)
{
    start({0, 2, 5});
    // ID2 stays on the line but is unchecked.
    check({0, 5});
    for (int id : {0, 2, 5})
        onController(id, [id](sim::ControllerState& c) { c.memories[0].holdMode = id == 5 ? 4 : 3; });
    // A receive would rebuild this one-point scaling to two points, so an unchanged record proves
    // ID2 was not received.
    model_.controllers[2].memories[0].D_SCALE_MODE = 1; // one point, set by the user
    const settings::ControllerSettings untouched = model_.controllers[2];

    const auto result = receive();

    EXPECT_EQ(result.outcome(0), 0);
    // An unchecked controller reports kOutcomeNotAttempted, not a failure.
    EXPECT_EQ(result.outcome(2), shell::kOutcomeNotAttempted);
    EXPECT_EQ(result.outcome(5), 0);
    EXPECT_EQ(memory(0, 0).HOLD_MODE, 3);
    EXPECT_EQ(memory(5, 0).HOLD_MODE, 4);
    EXPECT_EQ(record(2), untouched);
    // Only the calculation read-back talks to the unchecked controller.
    EXPECT_EQ(requestsTo(2), std::vector<std::string>{"RUC0"});
}

struct HeadCase {
    const char* name;
    bool headSwitch;
    shell::Answer answer;
    int outcome;
    bool reinitialised;
};

class ReceiveHead : public Receive, public ::testing::WithParamInterface<HeadCase> {};

TEST_P(ReceiveHead, MismatchIsSkippedOrAdoptedAsAnswered)
{
    const HeadCase& c = GetParam();
    start({3});
    onController(3, [](sim::ControllerState& s) {
        s.changeHead(5); // HT-06
        s.memories[0].average = 9;
    });
    // HEAD_SR off turns a head mismatch into a message and a skip. On, it turns it into a question
    // whose answer decides the outcome.
    model_.controllers[3].HEAD_SR = c.headSwitch;
    // These model values differ from the controller's average of 9, which shows whether anything
    // was received.
    model_.controllers[3].memories[0].D_SCALE_MODE = 1;
    model_.controllers[3].memories[0].AVERAGE = 3;
    op_.answers = {c.answer};
    const settings::ControllerSettings before = model_.controllers[3];

    const auto result = receive();

    EXPECT_EQ(result.outcome(3), c.outcome);
    if (!c.headSwitch) {
        EXPECT_TRUE(op_.questions.empty());
        EXPECT_EQ(op_.messages, std::vector<std::string>{"ID3\nHead classification does not agree.\nSkip."});
    } else {
        ASSERT_EQ(op_.questions.size(), 1u);
        EXPECT_EQ(op_.questions[0], "ID3\n" + text(shell::Msg::AskInitializeOnHeadMismatch));
        EXPECT_TRUE(op_.messages.empty());
    }
    // After adopting the head, the record takes the controller's head type 5, and memory 0
    // receives its average of 9.
    if (c.reinitialised) {
        EXPECT_EQ(record(3).SENSOR_TYPE, 5);
        EXPECT_EQ(memory(3, 0).AVERAGE, 9);
        EXPECT_DOUBLE_EQ(memory(3, 1).HI_TH_LEVEL, 8.0); // re-initialised for R = 10
    } else {
        // Nothing was received, so nothing is rebuilt: the user's one-point
        // scaling survives.
        EXPECT_EQ(record(3), before);
    }
    EXPECT_TRUE(workerRunning());
}

// Switch off gives outcome 100 and Yes gives 0 with the head adopted. No gives 99 with the record
// untouched.
INSTANTIATE_TEST_SUITE_P(Cases, ReceiveHead,
                         ::testing::Values(HeadCase{"SwitchOff", false, shell::Answer::Yes, 100, false},
                                           HeadCase{"Yes", true, shell::Answer::Yes, 0, true},
                                           HeadCase{"No", true, shell::Answer::No, 99, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MemoryCase {
    const char* name;
    shell::Answer answer;
    int outcome;
    int modelMemory;      // MEMORY_NO afterwards
    int controllerMemory; // the controller's current memory afterwards
    int averageReceived;  // AVERAGE of memory modelMemory afterwards
};

class ReceiveMemory : public Receive, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(ReceiveMemory, MismatchFollowsTheAnswer)
{
    const MemoryCase& c = GetParam();
    start({1});
    // The controller is on memory 2 while the model says 1. Memories 1 and 2 hold averages 11 and
    // 12, so AVERAGE shows which memory was received.
    onController(1, [](sim::ControllerState& s) {
        s.currentMemory = 2;
        s.memories[1].average = 11;
        s.memories[2].average = 12;
    });
    model_.controllers[1].MEMORY_NO = 1;
    op_.answers = {c.answer};

    const auto result = receive();

    EXPECT_EQ(result.outcome(1), c.outcome);
    ASSERT_EQ(op_.questions.size(), 1u);
    EXPECT_EQ(op_.questions[0],
              "ID1\n" + text(shell::Msg::AskMemoryMismatch) + text(shell::Msg::AskMemoryMismatchChoices));
    EXPECT_EQ(record(1).MEMORY_NO, c.modelMemory);
    EXPECT_EQ(memory(1, c.modelMemory).AVERAGE, c.averageReceived);
    onController(1, [&](sim::ControllerState& s) { EXPECT_EQ(s.currentMemory, c.controllerMemory); });
    EXPECT_TRUE(op_.messages.empty());
}

// Yes switches the controller to memory 1 and receives 11. No moves the model to memory 2 and
// receives 12. Cancel gives outcome 99, receives neither, and leaves the controller on 2.
INSTANTIATE_TEST_SUITE_P(Cases, ReceiveMemory,
                         ::testing::Values(MemoryCase{"YesSwitchesTheController", shell::Answer::Yes, 0, 1, 1, 11},
                                           MemoryCase{"NoTakesTheControllersMemory", shell::Answer::No, 0, 2, 2, 12},
                                           MemoryCase{"CancelSkips", shell::Answer::Cancel, 99, 1, 2, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

// The command silenced on ID4, and the outcome code and message that step must give.
struct FailingStep {
    const char* command;
    int outcome;
    shell::Msg message;
};

class ReceiveFailingStep : public Receive, public ::testing::WithParamInterface<FailingStep> {};

TEST_P(ReceiveFailingStep, GivesItsCodeKeepsWhatCameBeforeAndGoesOn)
{
    const FailingStep& c = GetParam();
    start({4, 5});
    for (int id : {4, 5})
        onController(id, [](sim::ControllerState& s) {
            s.interference = 1;
            s.memories[0].average = 10;
        });
    // Only ID4 goes silent for that command, so ID5 must still be received in full.
    sim_->addFault({sim::FaultKind::Silence, 4, c.command});

    const auto result = receive();

    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.outcome(4), c.outcome);
    EXPECT_EQ(result.outcome(5), 0);
    EXPECT_EQ(op_.messages, std::vector<std::string>{"ID4\n" + text(c.message)});
    // Codes above 3 belong to steps after KB, so interference prevention had already arrived
    // before the failure.
    if (c.outcome > 3) {
        EXPECT_EQ(record(4).INTERFERENCE_PREVENTION, 1); // received before the failing step
    }
    EXPECT_EQ(record(5).INTERFERENCE_PREVENTION, 1);
    EXPECT_EQ(memory(5, 0).AVERAGE, 10);
    EXPECT_TRUE(workerRunning());
    EXPECT_TRUE(op_.balanced());
}

// The step codes are PC 1, MM 2, KB 3, AP 11, SV 7, HM 12 and WT 23. Each test is named after its
// command.
INSTANTIATE_TEST_SUITE_P(Steps, ReceiveFailingStep,
                         ::testing::Values(FailingStep{"PC", 1, shell::Msg::ReceiveFailHeadType},
                                           FailingStep{"MM", 2, shell::Msg::ReceiveFailMemoryNumber},
                                           FailingStep{"KB", 3, shell::Msg::ReceiveFailMutualInterference},
                                           FailingStep{"AP", 11, shell::Msg::ReceiveFailApplicationMode},
                                           FailingStep{"SV", 7, shell::Msg::ReceiveFailScalingInit},
                                           FailingStep{"HM", 12, shell::Msg::ReceiveFailHoldMode},
                                           FailingStep{"WT", 23, shell::Msg::ReceiveFailUpperLimit}),
                         [](const auto& info) { return std::string(info.param.command); });

TEST_F(Receive, MemoryAnswerOutsideTheFourMemoriesFailsTheStepAndIsNeverAnIndex)
{
    start({1, 2});
    // Memory 5 lies outside the four memories, numbered 0 to 3.
    onController(1, [](sim::ControllerState& s) { s.currentMemory = 5; });

    const auto result = receive();

    EXPECT_EQ(result.outcome(1), 2);
    EXPECT_EQ(result.outcome(2), 0);
    EXPECT_EQ(record(1).MEMORY_NO, 0);
    EXPECT_TRUE(op_.questions.empty());
    // An answer outside the command's range is an invalid answer: asked
    // once more, then the step fails; nothing else until the read-back.
    EXPECT_EQ(requestsTo(1), (std::vector<std::string>{"RPC0", "RMM0", "RMM0", "RUC0"}));
    onController(1, [](sim::ControllerState& s) { s.currentMemory = 0; });
}

TEST_F(Receive, CalculationsAreReadBackIntoTheTable)
{
    // IDs 0 and 1 are paired with each other in mode 1. The model's entry 2 is given mode 2
    // beforehand, to see it overwritten.
    start({0, 1, 2});
    onController(0, [](sim::ControllerState& s) {
        s.calcMode = 1;
        s.calcPartner = 1;
    });
    onController(1, [](sim::ControllerState& s) {
        s.calcMode = 1;
        s.calcPartner = 0;
    });
    model_.calculations[2].MODE = 2;

    const auto result = receive();

    EXPECT_EQ(result.code, 0);
    // The two entries mirror each other: ID0 with partner 1, then ID1 with partner 0.
    EXPECT_EQ(model_.calculations[0], (settings::CalculationSetting{true, 1, 0, 1}));
    EXPECT_EQ(model_.calculations[1], (settings::CalculationSetting{true, 1, 1, 0}));
    // Entries with no calculation on the line come back at their reset value, and the earlier mode
    // 2 is dropped.
    EXPECT_EQ(model_.calculations[2], settings::calculationResetValue(2));
    EXPECT_EQ(model_.calculations[3], settings::calculationResetValue(3));
}

TEST_F(Receive, CalculationPartnerOutsideTheLineFailsTheReadBack)
{
    start({0, 1});
    onController(1, [](sim::ControllerState& s) {
        s.calcMode = 2;
        // Partner 9 is not on this line of IDs 0 and 1.
        s.calcPartner = 9;
    });

    const auto result = receive();

    // The read-back fails as a whole: a transfer code and one message, every entry reset, and the
    // worker still running with no termination.
    EXPECT_EQ(result.code, shell::kCodeSettingTransfer);
    EXPECT_EQ(op_.messages, std::vector<std::string>{text(shell::Msg::SettingSendFailed)});
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(model_.calculations[static_cast<std::size_t>(i)], settings::calculationResetValue(i));
    EXPECT_EQ(op_.terminations, 0);
    EXPECT_TRUE(workerRunning());
    EXPECT_TRUE(op_.balanced());
}

TEST_F(Receive, OfflineDoesNothing)
{
    start({0});
    // Offline, the receive returns 0 without a request, a progress bar or a change to the model.
    active_.setOnline(false);
    const settings::SettingsModel before = model_;
    const auto result = receive();
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(model_, before);
    EXPECT_EQ(sim_->requestCount(), 0u);
    EXPECT_EQ(op_.progressBegins, 0);
}

// Point A is (a, va) and point B is (b, vb), each a sense value with its scaled value. mode and
// direct are the expected rebuilt values.
struct ScalingCase {
    const char* name;
    double a, va, b, vb;
    int mode, direct;
};

// HT-01: R = 0.8.
constexpr ScalingCase kDisplayCases[] = {
    {"Identity", 0, 0, 0.8, 0.8, 0, 0},  {"Rising", 0.1, 0, 0.7, 0.5, 2, 0},
    {"Falling", 0, 0.8, 0.8, 0, 2, 1},   {"EqualValues", 0, 0.3, 0.8, 0.3, 2, 1},
    {"SamePoint", 0.4, 0, 0.4, 1, 2, 1}, {"AlmostIdentity", 0, 0, 0.8, 0.8001, 2, 0},
};

// The current memory 2 starts at mode 3 with slope 1. The identity case (0,0)-(0.8,0.8) becomes
// mode 0, while 0.8001 already gives mode 2. Equal values and a repeated sense point both count as
// falling, direct 1.
TEST(NormalizeReceivedScaling, DisplayScalingIsRebuiltFromItsTwoPoints)
{
    for (const auto& c : kDisplayCases) {
        settings::SettingsModel model;
        model.controllers[6].MEMORY_NO = 2;
        MemorySettings& m = model.controllers[6].memories[2];
        m.D_SCALE_MODE = 3;
        m.D_SENSE_VALUE_A = c.a, m.D_SCALE_VALUE_A = c.va, m.D_SENSE_VALUE_B = c.b, m.D_SCALE_VALUE_B = c.vb;
        m.D_SCALE_SLOPE = 1;
        // Memory 0 is not the current memory and must come through unchanged.
        const MemorySettings other = model.controllers[6].memories[0];
        settings::normalizeReceivedScaling(model, 6, {true, false});
        EXPECT_EQ(m.D_SCALE_MODE, c.mode) << c.name;
        EXPECT_EQ(m.D_SCALE_DIRECT, c.direct) << c.name;
        EXPECT_EQ(m.D_SENSE_VALUE_1, c.a) << c.name;
        EXPECT_EQ(m.D_SCALE_OFFSET, c.va) << c.name;
        EXPECT_EQ(m.D_SCALE_SLOPE, 1) << c.name; // the received slope stays
        EXPECT_EQ(model.controllers[6].memories[0], other) << c.name;
    }
}

TEST(NormalizeReceivedScaling, VoltageIdentityEndsAtFiveVolts)
{
    settings::SettingsModel model;
    MemorySettings& m = model.controllers[0].memories[0];
    m.V_SCALE_MODE = 1;
    // Default voltage points give the identity, so mode 1 becomes 0. Setting point B's value to
    // 0.8 breaks that and gives mode 2.
    settings::normalizeReceivedScaling(model, 0);
    EXPECT_EQ(m.V_SCALE_MODE, 0); // 0 / 0 and R / 5 V
    m.V_SCALE_VALUE_B = 0.8;
    settings::normalizeReceivedScaling(model, 0);
    EXPECT_EQ(m.V_SCALE_MODE, 2);
}

TEST(NormalizeReceivedScaling, MemoryNumberOutsideTheRecordChangesNothing)
{
    settings::SettingsModel model;
    model.controllers[1].MEMORY_NO = 7; // only from a hand-edited file
    const settings::SettingsModel before = model;
    // A memory number of 7 and a controller index of 9 both leave the model unchanged.
    settings::normalizeReceivedScaling(model, 1);
    settings::normalizeReceivedScaling(model, 9);
    EXPECT_EQ(model, before);
}

} // namespace
