// The waveform screen's state machine: against the simulator with the real
// polling worker (tick wrap, the bound of 256 blocks, the 5-minute stop),
// and with hand-made live blocks for replay, loading and the fields.
#include "../files/temp_folder.h"
#include "../link/sim_line.h"
#include "wave_blocks.h"

#include "measure/polling_worker.h"
#include "waveform/tmd_file.h"
#include "waveform/wave_acquisition.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace tavimo;
using namespace tavimo::waveform;
using namespace std::chrono_literals;

namespace {

// ---------------------------------------------------------------------------
// Against the simulator.

class LiveCapture : public testkit::SimLine {
protected:
    void SetUp() override
    {
        // Controllers 0 and 2 fill the first two of the eight scanned slots, -1 marks the unused
        // ones, and the count is 2. Records should therefore carry only controllers 0 and 2.
        startLine({0, 2}, 0);
        active_.setScanned({0, 2, -1, -1, -1, -1, -1, -1}, 2);
        active_.setOnline(true);
        shared_.screenMode = static_cast<int>(measure::ScreenMode::Waveform);
    }
    void TearDown() override
    {
        // The acquisition goes first, then the worker, and both are gone before the simulated line
        // is torn down.
        acquisition_.reset();
        worker_.reset();
        SimLine::TearDown();
    }
    // Worker ticks start at `first` and advance by `step` per waveform cycle.
    void start(std::uint32_t first, std::uint32_t step)
    {
        tick_ = first;
        step_ = step;
        // fetch_add returns the old value, so the first cycle reports `first` and each later cycle
        // reports `step` more. The counter is atomic because the worker thread reads it.
        worker_ = std::make_unique<measure::PollingWorker>(*commands_, active_, shared_, 40, 3,
                                                          [this] { return tick_.fetch_add(step_); });
        acquisition_ = std::make_unique<WaveAcquisition>(shared_, active_);
        // Collecting must already be on when the worker resumes, so that its first samples land in
        // a capture.
        ASSERT_TRUE(acquisition_->toggleCollect());
        ASSERT_EQ(acquisition_->state(), AcquisitionState::Collecting);
        ASSERT_TRUE(worker_->resumeWorker());
    }
    // Waits (bounded) for the worker's next sample, then runs a display tick.
    TickResult tickWithSamples()
    {
        // Polls the live count under waveLock up to 5000 times, 1 ms apart, which bounds the wait
        // to about five seconds. The display tick runs even if no sample arrived.
        for (int i = 0; i < 5000; ++i) {
            {
                std::lock_guard lk(shared_.waveLock);
                if (shared_.liveCount > 0) break;
            }
            std::this_thread::sleep_for(1ms);
        }
        return acquisition_->tick();
    }

