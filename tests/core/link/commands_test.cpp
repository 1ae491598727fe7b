// What each command puts on the line, and what it refuses to send.
#include "sim_line.h"

#include "link/command_registry.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace tavimo;
using namespace tavimo::link;
using testkit::SimLine;

namespace {

using Commands = SimLine;

// One command call and the exact request it must put first on the line: an R or W, the mnemonic,
// then the encoded data.
struct WireCase {
    const char* name;
    // Runs the command against the fixture's CommandSet and returns whether the command succeeded.
    std::function<bool(CommandSet&)> call;
    const char* expected; // command field + data sent to controller 2; "" = nothing sent
    bool answered = true; // false: the controller may refuse it (nothing buffered)
};

// Each write either sends its encoded data (integers zero-padded or one hex digit, decimals in
// fixed signed or unsigned forms) or is refused before anything is sent: a value outside its
// range, NaN or infinity, a partner equal to the controller's own ID, or an ID of 8.
TEST_F(Commands, WritesPutTheEncodedDataOnTheLineOrSendNothing)
{
    // Captured by value into the lambdas below.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const WireCase cases[] = {
        {"HM 3", [](CommandSet& c) { return c.write(cmd::HM, 2, 3, true); }, "WHM3"},
        {"HM 6 refused", [](CommandSet& c) { return c.write(cmd::HM, 2, 6, true); }, ""},
        {"HM -1 refused", [](CommandSet& c) { return c.write(cmd::HM, 2, -1, true); }, ""},
        {"AV 14", [](CommandSet& c) { return c.write(cmd::AV, 2, 14, true); }, "WAVE"},
        {"DT 0.8", [](CommandSet& c) { return c.write(cmd::DT, 2, 0.8, true); }, "WDT0000.8000"},
        {"TT -999.9999", [](CommandSet& c) { return c.write(cmd::TT, 2, -999.9999, true); }, "WTT-999.9999"},
        {"TT -1.25", [](CommandSet& c) { return c.write(cmd::TT, 2, -1.25, true); }, "WTT-001.2500"},
        {"TT NaN refused", [nan](CommandSet& c) { return c.write(cmd::TT, 2, nan, true); }, ""},
        {"TH 999.9999", [](CommandSet& c) { return c.write(cmd::TH, 2, 999.9999, true); }, "WTH0999.9999"},
        {"TH -0.5 refused", [](CommandSet& c) { return c.write(cmd::TH, 2, -0.5, true); }, ""},
        {"FT 0 refused", [](CommandSet& c) { return c.write(cmd::FT, 2, 0.0, true); }, ""},
        {"HT inf refused", [inf](CommandSet& c) { return c.write(cmd::HT, 2, inf, true); }, ""},
        {"BM 1000", [](CommandSet& c) { return c.write(cmd::BM, 2, 1000, true); }, "WBM01000"},
        {"BM 0 refused", [](CommandSet& c) { return c.write(cmd::BM, 2, 0, true); }, ""},
        {"BP 1000", [](CommandSet& c) { return c.write(cmd::BP, 2, 1000, true); }, "WBP001000"},
        {"UC mode 0 ignores partner", [](CommandSet& c) { return c.writeCalculation(2, 0, 5, true); }, "WUC00"},
        {"UC 1 with 3", [](CommandSet& c) { return c.writeCalculation(2, 1, 3, true); }, "WUC13"},
        {"UC partner = own ID refused", [](CommandSet& c) { return c.writeCalculation(2, 1, 2, true); }, ""},
        {"UC mode 3 refused", [](CommandSet& c) { return c.writeCalculation(2, 3, 1, true); }, ""},
        {"WT", [](CommandSet& c) { return c.writeLimits(2, {0.8, 0.16, 0.0008}, true); },
         "WWT0:+000.8000 +000.1600 0000.0008"},
        {"WT hysteresis < 0 refused", [](CommandSet& c) { return c.writeLimits(2, {0.8, 0.1, -1}, true); }, ""},
        {"SD one point", [](CommandSet& c) { return c.writeOnePoint(Scaling::Display, 2, {1.5, -0.25}, true); },
         "WSD2:0001.5000 -000.2500"},
        {"SV two points",
         [](CommandSet& c) { return c.writeTwoPoint(Scaling::Voltage, 2, {1, -2, 3, 4.5}, true); },
         "WSV3:0001.0000 -002.0000 0003.0000 +004.5000"},
        {"SV none", [](CommandSet& c) { return c.writeNoScaling(Scaling::Voltage, 2, true); }, "WSV9"},
        {"SD inversion", [](CommandSet& c) { return c.writeInversion(Scaling::Display, 2, 1, true); }, "WSD71"},
        {"LO voltage minus", [](CommandSet& c) { return c.writeSlope(2, 1, 1, true); }, "WLO11"},
        {"BT on internal", [](CommandSet& c) { return c.writeBufferMode(2, 1, 1, true); }, "WBT11"},
        {"CG 9", [](CommandSet& c) { return c.calibrationStep(2, 9, true); }, "WCG9"},
        {"CG 5 refused", [](CommandSet& c) { return c.calibrationStep(2, 5, true); }, ""},
        {"GD", [](CommandSet& c) { return c.writeHeadCode(2, 1, "ABCDEFGHIJ", true); }, "WGD1ABCDEFGHIJ"},
        {"GD 9 characters refused", [](CommandSet& c) { return c.writeHeadCode(2, 1, "ABCDEFGHI", true); }, ""},
        {"GD with % refused", [](CommandSet& c) { return c.writeHeadCode(2, 1, "ABCDE%GHIJ", true); }, ""},
        {"GD with CR refused", [](CommandSet& c) { return c.writeHeadCode(2, 1, "ABCDE\rGHIJ", true); }, ""},
        {"INT", [](CommandSet& c) { return c.reboot(2, true); }, "INTRESET"},
        {"WIT", [](CommandSet& c) { return c.initialize(2, true); }, "WITSYSINIT"},
        {"ID 8 refused", [](CommandSet& c) { return c.write(cmd::HM, 8, 1, true); }, ""},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so requests() and requestCount() show only this call's traffic.
        sim_->clearLog();
        bool ok = c.call(*commands_);
        // An empty expected text means the command must refuse the call.
        if (*c.expected == '\0') {
            EXPECT_FALSE(ok) << c.name;
            // No request at all shows the refusal came before sending, not from the controller.
            EXPECT_EQ(sim_->requestCount(), 0u) << c.name;
        } else {
            EXPECT_TRUE(ok) << c.name;
            // ASSERT leaves the whole test on failure, so the cases after it do not run.
            ASSERT_FALSE(requests().empty()) << c.name;
            // Only the first request is compared; any retry would come after it.
            EXPECT_EQ(requests().front(), c.expected) << c.name;
        }
    }
}

