// Every fault kind as the program sees it, and the fault filters and counts.
#include "line_fixture.h"

#include "link/frame.h"
#include "sim/answer_frame.h"
#include "sim/command_support.h"

using namespace tavimo;
using namespace tavimo::link;
using simtest::LineTest;
using sim::Fault;
using sim::FaultKind;

namespace {

// Builds a Fault. In the cases below, count 1 spends the fault on one answer and -1 keeps it for
// every answer. id -1 does not tie it to a controller, as the cases read on controller 1 show. The
// command filter defaults to MD.
Fault fault(FaultKind kind, int count, int ms = 0, const char* command = "MD", int id = -1)
{
    Fault f;
    f.kind = kind;
    f.count = count;
    f.ms = ms;
    f.command = command;
    f.id = id;
    return f;
}

// Every test here reads controller 1. Its signal is frozen at 0.4321, so any successful MD read
// must yield "+000.4321".
class Faults : public LineTest {
protected:
    void SetUp() override
    {
        LineTest::SetUp();
        // The short timeout keeps the silent and delayed cases from each waiting the default time.
        shortTimeout();
        sim_->withController(1, [](sim::ControllerState& c) { c.signal.frozen = 0.4321; });
    }
    // Reads MD of controller 1 with only `f` in force and the timeout row
    // `timeoutIndex`.
    CommandResult readWith(const Fault& f, int timeoutIndex)
    {
        // The order matters. Faults and log are cleared before the one fault is added, so
        // requests() holds only this read's frames. The fault is cleared again after the line is
        // quiet, so a leftover count cannot reach the next case.
        port_->applyTimeout(timeoutIndex);
        sim_->clearFaults();
        sim_->clearLog();
        sim_->addFault(f);
        CommandResult r = link_->sendCommand(Direction::Read, "MD", 1, "0", false);
        // waitUntilQuiet lets answers still in flight from a delay or a retry go out first, so
        // they cannot fall into the next case's log.
        EXPECT_TRUE(sim_->waitUntilQuiet(std::chrono::seconds(2)));
        sim_->clearFaults();
        return r;
    }
};

// Each case gives the status the program's read ends with and the command fields the simulator
// received. A repeated "RMD0" means the link tried again after a bad or missing answer.
TEST_F(Faults, EachKindAsTheProgramSeesIt)
{
    struct Case {
        const char* what;
        Fault fault;
        LinkStatus status;
        std::vector<std::string> requests;
        int timeoutIndex = kTimeoutIndexScan; // 100 ms
    };
    // "RMD0" is the read field of MD followed by controller id 1's data digit as the frame carries
    // it.
    const std::vector<std::string> once{"RMD0"}, twice{"RMD0", "RMD0"};
    // Worked cases: with the 100 ms scan timeout, a 250 ms delay on two answers makes both
    // attempts miss, giving two RMD0 and NoValidAnswer. A single alarm is cleared with a WCA write
    // and the read repeated. A stuck alarm gets two WCA writes and no repeated read. The last
    // three rows show the filters: id 2 and OT leave controller 1's MD alone, while the full field
    // RMD matches it.
    const Case cases[] = {
        {"silence once", fault(FaultKind::Silence, 1), LinkStatus::Ok, twice},
        {"silence", fault(FaultKind::Silence, -1), LinkStatus::NoValidAnswer, twice},
        {"alarm once", fault(FaultKind::Alarm, 1), LinkStatus::Ok, {"RMD0", "WCA0", "RMD0"}},
        {"stuck alarm", fault(FaultKind::StuckAlarm, 1), LinkStatus::AlarmNotCleared, {"RMD0", "WCA0", "WCA0"}},
        {"wrong echo once", fault(FaultKind::WrongEcho, 1), LinkStatus::Ok, twice},
        {"wrong echo", fault(FaultKind::WrongEcho, -1), LinkStatus::NoValidAnswer, twice},
        {"wrong id", fault(FaultKind::WrongId, -1), LinkStatus::NoValidAnswer, twice},
        {"noise", fault(FaultKind::Noise, -1), LinkStatus::Ok, once},
        {"restarted frame", fault(FaultKind::RestartedFrame, -1), LinkStatus::Ok, once},
        {"no CR once", fault(FaultKind::NoCr, 1), LinkStatus::Ok, twice},
        {"no CR", fault(FaultKind::NoCr, -1, 500), LinkStatus::NoValidAnswer, twice},
        {"short answer once", fault(FaultKind::ShortAnswer, 1), LinkStatus::Ok, twice},
        {"short answer", fault(FaultKind::ShortAnswer, -1), LinkStatus::NoValidAnswer, twice},
        // A delay far inside the timeout (40 ms against 2 s), so a loaded
        // machine cannot turn it into a missed answer.
        {"short delay", fault(FaultKind::Delay, -1, 40), LinkStatus::Ok, once, kDefaultTimeoutIndex},
        {"delay past both attempts", fault(FaultKind::Delay, 2, 250), LinkStatus::NoValidAnswer, twice},
        {"other controller", fault(FaultKind::Silence, -1, 0, "MD", 2), LinkStatus::Ok, once},
        {"other command", fault(FaultKind::Silence, -1, 0, "OT"), LinkStatus::Ok, once},
        {"this command field", fault(FaultKind::Silence, -1, 0, "RMD"), LinkStatus::NoValidAnswer, twice},
    };
    for (const Case& c : cases) {
        CommandResult r = readWith(c.fault, c.timeoutIndex);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(requests(), c.requests) << c.what;
        if (c.status == LinkStatus::Ok) {
            // Faults that leave the status Ok, such as noise or a restarted frame, still deliver
            // the exact frozen value.
            EXPECT_EQ(r.data, "+000.4321") << c.what;
        }
    }
}

TEST_F(Faults, AnAlarmLastsUntilClearAlarmAndAStuckOneUntilReboot)
{
    // The fault hits OT, not the MD used by the fixture's other reads.
    sim_->addFault(fault(FaultKind::StuckAlarm, 1, 0, "OT"));
    EXPECT_EQ(link_->sendCommand(Direction::Read, "OT", 1, "0", false).status, LinkStatus::AlarmNotCleared);
    // The fault is used up; the alarm stays until the controller reboots.
    EXPECT_EQ(link_->sendCommand(Direction::Read, "MD", 1, "0", false).status, LinkStatus::AlarmNotCleared);
    // A reboot ends the stuck alarm, and the next MD read succeeds again.
    EXPECT_TRUE(commands_->reboot(1, false));
    double md = 0;
    EXPECT_TRUE(commands_->read(cmd::MD, 1, md, false));

    // A plain alarm set straight in the controller's state, with no fault involved.
    sim_->withController(1, [](sim::ControllerState& c) { c.alarm = true; });
    int ot = 0;
    EXPECT_TRUE(commands_->read(cmd::OT, 1, ot, false)); // cleared by the program's own CA
    // The alarm flag is back to false in the simulator itself, not only in the program's view.
    sim_->withController(1, [](sim::ControllerState& c) { EXPECT_FALSE(c.alarm); });
}

TEST_F(Faults, AnUnpluggedLineFailsTheProgramsReadsAndWrites)
{
    // Unplug uses the fixture's default command filter MD, so earlier reads of other commands
    // still pass.
    sim_->addFault(fault(FaultKind::Unplug, 1));
    int hm = 0;
    EXPECT_TRUE(commands_->read(cmd::HM, 1, hm, false)); // only MD pulls the plug
    auto r = link_->sendCommand(Direction::Read, "MD", 1, "0", false);
    EXPECT_TRUE(isFatal(r.status)) << static_cast<int>(r.status);
    // Once the line is unplugged, every later exchange fails fatally, whatever the command.
    EXPECT_TRUE(sim_->unplugged());
    r = link_->sendCommand(Direction::Read, "HM", 1, "0", false);
    EXPECT_TRUE(isFatal(r.status)) << static_cast<int>(r.status);
}

TEST(FaultText, ParsesTheCommandLineForm)
{
    // Fields after the kind are key=value pairs separated by colons, in any combination.
    auto f = sim::parseFault("delay:id=2:cmd=MD:count=3:ms=500");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->kind, FaultKind::Delay);
    EXPECT_EQ(f->id, 2);
    EXPECT_EQ(f->command, "MD");
    EXPECT_EQ(f->count, 3);
    EXPECT_EQ(f->ms, 500);
    f = sim::parseFault("stuck-alarm");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->kind, FaultKind::StuckAlarm);
    // A bare kind defaults to any controller and an unlimited count.
    EXPECT_EQ(f->id, -1);
    EXPECT_EQ(f->count, -1);
    // Each kind's name parses back to the same kind, so faultKindName and parseFault agree on
    // every listed kind.
    for (auto k : {FaultKind::Silence, FaultKind::Alarm, FaultKind::StuckAlarm, FaultKind::WrongEcho,
                   FaultKind::WrongId, FaultKind::BadCheckCode, FaultKind::LowerCaseCheck, FaultKind::Noise,
                   FaultKind::RestartedFrame, FaultKind::NoCr, FaultKind::Unplug, FaultKind::ShortAnswer,
                   FaultKind::Delay, FaultKind::Garbled, FaultKind::Absurd, FaultKind::WrongSelector})
        EXPECT_EQ(sim::parseFault(sim::faultKindName(k))->kind, k) << sim::faultKindName(k);
    std::string error;
    // Each string is refused, and an error text is set: an unknown kind, a key with no value, a
    // non-numeric value, a zero count, an unknown key, an over-long command and an id of 12.
    for (const char* bad : {"gremlin", "delay:ms", "delay:ms=x", "silence:count=0", "silence:colour=red",
                            "silence:cmd=TOOLONG", "silence:id=12"}) {
        EXPECT_FALSE(sim::parseFault(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

// The faults that change an answer's value keep the frame well formed: the
// exact bytes a controller would send with absurd data or another selector.
TEST(FaultShape, AbsurdDataAndAnotherSelectorInAWellFormedFrame)
{
    // GD request of controller 3 with data "0".
    sim::Request gd;
    gd.field = "RGD";
    gd.mnemonic = "GD";
    gd.id = 3;
    gd.data = "0";
    const sim::Reply code = sim::answer("0ABCDEFGHIJ");
    sim::FaultEffects e;
    e.wrongSelector = true;
    // wrongSelector changes only the selector digit, "0" to "1", before the rest of the data. With
    // check codes off, the frame still ends in "**\r".
    EXPECT_EQ(sim::buildAnswer(gd, code, kCheckCodeOff, e), "%EE$RGD31ABCDEFGHIJ**\r");

    sim::Request md;
    md.field = "RMD";
    md.mnemonic = "MD";
    md.id = 1;
    md.data = "0";
    // Reset the effects so wrongSelector does not carry over into the absurd case.
    e = {};
    e.absurd = true;
    // Absurd data replaces the value with seventy '9' characters.
    const std::string body = "%EE$RMD1" + std::string(70, '9');
    // The XOR check code is computed over the whole altered body, so the frame still checks
    // correctly.
    EXPECT_EQ(sim::buildAnswer(md, sim::answer("+000.4321"), kCheckCodeXor, e), body + xorCode(body) + "\r");
}

} // namespace
