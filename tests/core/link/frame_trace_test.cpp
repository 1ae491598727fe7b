// The frame trace's file: bounded to two files by turning over at its limit
// (a small limit here), started over an earlier trace, never written through
// a symbolic link or over a file that is not a trace; a file that cannot be
// written is reported once and the trace stops while the line goes on.
#include "../files/temp_folder.h"
#include "sim_line.h"

#include "link/frame_trace.h"
#include "sim/answer_frame.h"
#include "text/byte_escape.h"

#include <filesystem>
#include <sstream>

using namespace tavimo;
using namespace tavimo::link;
using files::testing::readAll;
using files::testing::TempFolder;
using files::testing::writeAll;
namespace fs = std::filesystem;

namespace {

// The sent frames of a trace file, in order ("F17" for the line "... send 1 F17").
std::vector<std::string> sentTexts(const std::string& bytes)
{
    std::vector<std::string> out;
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
        const auto at = line.find(" send 1 ");
        if (line.rfind('#', 0) != 0 && at != std::string::npos) out.push_back(line.substr(at + 8));
    }
    return out;
}

long long firstTime(const std::string& bytes, bool last)
{
    std::istringstream in(bytes);
    std::string line;
    long long found = -1;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        found = std::stoll(line);
        if (!last) break;
    }
    return found;
}

TEST(FrameTrace, PastItsLimitTheFileTurnsOverAndTwoAreKept)
{
    TempFolder folder;
    const std::string file = (folder / "t.trace").string();
    std::string error;
    constexpr std::uint64_t kLimit = 2000;
    auto trace = FrameTrace::start(file, error, {}, kLimit);
    ASSERT_TRUE(trace) << error;
    constexpr int kFrames = 400;
    for (int i = 0; i < kFrames; ++i) {
        trace->sent("F" + std::to_string(i), 1);
        trace->flush();
    }
    trace.reset();

    const std::string current = readAll(file);
    const std::string older = readAll(file + ".1");
    EXPECT_FALSE(fs::exists(file + ".2"));
    EXPECT_LE(current.size(), kLimit);
    EXPECT_LE(older.size(), kLimit);
    EXPECT_EQ(older.rfind(kTraceMark, 0), 0u);
    EXPECT_EQ(current.rfind(kTraceMark, 0), 0u);
    // The two files hold the newest frames without a gap, times going on
    // from one file to the next.
    std::vector<std::string> frames = sentTexts(older);
    const std::vector<std::string> newer = sentTexts(current);
    ASSERT_FALSE(frames.empty());
    ASSERT_FALSE(newer.empty());
    frames.insert(frames.end(), newer.begin(), newer.end());
    const int first = kFrames - static_cast<int>(frames.size());
    ASSERT_GT(first, 0);
    for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i], "F" + std::to_string(first + i));
    EXPECT_LE(firstTime(older, true), firstTime(current, false));
}

TEST(FrameTrace, AnEarlierTraceBecomesFileOneAndTheOlderOneIsDropped)
{
    TempFolder folder;
    const std::string file = (folder / "t.trace").string();
    const std::string earlier = std::string(kTraceMark) + ", started earlier\n1 send 1 A\n";
    writeAll(file, earlier);
    writeAll(file + ".1", std::string(kTraceMark) + ", oldest\n");
    std::string error;
    auto trace = FrameTrace::start(file, error);
    ASSERT_TRUE(trace) << error;
    trace->sent("B", 1);
    trace.reset();
    EXPECT_EQ(readAll(file + ".1"), earlier);
    EXPECT_EQ(sentTexts(readAll(file)), std::vector<std::string>{"B"});
}

