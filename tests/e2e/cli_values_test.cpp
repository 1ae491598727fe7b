// tavimo-cli get prints what the controller holds: every readable command,
// against a simulated controller set to distinctive values first (so that a
// 0, an empty text or a default cannot pass), over a real pseudo-terminal.
#include "run_program.h"

#include "sim/buffering_run.h"
#include "sim/simulator.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>
#include <gtest/gtest.h>

using tavimo::testkit::runProgram;
using namespace tavimo::sim;

namespace {

// The one ID used for the simulated controller and for every --id.
constexpr int kId = 5;

std::string fixed4(double v)
{
    char buf[64];
    // "%.4f" rounds to four places, as the tool prints decimals; 2.25 becomes "2.2500" and the
    // version "2.37" becomes "2.3700".
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

std::string ints(std::initializer_list<long long> values)
{
    std::string out;
    // Values joined by single spaces with none leading, e.g. ints({3, 1}) gives "3 1".
    for (long long v : values) out += (out.empty() ? "" : " ") + std::to_string(v);
    return out;
}

std::string decimals(std::initializer_list<double> values)
{
    std::string out;
    for (double v : values) out += (out.empty() ? "" : " ") + fixed4(v);
    return out;
}

// Every item of the controller away from its default, and a finished
// buffering run so that BN, BR, BC and RBB have something to tell.
void makeDistinctive(ControllerState& c)
{
    // One time point serves both ends of the run, so it begins one second back and stops half a
    // second back, and the run is over before the tool asks.
    const auto now = Clock::now();
    // Head change goes first, before the per-memory settings are filled in.
    c.changeHead(2);
    c.controllerCode = 0x6B;
    c.version = "2.37";
    c.currentMemory = 2;
    c.interference = 2;
    c.outputForm = 1;
    c.offDelay = 5;
    c.headIdMode = 1;
    c.headCodes = {"SUS0123456", "FE-9876543", "AL_abcdefg"};
    c.displayUnit = 1;
    c.zeroSet = true;
    c.zeroOffset = 0.0123;
    c.calcMode = 2;
    c.calcPartner = 3;
    c.signal.frozen = 0.3456;
    // memory() returns a reference, so the settings below change the controller's current memory
    // in place.
    MemorySettings& m = c.memory();
    m.applicationMode = 3;
    m.holdMode = 4;
    m.triggerMode = 3;
    m.triggerEdge = 0;
    m.triggerLevel = -12.3456;
    m.triggerHysteresis = 0.0123;
    m.triggerDelay = 1.5;
    m.triggerSampling = 2.25;
    m.cyclicPeriod = 3.125;
    m.compareMode = 1;
    m.material = 2;
    m.average = 11;
    m.upperLimit = 0.7123;
    m.lowerLimit = -0.2345;
    m.hysteresis = 0.0042;
    m.display = {2, 0.1234, -5.5, 1.4321, 7.25, 1, 0};
    m.voltage = {3, 0.5, 4.75, 2.5, 0.25, 0, 1};
    c.buffering = {1, 0, 1234, 4321, 40000, 50, 2};
    // The run is given the buffering settings above, so its capacity, stored count and blocks
    // follow from them.
    c.run.begin(now - std::chrono::seconds(1), c.buffering, false, c.valueModel());
    c.run.stop(now - std::chrono::milliseconds(500));
}

struct GetCase {
    // Each case has the arguments between "get" and "--id" and builds the expected output from the
    // controller state at a given time; the time matters for OT, MD, BR, BC and BN.
    std::vector<std::string> args; // after "get"
    std::function<std::string(const ControllerState&, Clock::time_point)> held;
};

TEST(CliGet, PrintsTheValueTheControllerHoldsForEveryReadableCommand)
{
    SimulatorOptions options;
    options.ids = {kId};
    Simulator sim(options);
    ASSERT_TRUE(sim.start());
    ASSERT_TRUE(sim.withController(kId, makeDistinctive));

    using S = const ControllerState&;
    using T = Clock::time_point;
    // Shared by reference with the cases below; it returns the current memory's settings.
    auto mem = [](S c) -> const MemorySettings& { return c.memory(); };
    // The GD cases expect the selector digit echoed before the head code, e.g. "1FE-9876543", and
    // RBB expects encodeBlock of the same run with the same two arguments.
    const GetCase cases[] = {
        {{"OT"}, [](S c, T t) { return ints({c.outputState(t)}); }},
        {{"HM"}, [&](S c, T) { return ints({mem(c).holdMode}); }},
        {{"ZS"}, [](S c, T) { return ints({c.zeroSet ? 1 : 0}); }},
        {{"TG"}, [&](S c, T) { return ints({mem(c).triggerMode}); }},
        {{"JM"}, [](S c, T) { return ints({c.outputForm}); }},
        {{"MM"}, [](S c, T) { return ints({c.currentMemory}); }},
        {{"KB"}, [](S c, T) { return ints({c.interference}); }},
        {{"AV"}, [&](S c, T) { return ints({mem(c).average}); }},
        {{"UT"}, [](S c, T) { return ints({c.displayUnit}); }},
        {{"MT"}, [&](S c, T) { return ints({mem(c).material}); }},
        {{"OD"}, [](S c, T) { return ints({c.offDelay}); }},
        {{"EG"}, [&](S c, T) { return ints({mem(c).triggerEdge}); }},
        {{"AP"}, [&](S c, T) { return ints({mem(c).applicationMode}); }},
        {{"HH"}, [](S c, T) { return ints({c.headIdMode}); }},
        {{"PA"}, [&](S c, T) { return ints({mem(c).compareMode}); }},
        {{"BR"}, [](S c, T t) { return ints({c.run.running(t) ? 1 : 0}); }},
        {{"BC"}, [](S c, T t) { return ints({c.run.triggered(t) ? 1 : 0}); }},
        {{"BN", "--selector", "0"}, [](S c, T) { return ints({c.buffering.capacity}); }},
        {{"BN", "--selector", "1"}, [](S c, T t) { return ints({c.run.storedCount(t)}); }},
        {{"BN", "--selector", "2"}, [](S c, T t) { return ints({c.run.storedCount(t)}); }},
        {{"BM"}, [](S c, T) { return ints({c.buffering.rate}); }},
        {{"BP"}, [](S c, T) { return ints({c.buffering.triggerPoint}); }},
        {{"MD"}, [](S c, T t) { return fixed4(c.measuredValue(t)); }},
        {{"DT"}, [&](S c, T) { return fixed4(mem(c).triggerDelay); }},
        {{"HT"}, [&](S c, T) { return fixed4(mem(c).upperLimit); }},
        {{"LT"}, [&](S c, T) { return fixed4(mem(c).lowerLimit); }},
        {{"FT"}, [&](S c, T) { return fixed4(mem(c).cyclicPeriod); }},
        {{"SK"}, [&](S c, T) { return fixed4(mem(c).triggerSampling); }},
        {{"TT"}, [&](S c, T) { return fixed4(mem(c).triggerLevel); }},
        {{"TH"}, [&](S c, T) { return fixed4(mem(c).triggerHysteresis); }},
        {{"VR"}, [](S c, T) { return fixed4(std::stod(c.version)); }},
        {{"UC"}, [](S c, T) { return ints({c.calcMode, c.calcPartner}); }},
        {{"BT"}, [](S c, T) { return ints({c.buffering.enabled, c.buffering.triggerType}); }},
        {{"PC"}, [](S c, T) { return ints({c.headType, c.controllerCode}); }},
        {{"LO", "--selector", "0"}, [&](S c, T) { return ints({mem(c).display.slope}); }},
        {{"LO", "--selector", "1"}, [&](S c, T) { return ints({mem(c).voltage.slope}); }},
        {{"WT"}, [&](S c, T) { return decimals({mem(c).upperLimit, mem(c).lowerLimit, mem(c).hysteresis}); }},
        {{"GD", "--selector", "0"}, [](S c, T) { return "0" + c.headCodes[0]; }},
        {{"GD", "--selector", "1"}, [](S c, T) { return "1" + c.headCodes[1]; }},
        {{"GD", "--selector", "2"}, [](S c, T) { return "2" + c.headCodes[2]; }},
        {{"RBB", "3", "12"}, [](S c, T) { return encodeBlock(c.run, 3, 12); }},
    };
    std::vector<GetCase> all(std::begin(cases), std::end(cases));
    // The four reads of each scaling: mode, one point, two points, inversion.
    for (auto [m, scaling] : {std::pair{"SD", &MemorySettings::display}, std::pair{"SV", &MemorySettings::voltage}}) {
        auto of = [scaling](S c) -> const ScalingSetting& { return c.memory().*scaling; };
        all.push_back({{m, "--selector", "3"}, [of](S c, T) { return ints({of(c).mode}); }});
        all.push_back({{m, "--selector", "1"}, [of](S c, T) { return decimals({of(c).senseA, of(c).scaleA}); }});
        all.push_back({{m, "--selector", "2"}, [of](S c, T) {
                           return decimals({of(c).senseA, of(c).scaleA, of(c).senseB, of(c).scaleB});
                       }});
        all.push_back({{m, "--selector", "4"}, [of](S c, T) { return ints({of(c).inverted}); }});
    }
    // Each case runs the tool first, then computes the expected text from the state as it is
    // afterwards, at the current time, under the simulator's lock.
    for (const auto& c : all) {
        std::vector<std::string> args{"--port", sim.portPath(), "get"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--id", std::to_string(kId)});
        const auto r = runProgram(TAVIMO_CLI, args);
        std::string expected;
        sim.withController(kId, [&](const ControllerState& s) { expected = c.held(s, Clock::now()); });
        // An empty expectation would let an empty output pass, so it stops the test.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(r.status, 0) << c.args[0] << "\n" << r.err;
        // The failure message names the mnemonic and its last argument, e.g. "get BN 2".
        EXPECT_EQ(r.out, expected + "\n") << "get " << c.args[0] << (c.args.size() > 1 ? " " + c.args.back() : "");
    }
}

// A garbled answer is never a value: the read fails with exit 1 and says why
// (not "ok"); the controller was asked twice.
TEST(CliGet, AGarbledAnswerFailsWithItsReason)
{
    SimulatorOptions options;
    options.ids = {kId};
    Simulator sim(options);
    ASSERT_TRUE(sim.start());
    // Each mnemonic starts with no faults and an empty log, then one garbled-answer fault is
    // added.
    for (const char* mnemonic : {"WT", "HM", "MD", "PC"}) {
        sim.clearFaults();
        sim.clearLog();
        Fault f;
        f.kind = FaultKind::Garbled;
        sim.addFault(f);
        const auto r = runProgram(TAVIMO_CLI, {"--port", sim.portPath(), "get", mnemonic, "--id", std::to_string(kId)});
        EXPECT_EQ(r.status, 1) << mnemonic;
        EXPECT_EQ(r.out, "") << mnemonic;
        EXPECT_EQ(r.err, std::string("tavimo-cli: ") + mnemonic + ": no valid answer from the controller\n");
        // The tool asks twice, the first time and once more, then gives up with exit 1 and no
        // output.
        EXPECT_EQ(sim.requestCount(), 2u) << mnemonic;
    }
}

// A byte lost from a measured value on a line without a check code leaves a
// well-framed answer one digit short ("+000.189"): never a value. The
// retry's answer is the one printed, exactly as the controller sent it.
TEST(CliGet, AnAnswerOneByteShortIsNeverAValue)
{
    SimulatorOptions options;
    options.ids = {kId};
    Simulator sim(options);
    std::mutex m;
    std::vector<std::string> sent;
    // The listener collects every answer sent; the mutex guards the list, since it is also read
    // and cleared from the test body.
    sim.setAnswerListener([&](int, const std::string&, const std::string& answer) {
        std::lock_guard lock(m);
        sent.push_back(answer);
    });
    ASSERT_TRUE(sim.start());
    // One mnemonic, MD, is enough for the case.
    for (const char* mnemonic : {"MD"}) { // the value every output shows
        {
            std::lock_guard lock(m);
            sent.clear();
        }
        sim.clearFaults();
        Fault f;
        f.kind = FaultKind::LostByte;
        f.command = mnemonic;
        f.count = 1;
        // count = 1 drops one byte from one MD answer only, so the retry gets the whole answer.
        sim.addFault(f);
        const auto r = runProgram(TAVIMO_CLI, {"--port", sim.portPath(), "get", mnemonic, "--id", std::to_string(kId)});
        std::lock_guard lock(m);
        ASSERT_EQ(sent.size(), 2u) << mnemonic;
        // "%EE$RMD5" + data + "**" + CR: the short answer first, then the whole one.
        const std::string shortData = sent[0].substr(8, sent[0].size() - 11);
        const std::string data = sent[1].substr(8, sent[1].size() - 11);
        // The first answer must be exactly one byte short of the second.
        ASSERT_EQ(shortData.size() + 1, data.size()) << mnemonic << ": " << sent[0];
        char expected[32];
        // The expected output is the retry's data printed with four places.
        std::snprintf(expected, sizeof expected, "%.4f\n", std::stod(data));
        EXPECT_EQ(r.status, 0) << mnemonic << "\n" << r.err;
        EXPECT_EQ(r.out, expected) << mnemonic << ": sent " << sent[0] << " then " << sent[1];
    }
}

// Line options outside their lists are usage errors (exit 2) and nothing is
// sent; every accepted text works. --bcc takes any integer.
TEST(CliUsage, LineOptionsOutsideTheirListsExitTwoBeforeAnythingIsSent)
{
    SimulatorOptions options;
    options.ids = {kId};
    Simulator sim(options);
    ASSERT_TRUE(sim.start());
    // Hold mode 4 is what every accepted case must print.
    sim.withController(kId, [](ControllerState& c) { c.memory().holdMode = 4; });
    struct Case {
        std::vector<std::string> options;
        int status;
        const char* inErr;
        // Set to match --bcc in the accepted cases, so both sides use the same check code.
        int checkCodeMode = 0; // of the simulated line
    } cases[] = {
        {{"--speed", "4800"}, 2, "--speed"},
        {{"--speed", "19200x"}, 2, "--speed"},
        {{"--speed", ""}, 2, "--speed"},
        {{"--parity", "X"}, 2, "--parity"},
        {{"--parity", "o"}, 2, "--parity"},
        {{"--stop", "3"}, 2, "--stop"},
        {{"--stop", "1.5"}, 2, "--stop"},
        {{"--timeout-index", "9"}, 2, "--timeout-index"},
        {{"--timeout-index", "-1"}, 2, "--timeout-index"},
        {{"--timeout-index", "two"}, 2, "--timeout-index"},
        {{"--bcc", "x"}, 2, "--bcc"},
        {{"--speed", "9600"}, 0, ""},
        {{"--speed", "14400"}, 0, ""},
        {{"--speed", "56000"}, 0, ""},
        {{"--speed", "115200"}, 0, ""},
        {{"--parity", "N", "--stop", "2"}, 0, ""},
        {{"--parity", "E"}, 0, ""},
        {{"--timeout-index", "0"}, 0, ""},
        {{"--timeout-index", "8"}, 0, ""},
        {{"--bcc", "1"}, 0, "", 1},
        {{"--bcc", "7"}, 0, "", 7},
        {{"--bcc", "-3"}, 0, "", -3},
    };
    // Each case starts from an empty log and the case's check-code mode on the simulated line.
    for (const auto& c : cases) {
        sim.clearLog();
        sim.setCheckCodeMode(c.checkCodeMode);
        std::vector<std::string> args{"--port", sim.portPath()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {"get", "HM", "--id", std::to_string(kId)});
        const auto r = runProgram(TAVIMO_CLI, args);
        // Only the first two options go into the message, so "--parity N --stop 2" shows as
        // "--parity N".
        const std::string joined = c.options[0] + " " + c.options[1];
        EXPECT_EQ(r.status, c.status) << joined << "\n" << r.err;
        EXPECT_NE(r.err.find(c.inErr), std::string::npos) << joined << "\n" << r.err;
        if (c.status == 2) {
            // A usage error must stop the tool before any request reaches the line and before any
            // output.
            EXPECT_EQ(sim.requestCount(), 0u) << joined;
            EXPECT_EQ(r.out, "") << joined;
        } else {
            EXPECT_EQ(r.out, "4\n") << joined;
        }
    }
}

// The help says what check-code mode 0 does: it sends "**".
TEST(CliUsage, CheckCodeHelpDescribesModeZeroTruthfully)
{
    // --help exits 0 and prints the help on stdout.
    const auto r = runProgram(TAVIMO_CLI, {"--help"});
    EXPECT_EQ(r.status, 0);
    // The help must say that mode 0 sends "**" and must not describe it as "0: none".
    EXPECT_NE(r.out.find("0 sends \"**\" and checks nothing"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("0: none"), std::string::npos) << r.out;
}

} // namespace
