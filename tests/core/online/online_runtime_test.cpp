// The online runtime against the simulator: one silent controller never
// loses the line, a line where none answers is dropped and reopened on the
// runtime's thread, and the controllers active before come back with it.
#include "../link/sim_line.h"

#include "link/line_settings.h"
#include "measure/polling_worker.h"
#include "online/online_runtime.h"
#include "live/reading_states.h"
#include "tick/live_tick.h"

#include <functional>
#include <thread>

using namespace tavimo;
using namespace std::chrono_literals;

namespace {

// Polls every 10 ms until the condition holds or the limit passes. One last check after the
// deadline counts a condition that became true at the very end.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return done();
}

// A simulated line with controllers 0, 2 and 3, a polling worker on the measured-value screen, and
// an online runtime that starts live over them.
class Runtime : public testkit::SimLine {
protected:
    void SetUp() override
    {
        startLine({0, 2, 3}, 0);
        std::array<int, 8> ids{0, 2, 3, -1, -1, -1, -1, -1};
        active_.setScanned(ids, 3);
        active_.setOnline(true);
        worker_ = std::make_unique<measure::PollingWorker>(*commands_, active_, shared_, 40, 3);
        // The runtime drives the worker only through this WorkerControl adapter, to pause and
        // resume it.
        control_ = std::make_unique<link::WorkerControlFor<measure::PollingWorker>>(*worker_);
        runtime_ = std::make_unique<online::OnlineRuntime>(online::LineParts{*commands_, active_, *control_, shared_});
        shared_.screenMode = static_cast<int>(measure::ScreenMode::MeasuredValues);
        // The worker is already polling when the runtime starts, so readings arrive from the first
        // moment.
        ASSERT_TRUE(worker_->resumeWorker());
        link::OnlineLine line;
        line.port = sim_->portPath();
        line.timeoutIndex = link::kTimeoutIndexScan;
        // The line description names the simulator's port and the scan timeout index.
        runtime_->start(true, line);
    }
    void TearDown() override
    {
        // Torn down in reverse: the runtime uses the control, and the control uses the worker.
        runtime_.reset();
        control_.reset();
        worker_.reset();
        SimLine::TearDown();
    }
    void silence(int id)
    {
        // With id -1 the fault silences every controller, as the lost reason in the second test
        // shows.
        sim::Fault f;
        f.kind = sim::FaultKind::Silence;
        f.id = id;
        sim_->addFault(f);
    }
    bool answered(int id)
    {
        std::lock_guard lock(shared_.measureLock);
        return shared_.snapshot.controllers[static_cast<std::size_t>(id)].answered;
    }
    std::uint64_t readings(int id)
    {
        std::lock_guard lock(shared_.measureLock);
        return shared_.snapshot.controllers[static_cast<std::size_t>(id)].reading;
    }
    // Counts the MD read requests addressed to one controller. It compares characters 4 to 6 with
    // "RMD" and character 7 with the id digit, so only ids 0 to 9 can be counted.
    std::size_t requestsTo(int id)
    {
        std::size_t n = 0;
        for (const auto& f : sim_->requestFrames())
            n += f.size() > 7 && f.compare(4, 3, "RMD") == 0 && f[7] == static_cast<char>('0' + id);
        return n;
    }

    link::ActiveControllers active_;
    measure::SharedData shared_;
    std::unique_ptr<measure::PollingWorker> worker_;
    std::unique_ptr<link::WorkerControl> control_;
    std::unique_ptr<online::OnlineRuntime> runtime_;
};

TEST_F(Runtime, OneSilentControllerIsTriedNowAndThenWhileTheOthersKeepTheirRate)
{
    ASSERT_TRUE(waitFor([&] { return answered(2); }));
    silence(2);
    ASSERT_TRUE(waitFor([&] { return shared_.line.silent(2); }));
    // The log is cleared once 2 is marked silent, so the counts below cover only the silent
    // period.
    sim_->clearLog();
    const auto before0 = readings(0), before3 = readings(3);
    // 4.5 s covers at least one of the 3 s retry periods, so at least one try is expected.
    std::this_thread::sleep_for(4500ms);
    EXPECT_EQ(runtime_->state(), online::OnlineRuntime::State::Live);
    // Tried at most twice in 4.5 s (once per 3 s, each try at most two attempts).
    EXPECT_LE(requestsTo(2), 4u);
    EXPECT_GE(requestsTo(2), 1u);
    // The others were read many times meanwhile (an unpaced line: hundreds).
    EXPECT_GT(readings(0) - before0, 20u);
    EXPECT_GT(readings(3) - before3, 20u);
    EXPECT_FALSE(answered(2));

    sim_->clearFaults();
    ASSERT_TRUE(waitFor([&] { return answered(2); }, 10s));
    EXPECT_FALSE(shared_.line.silent(2));
    // The silent controller never cost the line: the runtime never lost it and never had to bring
    // it back.
    EXPECT_EQ(runtime_->returns(), 0u);
}