    link::ActiveControllers active_;
    measure::SharedData shared_;
    std::atomic<std::uint32_t> tick_{0};
    std::uint32_t step_ = 1;
    std::unique_ptr<measure::PollingWorker> worker_;
    std::unique_ptr<WaveAcquisition> acquisition_;
};

TEST_F(LiveCapture, ElapsedAndStepStayTrueAcrossTheTickWrap)
{
    // Starts 1500 ticks below the 32-bit wrap. With a step of 97, the 16th step lands on tick 51
    // while its elapsed value is 16 * 97 = 1552.
    start(0xFFFFFFFFu - 1500, 97);
    bool wrapped = false;
    // Stops once a wrap has been seen and at least four blocks are archived, so that blocks before
    // and after the wrap are checked. The loop is capped at 200 ticks.
    for (int i = 0; i < 200 && !(wrapped && acquisition_->archive().size() >= 4); ++i) {
        ASSERT_TRUE(tickWithSamples().lockObtained);
        const WaveBlock& b = acquisition_->archive().back();
        // Because the ticks start just under 0xFFFFFFFF, any tick below 0x80000000 can only come
        // after the wrap.
        wrapped = wrapped || b.records[static_cast<std::size_t>(b.count - 1)].tick < 0x80000000u;
    }
    ASSERT_TRUE(wrapped);
    ASSERT_TRUE(worker_->pauseWorker());

    const WaveArchive& a = acquisition_->archive();
    std::uint32_t previousBlockEnd = 0;
    std::uint32_t last = 0;
    std::size_t records = 0;
    for (std::size_t k = 0; k < a.size(); ++k) {
        const WaveBlock& b = a.block(k);
        for (int i = 0; i < b.count; ++i) {
            const WaveRecord& r = b.records[static_cast<std::size_t>(i)];
            // Elapsed is the unsigned 32-bit difference from the start tick, so it keeps counting
            // up across the wrap. For example, 51 - (0xFFFFFFFF - 1500) is 1552 modulo 2^32.
            EXPECT_EQ(r.elapsed, static_cast<std::uint32_t>(r.tick - a.startTick()));
            EXPECT_EQ(r.elapsed % 97, 0u);
            // k + i is zero only for the very first record, which has nothing before it to compare
            // with.
            if (k + i > 0) {
                EXPECT_GT(r.elapsed, last); // never a jump back or to 4 billion
            }
            EXPECT_LT(r.elapsed, 1000000u);
            // Each record's step is measured from the last elapsed value of the previous block, so
            // all records in one block share the same reference. For the first block the reference
            // is 0.
            EXPECT_EQ(r.step, static_cast<std::int32_t>(r.elapsed - previousBlockEnd));
            // Slot 1 is not among the scanned controllers, so it must never be marked valid.
            EXPECT_EQ(r.slot[0].valid, 1);
            EXPECT_EQ(r.slot[1].valid, 0);
            last = r.elapsed;
            ++records;
        }
        previousBlockEnd = lastElapsed(b);
    }
    // The plot holds one point per record for controller 0, and its x values are the elapsed
    // times.
    EXPECT_EQ(acquisition_->plot().controllers[0].size(), records);
    EXPECT_EQ(acquisition_->plot().controllers[2].back().x, static_cast<double>(last));
    EXPECT_TRUE(acquisition_->plot().controllers[1].empty());
}

TEST_F(LiveCapture, The257thBlockDropsTheOldest)
{
    // Each of the 257 ticks must archive its own block, so the 257th block pushes the archive past
    // its bound of 256.
    start(5000, 10);
    std::vector<std::uint32_t> firstTicks;
    std::size_t records = 0;
    for (int i = 0; i < 257; ++i) {
        const TickResult r = tickWithSamples();
        ASSERT_TRUE(r.archived) << "tick " << i;
        firstTicks.push_back(acquisition_->archive().back().records[0].tick);
        records += static_cast<std::size_t>(r.plottedRecords);
    }
    ASSERT_TRUE(worker_->pauseWorker());
    const WaveArchive& a = acquisition_->archive();
    // Only the newest 256 blocks remain, so block 0 is now the second block captured.
    ASSERT_EQ(a.size(), 256u);
    EXPECT_EQ(a.block(0).records[0].tick, firstTicks[1]);
    EXPECT_EQ(a.back().records[0].tick, firstTicks[256]);
    // The start tick stays at the first record's tick after that block is dropped. The new first
    // block's elapsed value is therefore its tick minus 5000, not zero.
    EXPECT_EQ(a.startTick(), 5000u); // elapsed still counts from the first record
    EXPECT_EQ(a.block(0).records[0].elapsed, firstTicks[1] - 5000u);
    EXPECT_EQ(acquisition_->trackBar().selectionEnd, 256);
    // The chart is not trimmed with the archive and still holds the records of all 257 ticks.
    EXPECT_EQ(acquisition_->plot().controllers[0].size(), records); // the chart keeps everything
}

TEST_F(LiveCapture, StopsByItselfInTheTickThatReachesFiveMinutes)
{
    start(123, 1000);
    TickResult last;
    double axisBefore = 0;
    // Capped at 3000 ticks in case the automatic stop never comes.
    for (int i = 0; i < 3000 && acquisition_->state() == AcquisitionState::Collecting; ++i) {
        // The axis is read before each tick. With the check below, this places the stop in the
        // first tick that begins with the time axis at or past kAutoStopMs, while every earlier
        // tick began below it.
        axisBefore = acquisition_->axes().time.max;
        const std::size_t blocks = acquisition_->archive().size();
        last = tickWithSamples();
        if (last.stopped) {
            // The stopping tick still archives its own block, within the bound of 256.
            EXPECT_EQ(acquisition_->archive().size(), std::min<std::size_t>(blocks + 1, 256));
        } else {
            EXPECT_LT(axisBefore, kAutoStopMs);
        }
    }
    ASSERT_EQ(acquisition_->state(), AcquisitionState::Idle);
    EXPECT_TRUE(last.stopped);
    EXPECT_TRUE(last.archived); // that tick's block is still archived and plotted
    EXPECT_GT(last.plottedRecords, 0);
    EXPECT_GE(axisBefore, kAutoStopMs);
    EXPECT_FALSE(acquisition_->timerActive());
    // The last plotted point is the last record of the final archived block, so nothing from the
    // stopping tick is lost.
    EXPECT_EQ(acquisition_->plot().controllers[0].back().x, double(lastElapsed(acquisition_->archive().back())));
    {
        std::lock_guard lk(shared_.waveLock);
        // The shared collect flag is read under waveLock, the same lock the worker's data is
        // guarded by.
        EXPECT_FALSE(shared_.collect);
    }
    const std::size_t points = acquisition_->plot().controllers[0].size();
    // The worker is not paused here and may keep sampling. A tick after the stop must neither
    // archive nor plot anything.
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(acquisition_->tick().archived); // nothing more once stopped
    EXPECT_EQ(acquisition_->plot().controllers[0].size(), points);
    // Replay is offered because the stopped capture left an archive.
    EXPECT_TRUE(acquisition_->controls().replayButton);
}

// ---------------------------------------------------------------------------
// With hand-made live blocks (the worker's part played by the test).

class Screen : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This fixture starts no worker. The test writes the live block itself through sample().
        active_.setScanned({0, 1, -1, -1, -1, -1, -1, -1}, 2);
        active_.setOnline(true);
    }
    // One worker cycle: a record of controllers 0 and 1 at `tick`.
    void sample(std::uint32_t tick, double value)
    {
        std::lock_guard lk(shared_.waveLock);
        // The post-increment writes the record at the current count and then advances it, so each
        // call fills the next record. A display tick hands the block back with the count at 0.
        auto& r = shared_.liveBlock.records[static_cast<std::size_t>(shared_.liveCount++)];
        r.tick = tick;
        for (std::size_t id : {0u, 1u}) {
            r.slot[id].valid = 1;
            r.slot[id].value = value;
        }
    }
    // A capture of `blocks` blocks of 3 samples 100 ms apart.
    void capture(int blocks)
    {
        ASSERT_TRUE(acq_.toggleCollect());
        for (int b = 0; b < blocks; ++b) {
            // Block b gets ticks 1000 + 300b, +100 and +200, all with the value b. Counted from
            // the first tick of 1000, the blocks start at elapsed 0, 300 and 600.
            for (int i = 0; i < 3; ++i) sample(1000 + 300u * b + 100u * i, b);
            ASSERT_TRUE(acq_.tick().archived);
        }
        // The second toggle ends the capture, and the capture must be back in Idle.
        ASSERT_TRUE(acq_.toggleCollect());
        ASSERT_EQ(acq_.state(), AcquisitionState::Idle);
    }
    // Holds the waveform lock on another thread until the returned promise is set.
    std::thread holdLock(std::promise<void>& release)
    {
        std::promise<void> held;
        auto heldFuture = held.get_future();
        // The thread holds waveLock until release is set. It captures release by reference, so the
        // promise must outlive the thread, and the caller must join it after setting the promise.
        std::thread t([&, h = std::move(held)]() mutable {
            std::lock_guard lk(shared_.waveLock);
            h.set_value();
            release.get_future().wait();
        });
        // Returns only once the lock is really held, so the calls that follow are sure to meet a
        // busy lock.
        heldFuture.wait();
        return t;
    }

    link::ActiveControllers active_;
    measure::SharedData shared_;
    // Members are built in declaration order, so acq_ is constructed after the shared_ and active_
    // it is given.
    WaveAcquisition acq_{shared_, active_};
};

