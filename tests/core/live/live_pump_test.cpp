// The live pump on a paced line of four controllers at 19200 baud, where a
// polling cycle is longer than a tick: every reading reaches the outputs
// once (fresh) and never twice, an answering controller is never called
// silent, and one controller falling silent leaves the others their fresh
// readings.
#include "../link/sim_line.h"

#include "link/line_settings.h"
#include "live/live_pump.h"
#include "measure/polling_worker.h"
#include "online/online_runtime.h"

#include <map>
#include <thread>

using namespace tavimo;
using namespace std::chrono_literals;
using sinks::ReadingState;

namespace {

// An output that keeps every tick and every line status it was given.
struct Capture : sinks::LiveSink {
    std::vector<sinks::LiveTick> ticks;
    std::vector<sinks::LineStatus> statuses;
    const char* name() const override { return "capture"; }
    void tick(const sinks::LiveTick& t) override { ticks.push_back(t); }
    void status(sinks::LineStatus s) override { statuses.push_back(s); }
    sinks::SinkSummary finish() override { return {}; }
};

class Pump : public testkit::SimLine {
protected:
    void SetUp() override
    {
        sim::SimulatorOptions o;
        o.ids = {0, 1, 2, 3};
        o.pace = true; // bytes at 19200 baud: a cycle of four takes longer than a tick
        startLine(o);
        std::array<int, 8> ids{0, 1, 2, 3, -1, -1, -1, -1};
        active_.setScanned(ids, 4);
        active_.setOnline(true);
        worker_ = std::make_unique<measure::PollingWorker>(*commands_, active_, shared_, 40, 3);
        control_ = std::make_unique<link::WorkerControlFor<measure::PollingWorker>>(*worker_);
        runtime_ = std::make_unique<online::OnlineRuntime>(online::LineParts{*commands_, active_, *control_, shared_});
        link::OnlineLine line;
        line.port = sim_->portPath();
        line.timeoutIndex = link::kTimeoutIndexScan;
        runtime_->start(true, line);
        pump_ = std::make_unique<live::LivePump>(shared_, active_, *runtime_);
        capture_ = pump_->outputs().add(std::make_unique<Capture>());
        pump_->begin();
        shared_.screenMode = static_cast<int>(measure::ScreenMode::MeasuredValues);
        ASSERT_TRUE(worker_->resumeWorker());
    }
    void TearDown() override
    {
        pump_.reset();
        runtime_.reset();
        control_.reset();
        worker_.reset();
        SimLine::TearDown();
    }
    // Steps the pump on its 200 ms cadence for `span`.
    void run(std::chrono::milliseconds span)
    {
        const auto end = std::chrono::steady_clock::now() + span;
        auto next = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < end) {
            next += live::kTickPeriod;
            std::this_thread::sleep_until(next);
            pump_->step();
        }
    }
    std::size_t mdAnswersTo(int id, std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
    {
        std::size_t n = 0;
        for (const auto& r : sim_->requestLog())
            n += r.at >= from && r.at < to && r.frame.size() > 7 && r.frame.compare(4, 3, "RMD") == 0 &&
                 r.frame[7] == static_cast<char>('0' + id);
        return n;
    }

    link::ActiveControllers active_;
    measure::SharedData shared_;
    std::unique_ptr<measure::PollingWorker> worker_;
    std::unique_ptr<link::WorkerControl> control_;
    std::unique_ptr<online::OnlineRuntime> runtime_;
    std::unique_ptr<live::LivePump> pump_;
    Capture* capture_ = nullptr;
};

TEST_F(Pump, EveryReadingReachesTheOutputsOnceAndAnAnsweringControllerIsNeverSilent)
{
    const auto from = std::chrono::steady_clock::now();
    run(6s);
    const auto to = std::chrono::steady_clock::now();
    const auto& ticks = capture_->ticks;
    ASSERT_GT(ticks.size(), 20u);
    EXPECT_EQ(capture_->statuses, std::vector<sinks::LineStatus>{sinks::LineStatus::Online});
    std::map<int, std::size_t> fresh, held;
    std::map<int, std::int64_t> lastRead;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ticks[i].number, i + 1);
        EXPECT_EQ(ticks[i].ids, (std::vector<int>{0, 1, 2, 3}));
        for (int id : ticks[i].ids) {
            const sinks::LiveReading& r = ticks[i].at(id);
            ASSERT_TRUE(r.state == ReadingState::Fresh || r.state == ReadingState::Held)
                << "ID" << id << " " << sinks::readingStateText(r.state);
            if (r.fresh()) {
                // A new reading each time: never one sent before.
                EXPECT_GT(r.readUnixMs, lastRead[id]) << id;
                lastRead[id] = r.readUnixMs;
                ++fresh[id];
            } else {
                EXPECT_EQ(r.readUnixMs, lastRead[id]) << id; // the newest, held
                ++held[id];
            }
        }
    }
    std::size_t heldInAll = 0;
    for (int id : {0, 1, 2, 3}) {
        SCOPED_TRACE(id);
        // Every MD answer of the run is one fresh reading; only the first
        // cycle's (before the first tick) and the last one's (after the
        // last) may be missing.
        const std::size_t answers = mdAnswersTo(id, from, to);
        EXPECT_LE(fresh[id], answers);
        EXPECT_GE(fresh[id] + 2, answers);
        heldInAll += held[id];
    }
    EXPECT_GT(heldInAll, 0u) << "the cycle was never longer than a tick: the line was not paced";
}

TEST_F(Pump, OneSilentControllerLeavesTheOthersTheirFreshReadings)
{
    run(2s);
    sim::Fault f;
    f.kind = sim::FaultKind::Silence;
    f.id = 2;
    sim_->addFault(f);
    const std::size_t first = capture_->ticks.size();
    run(8s);
    const auto& ticks = capture_->ticks;
    std::map<int, std::chrono::system_clock::time_point> lastFresh;
    std::map<int, std::chrono::milliseconds> longestGap;
    for (std::size_t i = first; i < ticks.size(); ++i)
        for (int id : {0, 1, 3}) {
            const sinks::LiveReading& r = ticks[i].at(id);
            ASSERT_NE(r.state, ReadingState::Silent) << "ID" << id << " tick " << i;
            if (!r.fresh()) continue;
            if (lastFresh.count(id))
                longestGap[id] = std::max(longestGap[id], std::chrono::duration_cast<std::chrono::milliseconds>(
                                                              ticks[i].time - lastFresh[id]));
            lastFresh[id] = ticks[i].time;
        }
    for (int id : {0, 1, 3}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(lastFresh.count(id));
        // Never the silent one's timeouts (8 s before); the goal of 1 s and
        // the figures are the benchmark's (bench-silent-controller).
        EXPECT_LT(longestGap[id], 2000ms);
    }
    // The silent one: no value is shown as live for long.
    const sinks::LiveReading& last = ticks.back().at(2);
    EXPECT_EQ(last.state, ReadingState::Silent);
    EXPECT_GT(last.ageMs, 5000);
}

} // namespace