// A read sends R, the mnemonic and its selector digit, or 0 when none is given; a selector out of
// the command's range is refused before sending, and RBB's two numbers each go in six digits.
TEST_F(Commands, ReadsSendTheSelectorDigitOrZero)
{
    // Shared by reference by every case; the values read into them are not checked here.
    int v = 0;
    std::string text;
    const WireCase cases[] = {
        {"HM", [&](CommandSet& c) { return c.read(cmd::HM, 2, v, true); }, "RHM0"},
        {"BN 1", [&](CommandSet& c) { return c.read(cmd::BN, 2, v, true, 1); }, "RBN1"},
        {"BN 3 refused", [&](CommandSet& c) { return c.read(cmd::BN, 2, v, true, 3); }, ""},
        {"LO 1", [&](CommandSet& c) { return c.readSlope(2, 1, v, true); }, "RLO1"},
        {"LO 2 refused", [&](CommandSet& c) { return c.readSlope(2, 2, v, true); }, ""},
        {"GD 2", [&](CommandSet& c) { return c.readHeadCode(2, 2, text, true); }, "RGD2"},
        {"GD 3 refused", [&](CommandSet& c) { return c.readHeadCode(2, 3, text, true); }, ""},
        {"SD mode", [&](CommandSet& c) { return c.readScalingMode(Scaling::Display, 2, v, true); }, "RSD3"},
        {"RBB", [&](CommandSet& c) { return c.readBlock(2, 1, 160, text, true); }, "RBB000001000160", false},
        {"RBB 7 digits refused", [&](CommandSet& c) { return c.readBlock(2, 1000000, 1, text, true); }, ""},
    };
    for (const auto& c : cases) {
        sim_->clearLog();
        bool ok = c.call(*commands_);
        if (*c.expected == '\0') {
            EXPECT_FALSE(ok) << c.name;
            EXPECT_EQ(sim_->requestCount(), 0u) << c.name;
        } else {
            // Some commands may go unanswered by the simulator, so only the request text is
            // checked for them.
            if (c.answered) EXPECT_TRUE(ok) << c.name;
            ASSERT_FALSE(requests().empty()) << c.name;
            EXPECT_EQ(requests().front(), c.expected) << c.name;
        }
    }
}