TEST_F(Screen, CollectNeedsTheLineAndAnEmptyTickDoesNothing)
{
    active_.setOnline(false);
    // With the line offline the click is still handled (true), but no capture starts and the
    // collect button is disabled.
    EXPECT_TRUE(acq_.toggleCollect());
    EXPECT_EQ(acq_.state(), AcquisitionState::Idle);
    EXPECT_FALSE(acq_.controls().collectButton);
    active_.setOnline(true);
    ASSERT_TRUE(acq_.toggleCollect());
    EXPECT_TRUE(acq_.timerActive());
    // Without a setInterval call, the collect timer runs every 250 ms.
    EXPECT_EQ(acq_.timerIntervalMs(), 250);
    const TickResult r = acq_.tick();
    EXPECT_TRUE(r.lockObtained);
    // An empty live block still gets the lock but archives nothing.
    EXPECT_FALSE(r.archived);
    sample(7, 1.5);
    EXPECT_EQ(acq_.tick().plottedRecords, 1);
    std::lock_guard lk(shared_.waveLock);
    // After a tick the live block comes back with its count and its first record cleared, so the
    // same records are never archived twice.
    EXPECT_EQ(shared_.liveCount, 0); // taken out and handed back empty
    EXPECT_EQ(shared_.liveBlock.records[0].tick, 0u);
    EXPECT_EQ(shared_.liveBlock.records[0].slot[0].valid, 0);
}