// What is in the way stays byte for byte what it was, and the trace does
// not start.
TEST(FrameTrace, NeverWritesOverAFileThatIsNotATraceNorThroughALink)
{
    TempFolder folder;
    const std::string trace = std::string(kTraceMark) + "\n";
    struct Case {
        const char* name;
        bool fileIsLink;  // FILE a symbolic link to a foreign file
        std::string file; // FILE's content when no link; empty: absent
        bool olderIsLink; // FILE.1 a symbolic link to a foreign file
        std::string older;
        std::string why;
    };
    const Case cases[] = {
        {"foreign file", false, "my notes\n", false, "", "not a frame trace"},
        {"file a link", true, "", false, "", "a symbolic link"},
        {"older foreign", false, trace, false, "my notes\n", "not a frame trace"},
        {"older a link", false, trace, true, "", "a symbolic link"},
    };
    for (const Case& c : cases) {
        const fs::path dir = folder / c.name;
        fs::create_directory(dir);
        const std::string file = (dir / "t.trace").string();
        const fs::path target = dir / "target.txt";
        writeAll(target, "someone else's file\n");
        if (c.fileIsLink) fs::create_symlink(target, file);
        else if (!c.file.empty()) writeAll(file, c.file);
        if (c.olderIsLink) fs::create_symlink(target, file + ".1");
        else if (!c.older.empty()) writeAll(file + ".1", c.older);

        std::string error;
        EXPECT_FALSE(FrameTrace::start(file, error)) << c.name;
        EXPECT_NE(error.find(c.why + "; it is left as it is"), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(readAll(target), "someone else's file\n") << c.name;
        EXPECT_EQ(fs::is_symlink(file), c.fileIsLink) << c.name;
        EXPECT_EQ(fs::is_symlink(file + ".1"), c.olderIsLink) << c.name;
        if (!c.fileIsLink) {
            EXPECT_EQ(readAll(file), c.file) << c.name;
        }
        if (!c.olderIsLink) {
            EXPECT_EQ(fs::exists(file + ".1") ? readAll(file + ".1") : "", c.older) << c.name;
        }
    }
}

// The file cannot be turned over (a foreign FILE.1 appeared): reported once,
// the trace stops, the foreign file stays, and the line goes on.
class TracedLine : public testkit::SimLine {};

TEST_F(TracedLine, AFileThatCannotBeWrittenIsReportedOnceAndTheLineGoesOn)
{
    TempFolder folder;
    const std::string file = (folder / "t.trace").string();
    std::vector<std::string> reports;
    std::string error;
    auto trace = FrameTrace::start(
        file, error, [&](const std::string& why) { reports.push_back(why); }, 600);
    ASSERT_TRUE(trace) << error;
    link_->setTrace(trace.get());
    writeAll(file + ".1", "someone else's file\n");
    sim_->withController(1, [](sim::ControllerState& c) { c.memory().holdMode = 3; });
    for (int i = 0; i < 10; ++i) {
        const auto r = link_->sendCommand(Direction::Read, "HM", 1, "0", false);
        ASSERT_EQ(r.status, LinkStatus::Ok) << i;
        EXPECT_EQ(r.data, "3");
    }
    EXPECT_FALSE(trace->writing());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "the frame trace stopped: " + file + ".1: not a frame trace; it is left as it is");
    EXPECT_EQ(readAll(file + ".1"), "someone else's file\n");
    EXPECT_EQ(sim_->requestCount(), 10u);
    link_->setTrace(nullptr);
}

// What the transaction did not take is in the trace, with the bytes as they
// came: noise before the answer, then an answer with another echo.
TEST_F(TracedLine, ShowsTheRawBytesAndWhyAnAnswerWasNotTaken)
{
    TempFolder folder;
    const std::string file = (folder / "t.trace").string();
    std::string error;
    auto trace = FrameTrace::start(file, error);
    ASSERT_TRUE(trace) << error;
    link_->setTrace(trace.get());
    sim::Fault echo;
    echo.kind = sim::FaultKind::WrongEcho;
    echo.count = 1;
    sim_->addFault(echo);
    sim::Fault noise = echo;
    noise.kind = sim::FaultKind::Noise;
    sim_->addFault(noise);
    sim_->withController(1, [](sim::ControllerState& c) { c.memory().holdMode = 3; });
    ASSERT_EQ(link_->sendCommand(Direction::Read, "HM", 1, "0", false).status, LinkStatus::Ok);
    link_->setTrace(nullptr);
    trace.reset();
    const std::string bytes = readAll(file);
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);)
        if (line.rfind('#', 0) != 0) lines.push_back(line.substr(line.find(' ') + 1));
    ASSERT_EQ(lines.size(), 7u) << bytes;
    EXPECT_EQ(lines[0], "purge 1");
    EXPECT_EQ(lines[1], "send 1 %EE#RHM10**\\x0D");
    const std::string noisy = "recv 1 " + text::printableText(sim::kNoiseBytes) + "%EE$";
    EXPECT_EQ(noisy, "recv 1 \\x7F#?~\\x0D\\x0A%EE$");
    EXPECT_EQ(lines[2].rfind(noisy, 0), 0u) << lines[2];
    EXPECT_EQ(lines[2].find("RHM"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3], "reject 1 echo of another command");
    EXPECT_EQ(lines[4], "purge 2");
    EXPECT_EQ(lines[5], "send 2 %EE#RHM10**\\x0D");
    EXPECT_EQ(lines[6], "recv 2 %EE$RHM13**\\x0D");
}

} // namespace