TEST_F(Commands, WrittenValuesReadBackThroughTheController)
{
    // Controller 1 on the simulated line stores what is written, so each read must return the
    // written values.
    ASSERT_TRUE(commands_->writeLimits(1, {1.25, -0.5, 0.01}, true));
    JudgementLimits l;
    ASSERT_TRUE(commands_->readLimits(1, l, true));
    EXPECT_DOUBLE_EQ(l.upper, 1.25);
    EXPECT_DOUBLE_EQ(l.lower, -0.5);
    EXPECT_DOUBLE_EQ(l.hysteresis, 0.01);

    ASSERT_TRUE(commands_->writeTwoPoint(Scaling::Display, 1, {1, -2, 3, 4.5}, true));
    TwoPointScaling t;
    ASSERT_TRUE(commands_->readTwoPoint(Scaling::Display, 1, t, true));
    EXPECT_DOUBLE_EQ(t.senseA, 1);
    EXPECT_DOUBLE_EQ(t.scaleA, -2);
    EXPECT_DOUBLE_EQ(t.senseB, 3);
    EXPECT_DOUBLE_EQ(t.scaleB, 4.5);

    ASSERT_TRUE(commands_->writeCalculation(1, 2, 3, true));
    int mode = 0, partner = 0;
    ASSERT_TRUE(commands_->readCalculation(1, mode, partner, true));
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(partner, 3);

    int head = -1, code = 0;
    ASSERT_TRUE(commands_->readHeadType(1, head, code, true));
    // Only the range of the head code is checked, not the head type.
    EXPECT_GE(code, 100);
    EXPECT_LE(code, 119);
}

TEST_F(Commands, ZeroSetAndTeachFollowTheController)
{
    int zero = -1;
    // As the simulator answers, after writing 0 the read gives 1, and after writing 1 it gives 0.
    ASSERT_TRUE(commands_->write(cmd::ZS, 0, 0, true));
    ASSERT_TRUE(commands_->read(cmd::ZS, 0, zero, true));
    EXPECT_EQ(zero, 1);
    ASSERT_TRUE(commands_->write(cmd::ZS, 0, 1, true));
    ASSERT_TRUE(commands_->read(cmd::ZS, 0, zero, true));
    EXPECT_EQ(zero, 0);

    // taught starts far from any valid limit, so the check fails unless teachUpper overwrote it
    // with the limit answered, which must equal the HT read back to four decimals.
    double taught = 1e9, inForce = 0;
    ASSERT_TRUE(commands_->teachUpper(0, taught, true));
    ASSERT_TRUE(commands_->read(cmd::HT, 0, inForce, true));
    EXPECT_NEAR(taught, inForce, 1e-4);
}

TEST_F(Commands, AFailedReadLeavesZero)
{
    // Starts at 7 so that the zeroing by the failed read shows.
    int v = 7;
    EXPECT_FALSE(commands_->read(cmd::HM, 6, v, true)); // nobody at ID 6
    EXPECT_EQ(v, 0);
}