TEST_F(Runtime, ALineWhereNoneAnswersIsDroppedAndReopenedWithTheControllersItHad)
{
    ASSERT_TRUE(waitFor([&] { return answered(0) && answered(3); }));
    silence(-1);
    ASSERT_TRUE(waitFor([&] { return runtime_->lost(); }));
    EXPECT_EQ(runtime_->lostReason(), "no controller has answered for 3 s");
    ASSERT_TRUE(waitFor([&] { return !port_->isOpen(); }));
    // While the line is lost, the readings are marked stale and the worker is held suspended.
    EXPECT_TRUE(shared_.line.stale);
    EXPECT_TRUE(worker_->suspended());
    // ID 2 stays silent after the line returns: it is kept, and tried again.
    sim_->clearFaults();
    silence(2);
    ASSERT_TRUE(waitFor([&] { return runtime_->returns() == 1u; }));
    EXPECT_EQ(runtime_->state(), online::OnlineRuntime::State::Live);
    ASSERT_EQ(active_.activeCount(), 3);
    // The controllers come back in their old order, with 2 still in the second place.
    EXPECT_EQ(active_.activeId(1), 2);
    EXPECT_TRUE(shared_.line.silent(2));
    EXPECT_FALSE(shared_.line.stale);
    ASSERT_TRUE(waitFor([&] { return answered(0) && answered(3); }));
    sim_->clearFaults();
    ASSERT_TRUE(waitFor([&] { return answered(2); }, 10s));
}

TEST_F(Runtime, ReadingsAreFreshOnceThenHeldThenSilentWhenTheyAge)
{
    using sinks::ReadingState;
    live::ReadingStates states(std::chrono::milliseconds(200));
    // The restart takes its baseline with the worker paused, so no cycle has finished since. The
    // read just after it therefore makes no tick.
    ASSERT_TRUE(worker_->pauseWorker());
    states.restart(shared_);
    sinks::LiveTick tick;
    tick.ids = {0, 2, 3};
    // No tick before a whole cycle has been read.
    EXPECT_FALSE(states.read(shared_, active_, tick));
    ASSERT_TRUE(worker_->resumeWorker());
    ASSERT_TRUE(waitFor([&] { return states.read(shared_, active_, tick); }));
    for (int id : {0, 2, 3}) EXPECT_EQ(tick.at(id).state, ReadingState::Fresh) << id;
    // The worker stands still: the next ticks hold no new reading. Each
    // controller's newest one stands, held, with its own age, until it is
    // too old to be live.
    ASSERT_TRUE(worker_->pauseWorker());
    ASSERT_TRUE(states.read(shared_, active_, tick));
    // The first read may still pick up readings taken just before the pause. The second one finds
    // nothing new, so every reading is held.
    ASSERT_TRUE(states.read(shared_, active_, tick));
    for (int id : {0, 2, 3}) {
        SCOPED_TRACE(id);
        // The worker is paused, so the snapshot read here stays as the ticks saw it.
        const auto& m = shared_.snapshot.controllers[static_cast<std::size_t>(id)];
        EXPECT_EQ(tick.at(id).state, ReadingState::Held);
        EXPECT_EQ(tick.at(id).value, m.newest.value);
        EXPECT_EQ(tick.at(id).readUnixMs, m.newest.unixMs);
        EXPECT_GE(tick.at(id).ageMs, 0);
        EXPECT_LE(tick.at(id).ageMs, states.heldLimitMs());
    }
    // The held limit is twice the slow cycle plus the 200 ms given above. Once 3's reading is
    // older than that, it turns silent.
    ASSERT_TRUE(waitFor([&] { return states.read(shared_, active_, tick) && tick.at(3).state == ReadingState::Silent; }));
    EXPECT_GT(tick.at(3).ageMs, states.heldLimitMs());
    ASSERT_TRUE(worker_->resumeWorker());
    // After the resume a new reading turns it fresh again.
    ASSERT_TRUE(waitFor([&] { return states.read(shared_, active_, tick) && tick.at(3).fresh(); }));
}

} // namespace
