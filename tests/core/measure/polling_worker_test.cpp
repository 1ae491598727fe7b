// The polling worker against the simulator: what each screen mode polls, the
// pause handshake, and what a failing controller leaves in the buffers.
#include "../link/sim_line.h"

#include "link/frame.h"
#include "measure/polling_worker.h"
#include "sim/demo_options.h"

#include <chrono>
#include <set>
#include <thread>

using namespace tavimo;
using namespace tavimo::measure;
using namespace std::chrono_literals;

namespace {

class Worker : public testkit::SimLine {
protected:
    void SetUp() override
    {
        startLine({0, 2, 3}, 0);
        std::array<int, 8> ids{0, 2, 3, -1, -1, -1, -1, -1};
        active_.setScanned(ids, 3);
        active_.setOnline(true);
    }
    void TearDown() override
    {
        worker_.reset();
        SimLine::TearDown();
    }
    void start(int interval = 40)
    {
        worker_ = std::make_unique<PollingWorker>(*commands_, active_, shared_, interval, 3);
    }
    // Starts the worker on the waveform screen with collection on.
    void startCollecting()
    {
        start();
        {
            std::lock_guard lk(shared_.waveLock);
            shared_.collect = true;
        }
        shared_.screenMode = 2;
        ASSERT_TRUE(worker_->resumeWorker());
    }
    // Waits (bounded) until the worker has run `n` more cycles.
    void runCycles(std::uint64_t n)
    {
        auto target = worker_->cycles() + n;
        for (int i = 0; i < 2000 && worker_->cycles() < target; ++i) std::this_thread::sleep_for(1ms);
        ASSERT_GE(worker_->cycles(), target);
    }
    std::set<std::string> mnemonicsSent() const
    {
        std::set<std::string> out;
        for (const auto& r : requests()) out.insert(r.substr(1, 2));
        return out;
    }