// A well-framed answer whose value is not wholly a number (the simulator puts
// an "x" for its last character) is an invalid answer: tried once more, and
// taken only when the next answer is good; never a value.
TEST_F(Commands, AGarbledAnswerIsRetriedAndNeverTakenAsAValue)
{
    // Gives controller 1 known values, so each read below has a known good answer to compare with.
    sim_->withController(1, [](sim::ControllerState& c) {
        c.version = "2.37";
        c.calcMode = 1;
        c.calcPartner = 3;
        c.signal.frozen = 0.3456;
        c.buffering.rate = 321;
        sim::MemorySettings& m = c.memory();
        m.holdMode = 3;
        m.triggerLevel = -1.25;
        m.upperLimit = 0.75;
        m.lowerLimit = -0.5;
        m.hysteresis = 0.002;
        // SD selector 3 reads back this first element (2), and SD selector 2 the next four.
        m.display = {2, 0.1, -0.5, 0.7, 0.5, 0, 0};
        m.voltage = {3, 0, 5, 0.8, 0, 1, 1};
    });
    std::string measured; // through the display scaling
    // MD passes through the display scaling, so its good answer is taken from the simulator's own
    // measuredValue, formatted the same way.
    sim_->withController(1, [&](sim::ControllerState& c) {
        measured = formatValue(c.measuredValue(sim::Clock::now()));
    });
    struct Case {
        const char* mnemonic;
        int selector;
        std::string held; // what the controller holds, as the values print
    } cases[] = {
        {"HM", 0, "3"},
        {"BM", 0, "321"},
        {"TT", 0, "-1.2500"},
        {"MD", 0, measured},
        {"VR", 0, "2.3700"},
        {"UC", 0, "1 3"},
        {"PC", 0, "0 100"},
        {"LO", 1, "1"},
        {"WT", 0, "0.7500 -0.5000 0.0020"},
        {"SD", 2, "0.1000 -0.5000 0.7000 0.5000"},
        {"SD", 3, "2"},
        {"SV", 4, "1"},
        {"SV", 1, "0.0000 5.0000"},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.mnemonic) + " " + std::to_string(c.selector);
        // Once garbled: the second attempt's good answer is the value.
        sim_->clearFaults();
        sim_->clearLog();
        // count 1 garbles only the next answer to this mnemonic, so the retry gets a good one.
        sim::Fault once;
        once.kind = sim::FaultKind::Garbled;
        once.command = c.mnemonic;
        once.count = 1;
        sim_->addFault(once);
        // Reads by mnemonic through the registry, with the case's selector and no data.
        RegistryResult r = getCommand(*commands_, c.mnemonic, 1, c.selector, {}, true);
        EXPECT_EQ(r.outcome, RegistryOutcome::Ok) << name;
        EXPECT_EQ(formatValues(r.values), c.held) << name;
        // Exactly two requests: the garbled one and one retry.
        EXPECT_EQ(sim_->requestCount(), 2u) << name;

        // Always garbled: two attempts, then failure with status 7.
        sim_->clearFaults();
        sim_->clearLog();
        sim::Fault always = once;
        // count -1 garbles every answer to this mnemonic.
        always.count = -1;
        sim_->addFault(always);
        r = getCommand(*commands_, c.mnemonic, 1, c.selector, {}, true);
        EXPECT_EQ(r.outcome, RegistryOutcome::Failed) << name;
        EXPECT_TRUE(r.values.empty()) << name;
        // A failure after the retry leaves NoValidAnswer as the link's last status.
        EXPECT_EQ(Link::lastStatus(), LinkStatus::NoValidAnswer) << name;
        // Still two requests: there is only one retry, however many answers are garbled.
        EXPECT_EQ(sim_->requestCount(), 2u) << name;
    }

    // The teach answer is the new limit: a garbled one is not taken either.
    sim_->clearFaults();
    sim::Fault teach;
    teach.kind = sim::FaultKind::Garbled;
    // teachUpper's answer comes back under HC, so the fault is set on that mnemonic.
    teach.command = "HC";
    sim_->addFault(teach);
    double limit = 42;
    EXPECT_FALSE(commands_->teachUpper(1, limit, true));
    // A failed teach leaves the output as it was, unlike a failed read, which sets it to zero.
    EXPECT_EQ(limit, 42);
    // And nothing reaches the reporter.
    EXPECT_TRUE(reporter_.shown.empty());
}

