// The list of live sinks: ticks, line states, notices and the finish reach
// every sink in the order they were added; a sink added later is told the
// line's present state; one sink finished or retired leaves the others fed;
// a retired sink (and every sink still held when the list goes) is finished
// once, on another thread. With the real sinks: a recorder, the statistics
// and a publisher to a broker that is not there behind one list.
#include "stats/controller_stats.h"
#include "tick/live_sinks.h"
#include "publish/mqtt_publisher.h"
#include "recording/recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using namespace tavimo::sinks;

// What every sink of a test did, in the order it happened.
struct Log {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> lines;
    std::size_t taken = 0;
    std::vector<std::thread::id> finishedOn;

    void add(std::string line, bool finished = false)
    {
        std::lock_guard lock(mutex);
        lines.push_back(std::move(line));
        if (finished) finishedOn.push_back(std::this_thread::get_id());
        changed.notify_all();
    }
    // The lines since the previous take().
    std::vector<std::string> take()
    {
        std::lock_guard lock(mutex);
        std::vector<std::string> out(lines.begin() + static_cast<long>(taken), lines.end());
        taken = lines.size();
        return out;
    }
    // Waits (generously) until `line` has come.
    bool waitFor(const std::string& line)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30),
                                [&] { return std::find(lines.begin(), lines.end(), line) != lines.end(); });
    }
};

const char* statusText(LineStatus s)
{
    switch (s) {
    case LineStatus::Online: return "online";
    case LineStatus::Lost: return "lost";
    case LineStatus::Back: return "back";
    }
    return "?";
}

class FakeSink : public LiveSink {
public:
    FakeSink(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    ~FakeSink() override { log_.add(name_ + " deleted"); }
    const char* name() const override { return name_.c_str(); }
    void tick(const LiveTick& t) override { log_.add(name_ + " tick " + std::to_string(t.at(0).value)); }
    void status(LineStatus s) override { log_.add(name_ + " " + statusText(s)); }
    std::optional<std::string> takeNotice(std::chrono::steady_clock::time_point) override
    {
        if (notice.empty()) return std::nullopt;
        return std::exchange(notice, {});
    }
    SinkSummary finish() override
    {
        log_.add(name_ + " finish", true);
        return {name_ + " done", lostData};
    }

    std::string notice;
    bool lostData = false;

private:
    std::string name_;
    Log& log_;
};

LiveTick tickOf(double value)
{
    LiveTick t;
    t.time = std::chrono::system_clock::now();
    t.ids = {0};
    t.readings[0] = tavimo::sinks::freshReading(value, Judgement::Go, false);
    return t;
}

using Lines = std::vector<std::string>;

TEST(LiveSinks, ForwardsTicksStatesNoticesAndTheFinishToEverySinkInOrder)
{
    Log log;
    LiveSinks sinks;
    auto* a = sinks.add(std::make_unique<FakeSink>("a", log));
    auto* b = sinks.add(std::make_unique<FakeSink>("b", log));
    auto* c = sinks.add(std::make_unique<FakeSink>("c", log));
    EXPECT_EQ(log.take(), Lines{}); // no state given yet: nothing told
    sinks.status(LineStatus::Online);
    sinks.tick(tickOf(1));
    sinks.status(LineStatus::Lost);
    sinks.status(LineStatus::Back);
    sinks.tick(tickOf(2));
    EXPECT_EQ(log.take(), (Lines{"a online", "b online", "c online", "a tick 1.000000", "b tick 1.000000",
                                 "c tick 1.000000", "a lost", "b lost", "c lost", "a back", "b back", "c back",
                                 "a tick 2.000000", "b tick 2.000000", "c tick 2.000000"}));

    c->notice = "from c";
    a->notice = "from a";
    const auto notices = sinks.takeNotices(std::chrono::steady_clock::now());
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].from, "a");
    EXPECT_EQ(notices[0].text, "from a");
    EXPECT_EQ(notices[1].from, "c");
    EXPECT_EQ(notices[1].text, "from c");
    EXPECT_TRUE(sinks.takeNotices(std::chrono::steady_clock::now()).empty());

    b->lostData = true;
    const auto summaries = sinks.finish();
    ASSERT_EQ(summaries.size(), 3u);
    EXPECT_EQ(summaries[0].text, "a done");
    EXPECT_EQ(summaries[1].text, "b done");
    EXPECT_TRUE(summaries[1].lostData);
    EXPECT_EQ(summaries[2].text, "c done");
    EXPECT_FALSE(summaries[2].lostData);
    EXPECT_EQ(log.take(), (Lines{"a finish", "b finish", "c finish", "a deleted", "b deleted", "c deleted"}));
    EXPECT_EQ(sinks.size(), 0u);
    sinks.tick(tickOf(3)); // nothing left to feed
    EXPECT_EQ(log.take(), Lines{});
}

