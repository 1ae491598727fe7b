// The simulated controllers answer every command of the command set the way
// the program reads and writes them, over the real pty.
#include "line_fixture.h"

#include "../e2e/head_code_cases.h"

#include "link/controller_scan.h"

#include <cmath>

using namespace tavimo;
using namespace tavimo::link;
using simtest::LineTest;

namespace {

using Commands = LineTest;

// Freezes the measured distance of a controller.
void freeze(sim::Simulator& s, int id, double distance)
{
    // withController applies the change inside the simulator, and every later measured-value read
    // of that controller sees this distance until it is frozen again.
    s.withController(id, [&](sim::ControllerState& c) { c.signal.frozen = distance; });
}

TEST_F(Commands, IntegerSettingsReadBackWhatWasWritten)
{
    struct Case {
        const IntCommand& command;
        long long value;
    };
    // Each value is written to controller 1 and read back as an int; the mnemonic is streamed into
    // each failure message to show which case broke.
    const Case cases[] = {
        {cmd::HM, 3}, {cmd::TG, 2}, {cmd::EG, 0}, {cmd::PA, 1}, {cmd::MT, 2},  {cmd::AV, 14},  {cmd::KB, 2},
        {cmd::JM, 1}, {cmd::OD, 6}, {cmd::HH, 1}, {cmd::UT, 1}, {cmd::BM, 1234}, {cmd::BP, 999999}, {cmd::MM, 3},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(commands_->write(c.command, 1, c.value, true)) << c.command.mnemonic;
        int back = -1;
        ASSERT_TRUE(commands_->read(c.command, 1, back, true)) << c.command.mnemonic;
        EXPECT_EQ(back, c.value) << c.command.mnemonic;
    }
}

TEST_F(Commands, DecimalSettingsReadBackWhatWasWritten)
{
    struct Case {
        const RealCommand& command;
        double value;
    };
    // The cases include both ends, ±999.9999, and the fourth decimal, so the text each value
    // passes through must keep four decimals exactly.
    const Case cases[] = {
        {cmd::TT, -999.9999}, {cmd::TH, 999.9999}, {cmd::DT, 0.8},   {cmd::SK, 12.3456},
        {cmd::FT, 0.0001},    {cmd::HT, 0.64},     {cmd::LT, -0.5},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(commands_->write(c.command, 2, c.value, true)) << c.command.mnemonic;
        double back = 0;
        ASSERT_TRUE(commands_->read(c.command, 2, back, true)) << c.command.mnemonic;
        EXPECT_DOUBLE_EQ(back, c.value) << c.command.mnemonic;
    }
    // The three limits are written in one call and read back in one call, each part compared on
    // its own.
    JudgementLimits written{0.8, 0.16, 0.0008}, back;
    ASSERT_TRUE(commands_->writeLimits(2, written, true));
    ASSERT_TRUE(commands_->readLimits(2, back, true));
    EXPECT_DOUBLE_EQ(back.upper, 0.8);
    EXPECT_DOUBLE_EQ(back.lower, 0.16);
    EXPECT_DOUBLE_EQ(back.hysteresis, 0.0008);
}

// Values set in memory 1 must not show in memory 2, while KB, shared by all memories, keeps its
// value across the switch.
TEST_F(Commands, PerMemorySettingsFollowTheCurrentMemory)
{
    ASSERT_TRUE(commands_->write(cmd::MM, 0, 1, true));
    ASSERT_TRUE(commands_->write(cmd::HM, 0, 4, true));
    ASSERT_TRUE(commands_->write(cmd::TT, 0, 0.25, true));
    ASSERT_TRUE(commands_->writeLimits(0, {0.7, 0.1, 0.001}, true));
    ASSERT_TRUE(commands_->write(cmd::KB, 0, 2, true)); // common to all memories

    // Memory 2 has had nothing written, so its per-memory values read as defaults.
    ASSERT_TRUE(commands_->write(cmd::MM, 0, 2, true));
    int hm = -1, kb = -1;
    double tt = 0, ht = 0;
    ASSERT_TRUE(commands_->read(cmd::HM, 0, hm, true));
    ASSERT_TRUE(commands_->read(cmd::TT, 0, tt, true));
    ASSERT_TRUE(commands_->read(cmd::HT, 0, ht, true));
    ASSERT_TRUE(commands_->read(cmd::KB, 0, kb, true));
    EXPECT_EQ(hm, 0);
    EXPECT_DOUBLE_EQ(tt, 0.4); // HT-01 default: R x 0.5
    EXPECT_DOUBLE_EQ(ht, 0.64); // R x 0.8
    EXPECT_EQ(kb, 2);

    // Switching back to memory 1 must bring back what was written there.
    ASSERT_TRUE(commands_->write(cmd::MM, 0, 1, true));
    ASSERT_TRUE(commands_->read(cmd::HM, 0, hm, true));
    ASSERT_TRUE(commands_->read(cmd::HT, 0, ht, true)); // the limit in force is the memory's WT upper limit
    EXPECT_EQ(hm, 4);
    EXPECT_DOUBLE_EQ(ht, 0.7);
}

TEST_F(Commands, ApplicationModeFixesHoldAndTriggerItself)
{
    // Only AP is written; the reads below show that HM, TG and EG change with it.
    ASSERT_TRUE(commands_->write(cmd::AP, 3, 1, true));
    int hm = 0, tg = 0, eg = 0;
    ASSERT_TRUE(commands_->read(cmd::HM, 3, hm, true));
    ASSERT_TRUE(commands_->read(cmd::TG, 3, tg, true));
    ASSERT_TRUE(commands_->read(cmd::EG, 3, eg, true));
    EXPECT_EQ(hm, 2);
    EXPECT_EQ(tg, 2);
    EXPECT_EQ(eg, 1);
}

TEST_F(Commands, ScalingsAreHeldAsTwoPoints)
{
    // HT-01: R = 0.8. One point at 0.3 shown as 1.5, falling slope.
    ASSERT_TRUE(commands_->writeOnePoint(Scaling::Display, 0, {0.3, 1.5}, true));
    ASSERT_TRUE(commands_->writeSlope(0, 0, 1, true));
    int mode = -1, slope = -1, flag = -1;
    OnePointScaling one;
    TwoPointScaling two;
    ASSERT_TRUE(commands_->readScalingMode(Scaling::Display, 0, mode, true));
    ASSERT_TRUE(commands_->readOnePoint(Scaling::Display, 0, one, true));
    ASSERT_TRUE(commands_->readSlope(0, 0, slope, true));
    ASSERT_TRUE(commands_->readTwoPoint(Scaling::Display, 0, two, true));
    ASSERT_TRUE(commands_->readInversion(Scaling::Display, 0, flag, true));
    EXPECT_EQ(mode, 1);
    EXPECT_DOUBLE_EQ(one.sense, 0.3);
    EXPECT_DOUBLE_EQ(one.offset, 1.5);
    EXPECT_EQ(slope, 1);
    // The one-point scaling reads back as two points: the written point as A and (0.8, 1.0) as B.
    EXPECT_DOUBLE_EQ(two.senseA, 0.3);
    EXPECT_DOUBLE_EQ(two.scaleA, 1.5);
    EXPECT_DOUBLE_EQ(two.senseB, 0.8);
    EXPECT_DOUBLE_EQ(two.scaleB, 1.0);
    EXPECT_EQ(flag, 1);

    ASSERT_TRUE(commands_->writeTwoPoint(Scaling::Voltage, 0, {0.1, -2.5, 0.7, 4.5}, true));
    ASSERT_TRUE(commands_->readScalingMode(Scaling::Voltage, 0, mode, true));
    ASSERT_TRUE(commands_->readTwoPoint(Scaling::Voltage, 0, two, true));
    ASSERT_TRUE(commands_->readInversion(Scaling::Voltage, 0, flag, true));
    // A rising two-point scaling gives mode 2 and inversion 0; switching inversion on afterwards
    // turns the mode into 3.
    EXPECT_EQ(mode, 2);
    EXPECT_DOUBLE_EQ(two.scaleA, -2.5);
    EXPECT_DOUBLE_EQ(two.senseB, 0.7);
    EXPECT_EQ(flag, 0);

    ASSERT_TRUE(commands_->writeInversion(Scaling::Voltage, 0, 1, true));
    ASSERT_TRUE(commands_->readScalingMode(Scaling::Voltage, 0, mode, true));
    ASSERT_TRUE(commands_->readInversion(Scaling::Voltage, 0, flag, true));
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(flag, 1);

    ASSERT_TRUE(commands_->writeNoScaling(Scaling::Display, 0, true));
    ASSERT_TRUE(commands_->readScalingMode(Scaling::Display, 0, mode, true));
    ASSERT_TRUE(commands_->readTwoPoint(Scaling::Display, 0, two, true));
    // No scaling reads as mode 0 with the points (0, 0) and (0.8, 0.8), a one-to-one scale.
    EXPECT_EQ(mode, 0);
    EXPECT_DOUBLE_EQ(two.senseA, 0);
    EXPECT_DOUBLE_EQ(two.scaleA, 0);
    EXPECT_DOUBLE_EQ(two.senseB, 0.8);
    EXPECT_DOUBLE_EQ(two.scaleB, 0.8);
}

// With the distance frozen at 0.5, the display scaling (0, 0)-(0.8, 8.0) gives 0.5 / 0.8 × 8 =
// 5.0, and the default voltage scale gives 0.5 / 0.8 × 5 = 3.125.
TEST_F(Commands, MeasuredValueFollowsScalingDisplayedQuantityAndLimits)
{
    freeze(*sim_, 1, 0.5);
    double md = 0;
    int ot = 0;
    ASSERT_TRUE(commands_->read(cmd::MD, 1, md, true));
    EXPECT_DOUBLE_EQ(md, 0.5);
    ASSERT_TRUE(commands_->writeTwoPoint(Scaling::Display, 1, {0, 0, 0.8, 8.0}, true));
    ASSERT_TRUE(commands_->read(cmd::MD, 1, md, true));
    EXPECT_DOUBLE_EQ(md, 5.0);
    ASSERT_TRUE(commands_->write(cmd::UT, 1, 1, true)); // volts: default 0..R -> 0..5 V
    ASSERT_TRUE(commands_->read(cmd::MD, 1, md, true));
    EXPECT_DOUBLE_EQ(md, 3.125);

    struct Case {
        double upper, lower;
        int bits;
    };
    // With the reading at 3.125: above an upper of 3.0 gives 1, below a lower of 3.5 gives 4, and
    // between 3.0 and 4.0 gives 2.
    for (Case c : {Case{3.0, 1.0, 1}, Case{4.0, 3.5, 4}, Case{4.0, 3.0, 2}}) {
        ASSERT_TRUE(commands_->write(cmd::HT, 1, c.upper, true));
        ASSERT_TRUE(commands_->write(cmd::LT, 1, c.lower, true));
        ASSERT_TRUE(commands_->read(cmd::OT, 1, ot, true));
        EXPECT_EQ(ot, c.bits) << c.upper << " " << c.lower;
    }
}

// Writing ZS 0 at distance 0.5 makes ZS read 1 and the reading 0; writing ZS 1 makes ZS read 0 and
// the reading the raw distance again.
TEST_F(Commands, ZeroSetAndTeaching)
{
    freeze(*sim_, 2, 0.5);
    int zs = -1;
    double md = 1;
    ASSERT_TRUE(commands_->write(cmd::ZS, 2, 0, true));
    ASSERT_TRUE(commands_->read(cmd::ZS, 2, zs, true));
    ASSERT_TRUE(commands_->read(cmd::MD, 2, md, true));
    EXPECT_EQ(zs, 1);
    EXPECT_DOUBLE_EQ(md, 0.0);
    freeze(*sim_, 2, 0.6);
    ASSERT_TRUE(commands_->read(cmd::MD, 2, md, true));
    // EXPECT_NEAR because 0.6 - 0.5 is not exactly 0.1 in binary.
    EXPECT_NEAR(md, 0.1, 1e-12);
    ASSERT_TRUE(commands_->write(cmd::ZS, 2, 1, true));
    ASSERT_TRUE(commands_->read(cmd::ZS, 2, zs, true));
    ASSERT_TRUE(commands_->read(cmd::MD, 2, md, true));
    EXPECT_EQ(zs, 0);
    EXPECT_DOUBLE_EQ(md, 0.6);

    double taught = 0, limit = 0;
    freeze(*sim_, 2, 0.55);
    // Teaching returns the frozen distance and also stores it as the limit, so both must equal it.
    ASSERT_TRUE(commands_->teachUpper(2, taught, true));
    ASSERT_TRUE(commands_->read(cmd::HT, 2, limit, true));
    EXPECT_DOUBLE_EQ(taught, 0.55);
    EXPECT_DOUBLE_EQ(limit, 0.55);
    freeze(*sim_, 2, 0.15);
    ASSERT_TRUE(commands_->teachLower(2, taught, true));
    ASSERT_TRUE(commands_->read(cmd::LT, 2, limit, true));
    EXPECT_DOUBLE_EQ(taught, 0.15);
    EXPECT_DOUBLE_EQ(limit, 0.15);
}

TEST_F(Commands, TheMeasuredValueIsRoundedAsTheProgramRoundsIt)
{
    // Rounded from the decimal text, half away from zero: 0.70005 is held as
    // 7001 units, not the 7000 its binary value times 10000 (7000.49999...)
    // would give; 0.00015 as 2, not 1.
    const struct {
        double distance;
        double read;
    } cases[] = {{0.70005, 0.7001}, {0.00015, 0.0002}, {-0.00015, -0.0002}, {0.12345, 0.1235},
                 {0.00035, 0.0004},  {-0.00035, -0.0004}, {2.00005, 2.0001}, {0.16005, 0.1601}};
    for (const auto& c : cases) {
        freeze(*sim_, 1, c.distance);
        double md = 0;
        ASSERT_TRUE(commands_->read(cmd::MD, 1, md, true));
        // The comparison is exact: the text read back must parse to the very same double as the
        // literal, and the negative cases show that the rounding is symmetric.
        EXPECT_EQ(md, c.read) << c.distance;
    }
}

TEST_F(Commands, TheScanFindsTheControllersOnTheLine)
{
    // Controller 2's entry must show its changed head type 5, together with code 100 and version
    // 2.01.
    sim_->withController(2, [](sim::ControllerState& c) { c.changeHead(5); });
    sim_->withController(3, [](sim::ControllerState& c) { c.version = "1.50"; }); // too old
    ScanResult scan = scanControllers(*commands_, 0, 2, true);
    ASSERT_EQ(scan.found.size(), 3u);
    EXPECT_EQ(scan.found[0].id, 0);
    EXPECT_EQ(scan.found[2].id, 2);
    EXPECT_EQ(scan.found[2].headType, 5);
    EXPECT_EQ(scan.found[2].controllerCode, 100);
    EXPECT_DOUBLE_EQ(scan.found[2].version, 2.01);
}

TEST_F(Commands, CalculationHeadCodesAndCalibrationSteps)
{
    int mode = -1, partner = -1;
    ASSERT_TRUE(commands_->writeCalculation(0, 2, 3, true));
    ASSERT_TRUE(commands_->readCalculation(0, mode, partner, true));
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(partner, 3);

    std::string text;
    ASSERT_TRUE(commands_->writeHeadCode(1, 2, "ABCDE12345", true));
    ASSERT_TRUE(commands_->readHeadCode(1, 2, text, true));
    // A head code reads back with its slot number in front, so ten characters give eleven; slot 0
    // must also give eleven.
    EXPECT_EQ(text, "2ABCDE12345");
    ASSERT_TRUE(commands_->readHeadCode(1, 0, text, true));
    EXPECT_EQ(text.size(), 11u);

    // The simulator logs every step in the order received, including the repeated 2, and the
    // expectations below check the completion count and order flag it keeps.
    for (int step : {9, 1, 2, 3, 4}) ASSERT_TRUE(commands_->calibrationStep(3, step, true));
    ASSERT_TRUE(commands_->calibrationStep(3, 2, true)); // out of order: accepted, noted
    sim_->withController(3, [](sim::ControllerState& c) {
        EXPECT_EQ(c.calibration.steps, (std::vector<int>{9, 1, 2, 3, 4, 2}));
        EXPECT_EQ(c.calibration.completed, 1);
        EXPECT_TRUE(c.calibration.currentMemoryOnly);
        EXPECT_FALSE(c.calibration.inOrder);
    });
}

// The head-code rule the window's field and the command-line tool share: the
// link sends the code in upper case and sends nothing for one it refuses.
TEST_F(Commands, HeadCodesFollowTheOneCharacterRule)
{
    for (const auto& c : testkit::kHeadCodeCases) {
        // Slot 1 is reset and the log cleared for each case, so every case starts from the same
        // state and the log holds only that case's requests.
        sim_->withController(1, [](sim::ControllerState& s) { s.headCodes[1] = "0123456789"; });
        sim_->clearLog();
        EXPECT_EQ(commands_->writeHeadCode(1, 1, c.typed, true), c.sent != nullptr) << c.typed;
        if (c.sent) {
            // An accepted code must go out as exactly one request, with the upper-case text; a
            // refused one sends nothing at all.
            EXPECT_EQ(requests(), (std::vector<std::string>{std::string("WGD1") + c.sent})) << c.typed;
            sim_->withController(1, [&](sim::ControllerState& s) { EXPECT_EQ(s.headCodes[1], c.sent) << c.typed; });
        } else {
            EXPECT_TRUE(requests().empty()) << c.typed;
        }
    }
}

TEST_F(Commands, RebootKeepsSettingsInitialiseResetsThem)
{
    sim::SimulatorOptions o;
    o.resetAnswerDelayMs = 30;
    // The line is restarted with a 30 ms answer delay after reset before anything is written.
    startLine(o);
    ASSERT_TRUE(commands_->write(cmd::HM, 1, 5, true));
    ASSERT_TRUE(commands_->write(cmd::ZS, 1, 0, true));
    ASSERT_TRUE(commands_->reboot(1, true));
    int hm = -1, zs = -1;
    ASSERT_TRUE(commands_->read(cmd::HM, 1, hm, true));
    ASSERT_TRUE(commands_->read(cmd::ZS, 1, zs, true));
    EXPECT_EQ(hm, 5);
    // After the reboot HM keeps 5, while the zero set made before it reads 0.
    EXPECT_EQ(zs, 0);
    ASSERT_TRUE(commands_->initialize(1, true));
    ASSERT_TRUE(commands_->read(cmd::HM, 1, hm, true));
    // initialize brings HM back to its default of 0, and the simulator counts one reboot and one
    // initialisation.
    EXPECT_EQ(hm, 0);
    sim_->withController(1, [](sim::ControllerState& c) {
        EXPECT_EQ(c.reboots, 1);
        EXPECT_EQ(c.initialisations, 1);
    });
}

TEST_F(Commands, DataThatDoesNotFitGetsAnErrorAnswer)
{
    shortTimeout();
    struct Case {
        const char* mnemonic;
        Direction dir;
        const char* data;
    };
    const Case cases[] = {
        {"HM", Direction::Write, "6"},         {"UC", Direction::Write, "11"}, // partner is itself
        {"WGD", Direction::Raw, "1SHORT"},     {"CG", Direction::Write, "5"},
        {"RBB", Direction::Raw, "000000000009"}, // nothing buffered
        {"XY", Direction::Read, "0"},          {"WT", Direction::Write, "0:+000.8000"},
        {"INT", Direction::Raw, "REBOOT"},
    };
    for (const Case& c : cases) {
        sim_->clearLog();
        // Each case goes out raw through sendCommand and must end in NoValidAnswer, with four
        // requests in the log for the case.
        auto r = link_->sendCommand(c.dir, c.mnemonic, 1, c.data, false);
        EXPECT_EQ(r.status, LinkStatus::NoValidAnswer) << c.mnemonic;
        // Each error answer was followed by one clear-alarm command.
        EXPECT_EQ(requests().size(), 4u) << c.mnemonic;
    }
}

TEST_F(Commands, ControllersNotOnTheLineAndBadFramesGetNoAnswer)
{
    shortTimeout();
    int type = 0, code = 0;
    // Controller 5 does not answer: the read fails after two logged requests.
    EXPECT_FALSE(commands_->readHeadType(5, type, code, false));
    EXPECT_EQ(sim_->requestCount(), 2u);
    // Each malformed frame gets no answer but is still logged, so the count goes from 2 to 6.
    for (const char* frame : {"%EE#RHM1\r", "%XX#RHM10**\r", "%EE#rhm10**\r", "%EE$RHM10**\r"})
        EXPECT_EQ(link_->exchangeFrame(frame).status, LinkStatus::NoAnswer) << frame;
    EXPECT_EQ(sim_->requestCount(), 6u); // every frame is logged
}

TEST_F(Commands, ThePortCanBeClosedAndOpenedAgain)
{
    port_->closePort();
    // The same pty path and line settings are opened again, and a read must succeed afterwards.
    ASSERT_TRUE(port_->openPort(sim_->portPath(), "19200", "O", 2, false, false, "1", "8"));
    int hm = -1;
    EXPECT_TRUE(commands_->read(cmd::HM, 0, hm, true));
}

} // namespace