// An answer the command cannot hold is invalid like a garbled one: a number
// wider than its field's form (70 nines), an integer beyond int, a value
// outside the command's range, an echoed selector other than the one asked.
// Tried once more, then the read fails; never a value.
TEST_F(Commands, AnAnswerTheCommandCannotHoldIsInvalid)
{
    // Absurd and WrongSelector answers must be invalid in the same way as a garbled one.
    struct Case {
        const char* mnemonic;
        int selector;
        sim::FaultKind fault;
    } faulted[] = {
        {"MD", 0, sim::FaultKind::Absurd},        {"TT", 0, sim::FaultKind::Absurd},
        {"HM", 0, sim::FaultKind::Absurd},        {"BM", 0, sim::FaultKind::Absurd},
        {"BN", 0, sim::FaultKind::Absurd},        {"VR", 0, sim::FaultKind::Absurd},
        {"LO", 1, sim::FaultKind::WrongSelector}, {"WT", 0, sim::FaultKind::WrongSelector},
        {"SD", 1, sim::FaultKind::WrongSelector}, {"SD", 2, sim::FaultKind::WrongSelector},
        {"SV", 4, sim::FaultKind::WrongSelector}, {"GD", 0, sim::FaultKind::WrongSelector},
        {"GD", 2, sim::FaultKind::WrongSelector},
    };
    for (const auto& c : faulted) {
        const std::string name = std::string(c.mnemonic) + " " + std::to_string(c.selector);
        // Once: the second attempt's good answer is the value.
        sim_->clearFaults();
        sim_->clearLog();
        sim::Fault f;
        f.kind = c.fault;
        f.command = c.mnemonic;
        f.count = 1;
        sim_->addFault(f);
        RegistryResult r = getCommand(*commands_, c.mnemonic, 1, c.selector, {}, true);
        EXPECT_EQ(r.outcome, RegistryOutcome::Ok) << name;
        EXPECT_EQ(sim_->requestCount(), 2u) << name;
        // Always: two attempts, then failure with no value.
        sim_->clearFaults();
        // The same fault with count -1; the log is not cleared, so the request count is not
        // checked in this half.
        f.count = -1;
        sim_->addFault(f);
        r = getCommand(*commands_, c.mnemonic, 1, c.selector, {}, true);
        EXPECT_EQ(r.outcome, RegistryOutcome::Failed) << name;
        EXPECT_TRUE(r.values.empty()) << name;
        EXPECT_EQ(Link::lastStatus(), LinkStatus::NoValidAnswer) << name;
    }
    // Cleared so the reads below fail on the held values alone.
    sim_->clearFaults();

    // Values the controller state holds beyond a command's form or range.
    struct Held {
        const char* mnemonic;
        std::function<void(sim::ControllerState&)> set;
    } held[] = {
        {"HM", [](sim::ControllerState& c) { c.memory().holdMode = 9; }},          // range 0..5
        {"HT", [](sim::ControllerState& c) { c.memory().upperLimit = 150; }},      // range +-99.9999
        {"TT", [](sim::ControllerState& c) { c.memory().triggerLevel = 1500; }},   // "+1500.0000": 4 digits
        {"VR", [](sim::ControllerState& c) { c.version = "12345.6"; }},            // S9 holds 3 digits
        {"WT", [](sim::ControllerState& c) { c.memory().hysteresis = 120; }},      // 0..99.9999
        {"UC", [](sim::ControllerState& c) { c.calcMode = 3; }},                   // mode 0..2
        {"BT", [](sim::ControllerState& c) { c.buffering.triggerType = 2; }},      // type 0..1
    };
    for (const auto& h : held) {
        // Changes controller 2, leaving controller 1 as the loop above set it; each change stays
        // in force for the cases after it.
        sim_->withController(2, h.set);
        // Selector 0 and no data for each mnemonic; the answer carries the held value as it is.
        const RegistryResult r = getCommand(*commands_, h.mnemonic, 2, 0, {}, true);
        EXPECT_EQ(r.outcome, RegistryOutcome::Failed) << h.mnemonic;
        EXPECT_TRUE(r.values.empty()) << h.mnemonic;
    }
}

} // namespace
