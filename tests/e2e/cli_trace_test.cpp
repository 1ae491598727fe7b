// tavimo-cli --trace FILE: the file holds the exact bytes written to the line
// and the exact bytes the controller answered, in order, with increasing
// times; a lost answer shows as a timeout and a second attempt; a file that
// is not a trace is never written over.
#include "../core/files/temp_folder.h"
#include "run_program.h"

#include "sim/simulator.h"
#include "text/byte_escape.h"

#include <gtest/gtest.h>

#include <sstream>

using tavimo::files::testing::readAll;
using tavimo::files::testing::TempFolder;
using tavimo::testkit::outputLines;
using tavimo::testkit::runProgram;
using namespace tavimo::sim;

namespace {

struct TraceLine {
    long long us = -1;
    std::string event;
    int attempt = 0;
    std::string text;
};

// The event lines of a trace file (the header lines start with "#").
std::vector<TraceLine> traceLines(const std::string& bytes)
{
    std::vector<TraceLine> out;
    for (const std::string& line : outputLines(bytes)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        TraceLine t;
        in >> t.us >> t.event >> t.attempt;
        std::getline(in >> std::ws, t.text);
        out.push_back(t);
    }
    return out;
}

std::string events(const std::vector<TraceLine>& lines)
{
    std::string out;
    for (const TraceLine& t : lines) out += (out.empty() ? "" : " ") + t.event + std::to_string(t.attempt);
    return out;
}

class CliTrace : public ::testing::Test {
protected:
    void SetUp() override
    {
        SimulatorOptions o;
        o.ids = {1};
        sim_ = std::make_unique<Simulator>(o);
        ASSERT_TRUE(sim_->start());
        sim_->withController(1, [](ControllerState& c) { c.memory().holdMode = 4; });
    }

    TempFolder folder_;
    std::unique_ptr<Simulator> sim_;
};

TEST_F(CliTrace, HoldsTheExactFramesSentAndReceived)
{
    const std::string file = (folder_ / "line.trace").string();
    const auto r =
        runProgram(TAVIMO_CLI, {"--port", sim_->portPath(), "--trace", file, "get", "HM", "--id", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "4\n");
    const std::string bytes = readAll(file);
    EXPECT_EQ(bytes.rfind("# Tavimo frame trace", 0), 0u) << bytes;
    const auto lines = traceLines(bytes);
    ASSERT_EQ(events(lines), "purge1 send1 recv1") << bytes;
    // The request as the controller received it, and the answer it holds.
    ASSERT_EQ(sim_->requestFrames(), std::vector<std::string>{"%EE#RHM10**\r"});
    EXPECT_EQ(lines[1].text, "%EE#RHM10**\\x0D");
    EXPECT_EQ(lines[1].text, tavimo::text::printableText(sim_->requestFrames()[0]));
    EXPECT_EQ(lines[2].text, "%EE$RHM14**\\x0D");
    EXPECT_LE(lines[0].us, lines[1].us);
    EXPECT_LT(lines[1].us, lines[2].us);
}

TEST_F(CliTrace, ALostAnswerShowsTheTimeoutAndTheSecondAttempt)
{
    Fault silence;
    silence.kind = FaultKind::Silence;
    silence.count = 1;
    sim_->addFault(silence);
    const std::string file = (folder_ / "line.trace").string();
    const auto r = runProgram(TAVIMO_CLI, {"--port", sim_->portPath(), "--timeout-index", "0", "--trace", file, "get",
                                           "HM", "--id", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "4\n");
    const std::string bytes = readAll(file);
    const auto lines = traceLines(bytes);
    ASSERT_EQ(events(lines), "purge1 send1 timeout1 purge2 send2 recv2") << bytes;
    EXPECT_EQ(lines[2].text, "no complete answer, 500 ms per byte");
    EXPECT_EQ(lines[1].text, "%EE#RHM10**\\x0D");
    EXPECT_EQ(lines[4].text, "%EE#RHM10**\\x0D");
    EXPECT_EQ(lines[5].text, "%EE$RHM14**\\x0D");
    for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_LE(lines[i - 1].us, lines[i].us) << bytes;
}

// A run over an earlier trace keeps it as FILE.1; a file that is not a
// trace stops the tool before anything is sent, and stays as it was.
TEST_F(CliTrace, KeepsTheEarlierTraceAndNeverWritesOverAnotherFile)
{
    const std::string file = (folder_ / "line.trace").string();
    const std::vector<std::string> args{"--port", sim_->portPath(), "--trace", file, "get", "HM", "--id", "1"};
    ASSERT_EQ(runProgram(TAVIMO_CLI, args).status, 0);
    const std::string first = readAll(file);
    ASSERT_EQ(runProgram(TAVIMO_CLI, args).status, 0);
    EXPECT_EQ(readAll(file + ".1"), first);
    EXPECT_EQ(events(traceLines(readAll(file))), "purge1 send1 recv1");

    const std::string notes = (folder_ / "notes.txt").string();
    tavimo::files::testing::writeAll(notes, "my notes\n");
    sim_->clearLog();
    const auto r = runProgram(TAVIMO_CLI, {"--port", sim_->portPath(), "--trace", notes, "get", "HM", "--id", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tavimo-cli: --trace: " + notes + ": not a frame trace; it is left as it is\n");
    EXPECT_EQ(readAll(notes), "my notes\n");
    EXPECT_FALSE(std::filesystem::exists(notes + ".1"));
    EXPECT_EQ(sim_->requestCount(), 0u);
}

} // namespace