    link::ActiveControllers active_;
    SharedData shared_;
    std::unique_ptr<PollingWorker> worker_;
};

TEST_F(Worker, StartsSuspendedAndResumesOnlyOnline)
{
    start();
    EXPECT_EQ(worker_->currentState(), static_cast<int>(WorkerState::Created));
    EXPECT_TRUE(worker_->pauseWorker()); // suspended already
    active_.setOnline(false);
    EXPECT_TRUE(worker_->resumeWorker());
    EXPECT_TRUE(worker_->suspended());
    active_.setOnline(true);
    EXPECT_TRUE(worker_->resumeWorker());
    EXPECT_EQ(worker_->currentState(), static_cast<int>(WorkerState::Running));
    EXPECT_TRUE(worker_->pauseWorker());
    EXPECT_EQ(worker_->currentState(), static_cast<int>(WorkerState::Paused));
    EXPECT_TRUE(worker_->suspended());
    worker_->requestState(4); // not a request the worker takes
    EXPECT_EQ(worker_->currentState(), static_cast<int>(WorkerState::Paused));
}

TEST_F(Worker, SendsNothingAndBlocksWithoutAMeasurementScreen)
{
    start();
    shared_.screenMode = 0;
    ASSERT_TRUE(worker_->resumeWorker());
    std::this_thread::sleep_for(150ms);
    shared_.screenMode = 2; // waveform screen without collection
    worker_->wake();
    auto before = worker_->cycles();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(sim_->requestCount(), 0u);
    // Idle passes wait on the condition variable: a handful, not thousands.
    EXPECT_LE(worker_->cycles() - before, 10u);
    // A screen opened is served at once after wake().
    shared_.screenMode = 1;
    worker_->wake();
    runCycles(2);
    EXPECT_GT(sim_->requestCount(), 0u);
}

TEST_F(Worker, WakeEndsTheIdleWaitAtOnce)
{
    // An idle wait that nothing but a wake can end within the test: a
    // worker that ignores wake() sends nothing for an hour.
    worker_ = std::make_unique<PollingWorker>(*commands_, active_, shared_, 40, 3, systemTick, std::chrono::hours(1));
    shared_.screenMode = 0;
    ASSERT_TRUE(worker_->resumeWorker());
    // The worker's passes so far found nothing to do: it sits in its idle wait.
    for (int i = 0; i < 200 && worker_->cycles() == 0; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_GE(worker_->cycles(), 1u);
    std::this_thread::sleep_for(20ms);
    ASSERT_EQ(sim_->requestCount(), 0u);

    shared_.screenMode = 1;
    worker_->wake();
    for (int i = 0; i < 10000 && sim_->requestCount() == 0; ++i) std::this_thread::sleep_for(1ms);
    EXPECT_GT(sim_->requestCount(), 0u);

    // A pause and a resume while idle are answered without the wait too.
    shared_.screenMode = 0;
    ASSERT_TRUE(worker_->pauseWorker());
    ASSERT_TRUE(worker_->resumeWorker());
    ASSERT_TRUE(worker_->pauseWorker());
    EXPECT_EQ(worker_->currentState(), static_cast<int>(WorkerState::Paused));
}

TEST_F(Worker, APauseIsTakenAfterAFailedCommandWithDeadControllers)
{
    std::array<int, 8> ids{0, 5, 6, 7, -1, -1, -1, -1}; // 5, 6 and 7 do not answer
    active_.setScanned(ids, 4);
    start();
    shared_.screenMode = 1;
    ASSERT_TRUE(worker_->resumeWorker());
    // Wait until the worker is busy with the dead controllers.
    for (int i = 0; i < 2000; ++i) {
        auto f = frames();
        if (!f.empty() && f.back()[7] == '5') break;
        std::this_thread::sleep_for(1ms);
    }
    auto sentBefore = sim_->requestCount();
    ASSERT_TRUE(worker_->pauseWorker());
    // At most the two attempts of the command in progress after the request.
    EXPECT_LE(sim_->requestCount() - sentBefore, 2u);
}

TEST_F(Worker, MeasuredValuesOfActiveControllersOnly)
{
    sim_->withController(2, [](sim::ControllerState& c) { c.displayUnit = 1; });
    ASSERT_TRUE(commands_->write(link::cmd::ZS, 3, 0, true));
    shared_.snapshot.controllers[1].value = 42; // not active: never written
    start();
    shared_.screenMode = 1;
    ASSERT_TRUE(worker_->resumeWorker());
    runCycles(3);
    ASSERT_TRUE(worker_->pauseWorker());
    EXPECT_EQ(mnemonicsSent(), (std::set<std::string>{"MD", "OT", "ZS", "UT"}));
    std::lock_guard lk(shared_.measureLock);
    EXPECT_EQ(shared_.snapshot.controllers[1].value, 42);
    EXPECT_TRUE(shared_.snapshot.controllers[2].voltageDisplay);
    EXPECT_FALSE(shared_.snapshot.controllers[0].voltageDisplay);
    EXPECT_TRUE(shared_.snapshot.controllers[3].zeroSet);
    EXPECT_FALSE(shared_.snapshot.controllers[0].zeroSet);
}

TEST_F(Worker, AControllerThatStopsAnsweringShowsZeroAndDarkLamps)
{
    sim_->withController(2, [](sim::ControllerState& c) { c.displayUnit = 1; });
    start();
    shared_.screenMode = 1;
    ASSERT_TRUE(worker_->resumeWorker());
    runCycles(2);
    sim::Fault silent;
    silent.kind = sim::FaultKind::Silence;
    silent.id = 2;
    sim_->addFault(silent);
    runCycles(3);
    ASSERT_TRUE(worker_->pauseWorker());
    std::lock_guard lk(shared_.measureLock);
    const MeasuredValue& m = shared_.snapshot.controllers[2];
    EXPECT_FALSE(m.answered);
    EXPECT_TRUE(shared_.snapshot.controllers[0].answered);
    EXPECT_EQ(m.value, 0.0);
    EXPECT_FALSE(m.hi || m.go || m.lo || m.alarm || m.zeroSet || m.voltageDisplay);
    EXPECT_TRUE(shared_.snapshot.controllers[0].go || shared_.snapshot.controllers[0].hi ||
                shared_.snapshot.controllers[0].lo || shared_.snapshot.controllers[0].value != 0.0);
}

TEST_F(Worker, AGonePortIsReportedAndTriedAgainOnlyAfterAWait)
{
    struct Case {
        ScreenMode mode;
    } cases[] = {{ScreenMode::MeasuredValues}, {ScreenMode::Waveform}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        SetUp();
        shared_.line.lastAnswerMs = 0;
        shared_.line.portGone = false;
        {
            std::lock_guard lk(shared_.waveLock);
            shared_.collect = c.mode == ScreenMode::Waveform;
            shared_.liveCount = 0;
        }
        start();
        shared_.screenMode = static_cast<int>(c.mode);
        ASSERT_TRUE(worker_->resumeWorker());
        runCycles(2);
        EXPECT_GT(shared_.line.lastAnswerMs.load(), 0);
        EXPECT_FALSE(shared_.line.portGone);

        sim_->unplug();
        for (int i = 0; i < 2000 && !shared_.line.portGone; ++i) std::this_thread::sleep_for(1ms);
        ASSERT_TRUE(shared_.line.portGone);
        runCycles(1); // a cycle that started after the line was cut
        const auto before = worker_->cycles();
        std::this_thread::sleep_for(500ms);
        // Each failing pass is followed by an idle wait: a handful, not thousands.
        EXPECT_LE(worker_->cycles() - before, 10u);
        ASSERT_TRUE(worker_->pauseWorker());
        for (int id : {0, 2, 3}) {
            if (c.mode == ScreenMode::MeasuredValues) {
                std::lock_guard lk(shared_.measureLock);
                EXPECT_FALSE(shared_.snapshot.controllers[static_cast<std::size_t>(id)].answered) << id;
            } else {
                std::lock_guard lk(shared_.waveLock);
                EXPECT_FALSE(shared_.newestAnswered[static_cast<std::size_t>(id)]) << id;
            }
        }
        worker_.reset();
    }
}

TEST_F(Worker, APauseDuringACycleKeepsTheWholeReadingsAndCutsTheRest)
{
    start();
    shared_.screenMode = 1;
    ASSERT_TRUE(worker_->resumeWorker());
    runCycles(2);
    ASSERT_TRUE(worker_->pauseWorker());
    MeasuredSnapshot before;
    {
        std::lock_guard lk(shared_.measureLock);
        before = shared_.snapshot;
    }
    // The next cycle's OT to controller 3 answers late; the pause comes meanwhile.
    sim::Fault late;
    late.kind = sim::FaultKind::Delay;
    late.command = "OT";
    late.id = 3;
    late.ms = 50;
    sim_->addFault(late);
    sim_->withController(0, [](sim::ControllerState& c) { c.displayUnit = 1; });
    sim_->clearLog();
    ASSERT_TRUE(worker_->resumeWorker());
    // The pause once that OT has reached the controller: its answer is due.
    const auto otTo3 = [&] {
        for (const auto& f : sim_->requestFrames())
            if (f.size() > 7 && f.compare(4, 3, "ROT") == 0 && f[7] == '3') return true;
        return false;
    };
    for (int i = 0; i < 5000 && !otTo3(); ++i) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(otTo3());
    ASSERT_TRUE(worker_->pauseWorker());
    std::lock_guard lk(shared_.measureLock);
    // A whole reading is shared as soon as it is taken: the controllers
    // read before the pause have their new readings; the one whose reads
    // the pause cut short keeps its old one.
    const auto& now = shared_.snapshot.controllers;
    EXPECT_TRUE(now[0].voltageDisplay);
    EXPECT_GT(now[0].reading, before.controllers[0].reading);
    EXPECT_EQ(now[3].reading, before.controllers[3].reading);
    EXPECT_EQ(now[3].voltageDisplay, before.controllers[3].voltageDisplay);
    EXPECT_EQ(now[3].newest.unixMs, before.controllers[3].newest.unixMs);
}

TEST_F(Worker, WaveformRingStopsAtThirtySixRecords)
{
    ASSERT_NO_FATAL_FAILURE(startCollecting());
    runCycles(50);
    ASSERT_TRUE(worker_->pauseWorker());
    std::lock_guard lk(shared_.waveLock);
    EXPECT_EQ(shared_.liveCount, kWaveRecordsPerBlock);
    const WaveRecord& r = shared_.liveBlock.records[0];
    EXPECT_EQ(r.slot[0].valid, 1);
    EXPECT_EQ(r.slot[1].valid, 0);
    EXPECT_EQ(r.slot[2].valid, 1);
    EXPECT_EQ(r.elapsed, 0u);
    EXPECT_EQ(mnemonicsSent(), (std::set<std::string>{"MD", "HT", "LT", "OT"}));
}

// On the demo line the records come one line cycle apart: each one's 16
// requests (four per controller) take their time on the line before the next
// record can start, whatever the machine's speed.
TEST_F(Worker, WaveformRecordsOnTheDemoLineComeALineCycleApart)
{
    startLine(sim::demoLineOptions());
    std::array<int, 8> ids{0, 1, 2, 3, -1, -1, -1, -1};
    active_.setScanned(ids, 4);
    ASSERT_NO_FATAL_FAILURE(startCollecting());
    runCycles(4);
    ASSERT_TRUE(worker_->pauseWorker());

    // The shortest read request, without data; 8O1 at 19200 as the line is set.
    const std::size_t request = link::buildRequest(0, link::Direction::Read, "MD", 0, "").size();
    const long long cycleMs = 16 * static_cast<long long>(request) * 11 * 1000 / 19200;
    std::lock_guard lk(shared_.waveLock);
    ASSERT_GE(shared_.liveCount, 3);
    for (int k = 1; k < shared_.liveCount; ++k) {
        const auto& before = shared_.liveBlock.records[static_cast<std::size_t>(k - 1)];
        const auto& after = shared_.liveBlock.records[static_cast<std::size_t>(k)];
        EXPECT_GE(static_cast<long long>(after.tick - before.tick), cycleMs) << k;
        for (int id = 0; id < 4; ++id) EXPECT_EQ(after.slot[static_cast<std::size_t>(id)].valid, 1) << k << " ID" << id;
    }
}

TEST_F(Worker, BufferingStatusEveryIntervalPlusOneCyclesAndKeptWhenAReadFails)
{
    start(0);
    {
        std::lock_guard lk(shared_.bufferLock);
        shared_.bufferRequest = {2, 0};
        shared_.bufferStatus = {7, 7, 7};
    }
    shared_.screenMode = 3;
    ASSERT_TRUE(worker_->resumeWorker());
    runCycles(4);
    ASSERT_TRUE(worker_->pauseWorker());
    auto reqs = requests();
    ASSERT_GE(reqs.size(), 3u);
    EXPECT_EQ(reqs[0], "RBR0");
    EXPECT_EQ(reqs[1], "RBC0");
    EXPECT_EQ(reqs[2], "RBN2"); // not hold mode: selector 2
    {
        std::lock_guard lk(shared_.bufferLock);
        EXPECT_EQ(shared_.bufferStatus.runState, 0);
        shared_.bufferStatus = {7, 7, 7};
    }
    sim::Fault noBc;
    noBc.kind = sim::FaultKind::Silence;
    noBc.command = "BC";
    sim_->addFault(noBc);
    ASSERT_TRUE(worker_->resumeWorker());
    runCycles(2);
    ASSERT_TRUE(worker_->pauseWorker());
    std::lock_guard lk(shared_.bufferLock);
    EXPECT_EQ(shared_.bufferStatus.runState, 7);
    EXPECT_EQ(shared_.bufferStatus.storedCount, 7);
}

// On the demo line (paced at 19200 baud) with the commands' own 2 s timeout,
// a controller that stops answering, to every command or only to ZS, costs
// the others little: each keeps getting fresh readings. Before, each missed
// read waited two full timeouts and the others went about 8 s without one.
TEST_F(Worker, OneSilentControllerLeavesTheOthersTheirFreshReadings)
{
    struct Case {
        const char* command; // "" every command
    } cases[] = {{""}, {"ZS"}, {"OT"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        worker_.reset();
        startLine(sim::demoLineOptions());
        ASSERT_TRUE(port_->applyTimeout(link::kDefaultTimeoutIndex));
        std::array<int, 8> ids{0, 1, 2, 3, -1, -1, -1, -1};
        active_.setScanned(ids, 4);
        start();
        shared_.screenMode = 1;
        ASSERT_TRUE(worker_->resumeWorker());
        runCycles(3);
        sim::Fault silent;
        silent.kind = sim::FaultKind::Silence;
        silent.id = 2;
        silent.command = c.command;
        sim_->addFault(silent);

        // The newest reading count of each answering controller, watched for
        // 7 s: the longest time any of them went without a new one.
        std::array<std::uint64_t, 4> count{};
        std::array<std::chrono::steady_clock::time_point, 4> since{};
        const auto begin = std::chrono::steady_clock::now();
        since.fill(begin);
        long long longestMs = 0;
        for (auto now = begin; now - begin < 7s; now = std::chrono::steady_clock::now()) {
            {
                std::lock_guard lk(shared_.measureLock);
                for (int id : {0, 1, 3}) {
                    const auto n = shared_.snapshot.controllers[static_cast<std::size_t>(id)].reading;
                    if (n != count[static_cast<std::size_t>(id)]) {
                        count[static_cast<std::size_t>(id)] = n;
                        since[static_cast<std::size_t>(id)] = now;
                    }
                    longestMs = std::max<long long>(
                        longestMs, std::chrono::duration_cast<std::chrono::milliseconds>(now - since[static_cast<std::size_t>(id)]).count());
                }
            }
            std::this_thread::sleep_for(5ms);
        }
        // The goal is under 1 s (docs/performance.md has the measured gap);
        // the bound leaves room for a loaded test machine.
        EXPECT_LT(longestMs, 1500);
        EXPECT_TRUE(shared_.line.silent(2));
        ASSERT_TRUE(worker_->pauseWorker());
        std::lock_guard lk(shared_.measureLock);
        EXPECT_TRUE(shared_.snapshot.controllers[0].answered);
        EXPECT_TRUE(shared_.snapshot.controllers[3].answered);
        worker_.reset();
    }
}

// A controller that misses one answer is read again in the next cycle, not
// left for the silent rule's 3 s: one lost answer is no silence.
TEST_F(Worker, OneMissedAnswerIsReadAgainInTheNextCycle)
{
    start();
    shared_.screenMode = 1;
    ASSERT_TRUE(worker_->resumeWorker());
    runCycles(2);
    sim::Fault once;
    once.kind = sim::FaultKind::Silence;
    once.id = 2;
    once.command = "MD";
    once.count = 2; // both attempts of one read
    sim_->addFault(once);
    runCycles(4);
    ASSERT_TRUE(worker_->pauseWorker());
    EXPECT_FALSE(shared_.line.silent(2));
    std::lock_guard lk(shared_.measureLock);
    EXPECT_TRUE(shared_.snapshot.controllers[2].answered);
}

} // namespace