TEST_F(Screen, ReplayPlaysEveryBlockAtTheCaptureIntervalThenStops)
{
    // The interval set before the capture is stored in the archive header as 300. Setting 150
    // afterwards changes the timer for later captures but not the replay speed, and the timer
    // returns to 150 once the replay stops.
    ASSERT_TRUE(acq_.setInterval(300));
    capture(3);
    EXPECT_EQ(acq_.archive().header().captureInterval, 300);
    ASSERT_TRUE(acq_.setInterval(150));
    const auto captured = acq_.plot().controllers;
    ASSERT_TRUE(acq_.toggleReplay());
    EXPECT_EQ(acq_.state(), AcquisitionState::Replaying);
    EXPECT_EQ(acq_.timerIntervalMs(), 300);
    // Replay starts from an empty plot and redraws the capture one block per tick.
    EXPECT_EQ(acq_.plot().pointCount(), 0u);
    EXPECT_FALSE(acq_.moveTrackBar(2)); // ignored while replaying
    EXPECT_FALSE(acq_.setWidth(10));

    // Each replay tick plots one 3-record block and moves the track bar one block on. The third
    // tick shows the last block and stops in that same tick.
    EXPECT_EQ(acq_.tick().plottedRecords, 3);
    EXPECT_EQ(acq_.trackBar().position, 1);
    EXPECT_EQ(acq_.tick().plottedRecords, 3);
    EXPECT_EQ(acq_.trackBar().position, 2);
    const TickResult last = acq_.tick();
    EXPECT_TRUE(last.stopped);
    EXPECT_EQ(last.plottedRecords, 3); // the last block is shown in the tick that stops
    EXPECT_EQ(acq_.state(), AcquisitionState::Idle);
    EXPECT_EQ(acq_.timerIntervalMs(), 150);
    // When the replay ends, the plot holds exactly what the capture had drawn.
    EXPECT_EQ(acq_.plot().controllers, captured);
    std::lock_guard lk(shared_.waveLock);
    EXPECT_EQ(shared_.liveCount, 0); // replay never touches the worker's block
}

TEST_F(Screen, ALoadedFileReplacesTheArchiveOnlyWhenItIsGood)
{
    files::testing::TempFolder dir;
    const WaveArchive file = samples::patternArchive(5);
    ASSERT_EQ(saveTmdFile(dir / "good.TMD", file), WaveFileError::None);
    std::string bytes = tmdBytes(file);
    // Cutting one byte from a good file makes the load fail with CannotRead.
    bytes.resize(bytes.size() - 1);
    files::testing::writeAll(dir / "bad.TMD", bytes);

    capture(2);
    const std::string capturedBytes = tmdBytes(acq_.archive());
    const auto plotted = acq_.plot().pointCount();
    EXPECT_EQ(acq_.loadFile(dir / "bad.TMD"), WaveFileError::CannotRead);
    // A failed load leaves the archive and the plot exactly as they were.
    EXPECT_EQ(tmdBytes(acq_.archive()), capturedBytes); // the unsaved capture survives
    EXPECT_EQ(acq_.plot().pointCount(), plotted);

    // The track bar is moved first so that the reset on a good load can be seen: position 0 and
    // selection end 5, one per loaded block.
    ASSERT_TRUE(acq_.moveTrackBar(1));
    ASSERT_EQ(acq_.loadFile(dir / "good.TMD"), WaveFileError::None);
    EXPECT_EQ(tmdBytes(acq_.archive()), tmdBytes(file));
    EXPECT_EQ(acq_.trackBar(), (TrackBarState{0, 5}));
    // A loaded file is not plotted until it is replayed. The time axis returns to 0..5000.
    EXPECT_EQ(acq_.plot().pointCount(), 0u);
    EXPECT_EQ(acq_.axes().time, (AxisSpan{0, 5000}));
    EXPECT_TRUE(acq_.controls().replayButton);

    // Starting a capture empties the archive. While collecting, a load is refused with CannotOpen.
    ASSERT_TRUE(acq_.toggleCollect()); // a new capture discards the loaded archive
    EXPECT_TRUE(acq_.archive().empty());
    EXPECT_EQ(acq_.loadFile(dir / "good.TMD"), WaveFileError::CannotOpen); // not while collecting
}