TEST(LiveSinks, ASinkAddedLaterIsToldTheLinesPresentState)
{
    struct Case {
        std::vector<LineStatus> before;
        Lines told;
    } cases[] = {
        {{LineStatus::Online}, {"late online"}},
        {{LineStatus::Online, LineStatus::Lost}, {"late lost"}},
        {{LineStatus::Online, LineStatus::Lost, LineStatus::Back}, {"late online"}},
    };
    for (const Case& c : cases) {
        Log log;
        LiveSinks sinks;
        for (LineStatus s : c.before) sinks.status(s);
        sinks.add(std::make_unique<FakeSink>("late", log));
        EXPECT_EQ(log.take(), c.told);
        sinks.finish();
    }
}

TEST(LiveSinks, OneSinkFinishedOrRetiredLeavesTheOthersFed)
{
    Log log;
    LiveSinks sinks;
    auto* a = sinks.add(std::make_unique<FakeSink>("a", log));
    auto* b = sinks.add(std::make_unique<FakeSink>("b", log));
    sinks.add(std::make_unique<FakeSink>("c", log));

    b->lostData = true;
    const SinkSummary summary = sinks.finish(b);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(summary.text, "b done");
    EXPECT_TRUE(summary.lostData);
    EXPECT_EQ(log.take(), (Lines{"b finish", "b deleted"}));
    EXPECT_EQ(sinks.finish(b).text, ""); // null: nothing

    sinks.retire(a);
    EXPECT_EQ(a, nullptr);
    ASSERT_TRUE(log.waitFor("a deleted"));
    EXPECT_EQ(log.take(), (Lines{"a finish", "a deleted"}));
    sinks.tick(tickOf(4));
    EXPECT_EQ(log.take(), Lines{"c tick 4.000000"});
    EXPECT_EQ(sinks.size(), 1u);
    sinks.finish();
    EXPECT_EQ(log.take(), (Lines{"c finish", "c deleted"}));
}

TEST(LiveSinks, SinksStillHeldWhenTheListGoesAreFinishedOnAnotherThread)
{
    Log log;
    {
        LiveSinks sinks;
        sinks.add(std::make_unique<FakeSink>("a", log));
        sinks.add(std::make_unique<FakeSink>("b", log));
    }
    ASSERT_TRUE(log.waitFor("a deleted"));
    ASSERT_TRUE(log.waitFor("b deleted"));
    std::lock_guard lock(log.mutex);
    ASSERT_EQ(log.finishedOn.size(), 2u);
    for (const auto& id : log.finishedOn) EXPECT_NE(id, std::this_thread::get_id());
}

std::string readAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The real sinks behind one list: each tick recorded and counted in the
// statistics; the summaries say what was done.
TEST(LiveSinks, TheRealSinksTakeTheSameTicks)
{
    const auto folder = std::filesystem::temp_directory_path() /
                        ("tavimo-live-sinks-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    LiveSinks sinks;
    RecorderOptions o;
    o.path = folder / "r.csv";
    auto* recorder = sinks.add(std::make_unique<Recorder>(o));
    auto* stats = sinks.add(std::make_unique<LiveStats>());
    std::string error;
    // A broker on a port nothing listens on: the messages are dropped and counted.
    auto publisher = MqttPublisher::started(MqttTarget{"127.0.0.1", 1, "t"}, error);
    ASSERT_TRUE(publisher) << error;
    sinks.add(std::move(publisher));
    sinks.status(LineStatus::Online);
    for (double v : {0.1, 0.2, 0.3}) sinks.tick(tickOf(v));
    EXPECT_EQ(recorder->linesWritten(), 3u);
    EXPECT_EQ(stats->at(0).values().count(), 3u);
    EXPECT_NEAR(stats->at(0).values().mean(), 0.2, 1e-12);
    const auto summaries = sinks.finish();
    ASSERT_EQ(summaries.size(), 3u);
    EXPECT_EQ(summaries[0].text, "3 lines recorded (last file " + o.path.string() + ")");
    EXPECT_FALSE(summaries[0].lostData);
    EXPECT_EQ(summaries[1].text, "");
    // Three readings and the controller's state, once.
    EXPECT_EQ(summaries[2].text, "MQTT: 0 messages published, 4 dropped");
    const std::string recorded = readAll(o.path);
    EXPECT_EQ(std::count(recorded.begin(), recorded.end(), '\n'), 4); // header and 3 lines
    std::filesystem::remove_all(folder);
}

} // namespace