TEST_F(Screen, ABusyLockMakesClicksAndTicksDoNothing)
{
    ASSERT_TRUE(acq_.toggleCollect());
    sample(5, 1);
    std::promise<void> release;
    std::thread holder = holdLock(release);
    // While another thread holds waveLock, a tick reports that it did not get the lock, and a
    // click returns false with the state unchanged. Neither blocks on the lock.
    EXPECT_FALSE(acq_.tick().lockObtained);
    EXPECT_FALSE(acq_.toggleCollect());
    EXPECT_EQ(acq_.state(), AcquisitionState::Collecting);
    release.set_value();
    holder.join();
    // The sample written before the lock was taken is archived by the first tick after it is
    // released.
    EXPECT_TRUE(acq_.tick().archived);
}

TEST_F(Screen, FieldRulesAndTheirLockWhileRunning)
{
    WaveAcquisition& a = acq_;
    ASSERT_TRUE(a.setVerticalMax(2.0));
    // A minimum of 3 is not below the maximum of 2, so the minimum becomes -1000 and the value
    // axis spans -1000..2.
    ASSERT_TRUE(a.setVerticalMin(3.0)); // not below the maximum: the minimum goes to -1000
    EXPECT_EQ(a.fields().VERTICAL_MIN, -1000);
    EXPECT_EQ(a.axes().value, (AxisSpan{-1000, 2}));
    ASSERT_TRUE(a.setVerticalMin(10.0 - 20.0));
    // A maximum of -50 is not above the minimum of -10, so the maximum becomes 1000.
    ASSERT_TRUE(a.setVerticalMax(-50)); // not above the minimum: the maximum goes to 1000
    EXPECT_EQ(a.axes().valueRange, (AxisSpan{-10, 1000}));
    ASSERT_TRUE(a.setVerticalMin(900));
    // Both ends go back to their defaults, 0..5, even though the minimum of 900 is above the
    // default maximum.
    ASSERT_TRUE(a.restoreValueRange()); // both defaults, even from a high minimum
    EXPECT_EQ(a.axes().value, (AxisSpan{0, 5}));
    EXPECT_TRUE(a.setWidth(500));
    // A width of 500 is stored as 90.
    EXPECT_EQ(a.fields().HORIZONTAL, 90);
    EXPECT_TRUE(a.restoreWidth());
    EXPECT_EQ(a.axes().time, (AxisSpan{0, 5000}));
    EXPECT_TRUE(a.setInterval(20));
    // A 20 ms interval is accepted but the timer runs at 100 ms.
    EXPECT_EQ(a.timerIntervalMs(), 100);
    EXPECT_FALSE(a.setSelectedId(8));

    ASSERT_TRUE(a.toggleCollect());
    // Every call in the braced list runs, left to right, while collecting, and each one must be
    // refused.
    for (bool refused : {a.setInterval(300), a.setWidth(3), a.restoreWidth(), a.setVerticalMax(9), a.restoreValueRange(),
                         a.setOutputPosition(1), a.setSelectedId(1), a.setLimitLines(true), a.setPlotted(0, false),
                         a.afterZoom({0, 1}, {0, 1}), a.panTime(0, 1)})
        EXPECT_FALSE(refused);
    // The cursor check boxes still change while collecting.
    a.setTimeCursors(true); // the cursor boxes stay usable
    EXPECT_TRUE(a.fields().TIME_CURSOR);
    const WaveControls c = a.controls();
    // The designated initializer leaves every other control false, so during a capture only the
    // collect button is enabled, and it shows Stop.
    EXPECT_EQ(c, (WaveControls{.collectButton = true, .collectShowsStop = true}));
}

TEST_F(Screen, ControlsWhenIdle)
{
    // This first check runs with judgement bars on and value cursors off, and the value scroll
    // bars are off. After the capture, with value cursors on and judgement bars off, they are on.
    ASSERT_TRUE(acq_.setJudgementBars(true));
    WaveControls c = acq_.controls();
    EXPECT_TRUE(c.collectButton && !c.collectShowsStop);
    EXPECT_FALSE(c.replayButton || c.saveButton || c.trackBar); // nothing archived
    EXPECT_TRUE(c.selectId && c.outputPosition && c.loadButton && c.headBoxes && c.zoomPan);
    EXPECT_FALSE(c.valueScrollBars || c.timeScrollBars);
    capture(1);
    acq_.setValueCursors(true);
    ASSERT_TRUE(acq_.setJudgementBars(false));
    c = acq_.controls();
    EXPECT_TRUE(c.replayButton && c.saveButton && c.trackBar && c.valueScrollBars);
    // After a capture, choosing the id and the output position stay disabled even while idle. The
    // time scroll bars stay off because time cursors were never turned on.
    EXPECT_FALSE(c.selectId || c.outputPosition || c.timeScrollBars);
}

TEST_F(Screen, TrackBarCentresOnABlockAndShutdownDiscardsEverything)
{
    // Width units are 100 ms, so a width of 2 gives a 200 ms window.
    ASSERT_TRUE(acq_.setWidth(2)); // 200 ms window
    capture(3);                    // blocks start at elapsed 0, 300, 600
    ASSERT_TRUE(acq_.moveTrackBar(2));
    // Block 2 starts at elapsed 600, so a 200 ms window centred on it spans 500..700.
    EXPECT_EQ(acq_.axes().time, (AxisSpan{500, 700}));
    ASSERT_TRUE(acq_.moveTrackBar(0));
    // Centring on block 0 would reach below zero, so the window starts at 0 instead: 0..200.
    EXPECT_EQ(acq_.axes().time, (AxisSpan{0, 200}));
    // A position past the three blocks is accepted, but the time axis does not move.
    ASSERT_TRUE(acq_.moveTrackBar(200)); // beyond the archive: position only
    EXPECT_EQ(acq_.trackBar().position, 200);
    EXPECT_EQ(acq_.axes().time, (AxisSpan{0, 200}));

    ASSERT_TRUE(acq_.toggleReplay());
    // Shutdown in the middle of a replay returns to Idle, empties the archive and the plot, and
    // clears both shared flags.
    acq_.shutdown();
    EXPECT_EQ(acq_.state(), AcquisitionState::Idle);
    EXPECT_TRUE(acq_.archive().empty());
    EXPECT_EQ(acq_.plot().pointCount(), 0u);
    std::lock_guard lk(shared_.waveLock);
    EXPECT_FALSE(shared_.collect || shared_.replay);
}

} // namespace

namespace {

// Starting a capture or a replay puts the time axis back to [0, width] and
// takes the value range from the fields; a value zoom made while idle stays.
TEST_F(Screen, StartingACaptureOrReplayKeepsTheUsersValueZoom)
{
    // Width 10 gives the 1000 ms window expected below.
    ASSERT_TRUE(acq_.setWidth(10));
    capture(2);
    struct Case {
        const char* what;
        bool (WaveAcquisition::*start)();
    };
    // The replay first: a capture started discards the archive.
    for (const Case& c : {Case{"replay", &WaveAcquisition::toggleReplay}, Case{"capture", &WaveAcquisition::toggleCollect}}) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(acq_.state(), AcquisitionState::Idle);
        // A zoom made while idle sets the value axis to 1.5..3.0.
        ASSERT_TRUE(acq_.afterZoom({200, 600}, {1.5, 3.0}));
        ASSERT_EQ(acq_.axes().value, (AxisSpan{1.5, 3.0}));
        ASSERT_TRUE((acq_.*c.start)());
        ASSERT_NE(acq_.state(), AcquisitionState::Idle);
        // Starting keeps the zoomed value axis, while the value range returns to the field
        // defaults and both time spans reset to 0..1000.
        EXPECT_EQ(acq_.axes().value, (AxisSpan{1.5, 3.0}));
        EXPECT_EQ(acq_.axes().valueRange, (AxisSpan{0.0, 5.0}));
        EXPECT_EQ(acq_.axes().time, (AxisSpan{0, 1000}));
        EXPECT_EQ(acq_.axes().timeRange, (AxisSpan{0, 1000}));
        // Stopped again without a tick: the same state for the next case.
        ASSERT_TRUE((acq_.*c.start)());
    }
}

} // namespace
