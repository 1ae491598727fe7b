// The buffering screen's state and actions against the simulator, with the
// polling worker polling the buffering status and a clock set by the test.
#include "buffering_fixture.h"

#include "buffering/buffering_failures.h"
#include "buffering/buffering_rules.h"
#include "buffering/buffering_screen.h"

#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace tavimo::bufferingtest {
namespace {

using namespace buffering;
using batchtest::text;
using shell::Msg;
using std::chrono::milliseconds;

// A fixed instant used as now for every tick and timer call, so deadlines are exact offsets from
// it rather than wall-clock times.
const MonitorClock::time_point t0{std::chrono::hours(2)};

class Screen : public BufferingSim {
protected:
    // Run settings get 1 in the first field, the given points and rate, and a trigger point that
    // defaults to 1.
    BufferScreenConfig config(int points, int rate, int triggerPoint = 1)
    {
        BufferScreenConfig c;
        c.setRunSettings({1, points, rate, triggerPoint});
        return c;
    }

    // Ticks the screen at `now` every 20 ms until `done`, at most 10 s.
    template <class Done> bool tickUntil(BufferingScreen& screen, MonitorClock::time_point now, Done&& done)
    {
        // 500 ticks 20 ms apart cap the wait near 10 s. Returning false lets the caller's
        // ASSERT_TRUE fail instead of the test hanging.
        for (int i = 0; i < 500; ++i) {
            screen.statusTick(now);
            if (done()) return true;
            std::this_thread::sleep_for(milliseconds(20));
        }
        return false;
    }

    // The polling worker polls the buffering status in this shared screen mode. Tests that skip
    // this call feed the status through editState.
    void pollStatus() { shared_.screenMode = static_cast<int>(measure::ScreenMode::Buffering); }
};

TEST_F(Screen, ARunWithoutHoldEndsWhenTheCompletionTimerHasRunItsPeriod)
{
    startLine({0});
    // With 40000 points, rate 32767 and trigger point 1, the completion period is 32767 × 40000 /
    // 40 = 32,767,000 ms.
    BufferingScreen screen(line(), config(40000, 32767));
    screen.open();
    pollStatus();
    ASSERT_EQ(screen.toggle(), kCodeOk);
    // The ID list is disabled while a run is pending.
    EXPECT_FALSE(screen.controls().idList);
    // The first tick that sees the run going and the trigger seen starts the timer.
    ASSERT_TRUE(tickUntil(screen, t0, [&] { return screen.monitor().timerRunning(); }));
    EXPECT_EQ(screen.status().run, text(Msg::Executing));
    EXPECT_EQ(screen.status().trigger, text(Msg::TriggerDetect));
    const auto period = milliseconds(completionPeriodMs(32767, 40000, 1));
    ASSERT_TRUE(screen.completionDueAt());
    // The timer started on the tick at t0, so it falls due exactly one period later.
    EXPECT_EQ(*screen.completionDueAt(), t0 + period);

    sim_->clearLog();
    // One millisecond early, neither the timer call nor a tick sends WBR. At the due time exactly
    // one WBR0 goes out, and the run is no longer pending.
    screen.completionTimerFired(t0 + period - milliseconds(1));
    screen.statusTick(t0 + period - milliseconds(1));
    EXPECT_TRUE(requestsLike(0, "WBR").empty());
    screen.completionTimerFired(t0 + period);
    EXPECT_EQ(requestsLike(0, "WBR"), std::vector<std::string>{"WBR0"});
    EXPECT_FALSE(screen.monitor().pending());
    onController(0, [](sim::ControllerState& c) { EXPECT_FALSE(c.run.running(sim::Clock::now())); });
    // Read, the ID list and the Start caption come back once a poll shows the stopped run.
    ASSERT_TRUE(tickUntil(screen, t0 + period, [&] { return screen.controls().read; }));
    EXPECT_TRUE(screen.controls().idList);
    EXPECT_EQ(screen.controls().startStopCaption, text(Msg::Start));
}

TEST_F(Screen, ARunWithHoldEndsWhenTheControllerHoldsItsPoints)
{
    startLine({0});
    // Hold mode 1 on the simulated controller ends the run by holding its points, with no
    // completion timer involved.
    onController(0, [](sim::ControllerState& c) { c.memory().holdMode = 1; });
    BufferingScreen screen(line(), config(100, 4));
    screen.open();
    EXPECT_EQ(screen.view().unit(), HorizontalUnit::Points);
    pollStatus();
    ASSERT_EQ(screen.toggle(), kCodeOk);
    bool timerRan = false;
    ASSERT_TRUE(tickUntil(screen, t0, [&] {
        timerRan = timerRan || screen.monitor().timerRunning();
        return !screen.monitor().pending();
    }));
    EXPECT_FALSE(timerRan);
    // Just two WBR frames go out: the one the toggle sent and the WBR0 that ended the run.
    EXPECT_EQ(requestsLike(0, "WBR"), (std::vector<std::string>{"WBR1", "WBR0"}));
    onController(0, [](sim::ControllerState& c) {
        EXPECT_FALSE(c.run.running(sim::Clock::now()));
        EXPECT_GE(c.run.storedCount(sim::Clock::now()), 100);
    });
    ASSERT_TRUE(tickUntil(screen, t0, [&] { return screen.controls().read; }));
    ASSERT_EQ(screen.read(), kCodeOk);
    EXPECT_EQ(screen.data().size(), 100u);
    // With a hold mode the positions are point numbers counted from 0, so the hundredth point sits
    // at 99.
    EXPECT_EQ(screen.data()[99].position, 99); // point numbers with a hold mode
    EXPECT_TRUE(screen.controls().save);
}

TEST_F(Screen, AnotherControllerCannotBeSelectedWhileARunIsPending)
{
    startLine({0, 1});
    BufferingScreen screen(line(), config(1000, 4));
    screen.open();
    ASSERT_EQ(screen.toggle(), kCodeOk);
    sim_->clearLog();
    // While the run is pending, picking controller 1 is ignored: the ID stays 0, the list stays on
    // position 0 and controller 1 gets no request.
    screen.selectController(1);
    EXPECT_EQ(state().controllerId, 0);
    EXPECT_EQ(screen.selectedPosition(), 0);
    EXPECT_TRUE(requestsTo(1).empty());
    screen.reselect(); // the same controller, after a batch send: allowed
    EXPECT_FALSE(requestsTo(0).empty());

    // Simulates a poll that shows the run going, so the toggle acts as Stop and the ID list comes
    // back.
    editState([](BufferingState& s) { s.runState = 1; });
    ASSERT_EQ(screen.toggle(), kCodeOk); // Stop
    EXPECT_TRUE(screen.controls().idList);
    screen.selectController(1);
    EXPECT_EQ(state().controllerId, 1);
    EXPECT_FALSE(requestsTo(1).empty());
}

TEST_F(Screen, StopEndsTheRunOfTheControllerOpenedWithWhateverThePolledStatusSays)
{
    startLine({0, 1});
    BufferingScreen screen(line(), config(1000, 4));
    // Opening on controller 1 talks to it directly, with no request to controller 0.
    screen.open(1);
    EXPECT_EQ(state().controllerId, 1);
    EXPECT_TRUE(requestsTo(0).empty());
    ASSERT_EQ(screen.toggle(), kCodeOk);
    EXPECT_EQ(state().runState, 0); // not polled yet: the button would start again
    sim_->clearLog();
    // stop() sends WBR0 to the opened controller even though the unpolled state still says
    // stopped.
    EXPECT_EQ(screen.stop(), kCodeOk);
    EXPECT_EQ(requestsTo(1), std::vector<std::string>{"WBR0"});
    EXPECT_FALSE(screen.monitor().pending());
}

TEST_F(Screen, AReadoutIsModal)
{
    startLine({0, 1});
    BufferingScreen screen(line(), config(5000, 4));
    screen.open();
    finishedRun(0, 5000);
    readable(0, 5000);
    ASSERT_EQ(screen.toggle(), kCodeOk); // a pending completion the timer would end
    // The status reads as running, triggered, 10 stored, so the tick at t0 starts the completion
    // timer. A completion therefore falls due during the read below.
    editState([](BufferingState& s) { s.status() = {1, 1, 10}; });
    screen.statusTick(t0);
    ASSERT_TRUE(screen.monitor().timerRunning());
    finishedRun(0, 5000);
    readable(0, 5000);

    const auto tmp = std::filesystem::temp_directory_path() / ("tavimo-modal-" + std::to_string(::getpid()) + ".CSV");
    std::ofstream(tmp) << "h\r\n1, 1.0, 4\r\n";
    int calls = 0;
    bool refusedAll = true;
    // Runs inside read's progress updates. On the third update of the 5000-point bar, every
    // control must be off and each action tried must be refused or do nothing, with no request on
    // the line and the screen still open.
    user_.onProgressSet = [&] {
        if (user_.progressMax != 5000 || calls++ != 2) return;
        const std::size_t before = sim_->requestCount();
        const BufferingControls c = screen.controls();
        refusedAll = screen.busy() && !(c.startStop || c.read || c.settings || c.idList || c.load || c.save ||
                                        c.view || c.valueCursorBars || c.timeCursorBars);
        refusedAll = refusedAll && screen.toggle() == kCodeRefused;
        screen.selectController(1);
        screen.statusTick(t0 + std::chrono::hours(100));
        screen.completionTimerFired(t0 + std::chrono::hours(100));
        refusedAll = refusedAll && screen.load(tmp, {}) == kCodeRefused;
        refusedAll = refusedAll && screen.close() == kCodeRefused;
        refusedAll = refusedAll && sim_->requestCount() == before && !screen.closed();
    };
    EXPECT_EQ(screen.read(), kCodeOk);
    std::filesystem::remove(tmp);
    EXPECT_GT(calls, 2);
    EXPECT_TRUE(refusedAll);
    EXPECT_EQ(screen.data().size(), 5000u);
    EXPECT_FALSE(screen.busy());
    // Controller 0 is still selected because the pick made during the read was ignored.
    EXPECT_EQ(state().controllerId, 0);
    // The completion that came due meanwhile is fired by the next tick.
    sim_->clearLog();
    screen.statusTick(t0 + std::chrono::hours(100));
    EXPECT_EQ(requestsLike(0, "WBR"), std::vector<std::string>{"WBR0"});
}

TEST_F(Screen, ClosingStopsTheCompletionTimer)
{
    startLine({0});
    BufferingScreen screen(line(), config(1000, 4));
    screen.open();
    ASSERT_EQ(screen.toggle(), kCodeOk);
    editState([](BufferingState& s) { s.status() = {1, 1, 10}; });
    screen.statusTick(t0);
    ASSERT_TRUE(screen.monitor().timerRunning());
    // Yes to the closing question leaves the run going on the controller. The timer and ticks
    // after closing send nothing.
    user_.answers = {shell::Answer::Yes}; // leave it running
    EXPECT_EQ(screen.close(), kCodeOk);
    EXPECT_TRUE(screen.closed());
    EXPECT_EQ(user_.questions.size(), 1u);
    sim_->clearLog();
    screen.completionTimerFired(t0 + std::chrono::hours(1));
    screen.statusTick(t0 + std::chrono::hours(1));
    EXPECT_EQ(sim_->requestCount(), 0u);
    EXPECT_FALSE(screen.controls().startStop);
}

TEST_F(Screen, OfflineTheScreenOnlyShowsFiles)
{
    startOffline({0});
    BufferingScreen screen(line(), config(1000, 4));
    screen.open();
    // Offline the list still holds eight IDs, labelled with a leading space, and only Load is
    // enabled.
    EXPECT_EQ(screen.ids().size(), 8u);
    EXPECT_EQ(screen.idLabels()[7], " ID 7");
    const BufferingControls c = screen.controls();
    EXPECT_FALSE(c.startStop);
    EXPECT_FALSE(c.read);
    EXPECT_FALSE(c.settings);
    EXPECT_FALSE(c.idList);
    EXPECT_TRUE(c.load);
    EXPECT_FALSE(c.save);
    EXPECT_EQ(c.startStopCaption, "Execute");
    // Start and the settings dialog are refused with the message to do it online, and closing
    // sends nothing.
    EXPECT_EQ(screen.toggle(), kCodeRefused);
    EXPECT_EQ(screen.openSettings([] {}), kCodeRefused);
    EXPECT_EQ(user_.messages.back(), text(Msg::DoItOnline));
    EXPECT_EQ(screen.close(), kCodeOk);
    EXPECT_EQ(sim_->requestCount(), 0u);
}

TEST_F(Screen, LoadKeepsTheDataShownWhenTheFileIsRefusedAndSaveWritesIt)
{
    startOffline({0});
    BufferingScreen screen(line(), config(1000, 4));
    screen.open();
    const auto dir = std::filesystem::temp_directory_path() / ("tavimo-screen-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "GOOD.CSV") << "h\r\n1, 1.5, 8\r\n2, 2.5, 8\r\n";
    std::ofstream(dir / "BAD.CSV") << "h\r\n1, 1.5, 8\r\n2, x, 8\r\n";

    ASSERT_EQ(screen.load(dir / "GOOD.CSV", {}), kCodeOk);
    EXPECT_EQ(screen.data().size(), 2u);
    // Loading takes the file's rate, 8, as the data rate and sets the replay range to the two
    // points.
    EXPECT_EQ(state().dataRate, 8);
    EXPECT_EQ(screen.view().replay().max, 2);
    EXPECT_TRUE(screen.controls().save);
    // A value that is not a number and a missing file each show their own message and leave the
    // two loaded points in place.
    EXPECT_EQ(screen.load(dir / "BAD.CSV", {}), kCodeFileRead);
    EXPECT_EQ(user_.messages.back(), text(Msg::FileReadFailed));
    EXPECT_EQ(screen.load(dir / "NONE.CSV", {}), kCodeFileNotFound);
    EXPECT_EQ(user_.messages.back(), text(Msg::FileNotFound));
    EXPECT_EQ(screen.data().size(), 2u);
    EXPECT_EQ(screen.data()[1].value, 2.5);

    ASSERT_EQ(screen.save(dir / "OUT.CSV", shell::Language::English, {}), kCodeOk);
    std::ifstream in(dir / "OUT.CSV", std::ios::binary);
    const std::string saved(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(saved, "Line number, Measured value 1, Sampling rate\r\n1, 1.5000, 8\r\n2, 2.5000, 8\r\n");
    // The folders of the last load and save are kept for the config. The run settings are the ones
    // the screen opened with.
    const BufferScreenConfig kept = screen.configToSave();
    EXPECT_EQ(kept.DATABUFF_OPENFOLDER, dir.string());
    EXPECT_EQ(kept.DATABUFF_SAVEFOLDER, dir.string());
    EXPECT_EQ(kept.runSettings(), (RunSettings{1, 1000, 4, 1}));
    EXPECT_EQ(user_.terminations, 0);
    std::filesystem::remove_all(dir);
}

TEST_F(Screen, DataReadAndNotSavedIsOfferedForKeepingBeforeAnotherIdDropsIt)
{
    startLine({0, 1});
    BufferingScreen screen(line(), config(200, 4));
    screen.open();
    finishedRun(0, 200);
    readable(0, 200);
    ASSERT_EQ(screen.read(), kCodeOk);
    ASSERT_EQ(screen.data().size(), 200u);
    const double last = screen.data()[199].value;
    // Data just read from the controller counts as unsaved.
    EXPECT_TRUE(screen.unsavedData());

    // No: nothing changes, nothing goes on the line.
    sim_->clearLog();
    user_.answers = {shell::Answer::No};
    // No cancels the pick before anything is sent: the selection, the data and the unsaved mark
    // all stay.
    EXPECT_FALSE(screen.pickController(1));
    EXPECT_EQ(user_.questions, std::vector<std::string>{text(Msg::BufferingDataUnsaved)});
    EXPECT_EQ(sim_->requestCount(), 0u);
    EXPECT_EQ(screen.selectedPosition(), 0);
    ASSERT_EQ(screen.data().size(), 200u);
    EXPECT_EQ(screen.data()[199].value, last);
    EXPECT_TRUE(screen.unsavedData());

    // Saved: the next pick asks nothing.
    const auto out = std::filesystem::temp_directory_path() / ("tavimo-unsaved-" + std::to_string(::getpid()) + ".CSV");
    ASSERT_EQ(screen.save(out, shell::Language::English, {}), kCodeOk);
    std::filesystem::remove(out);
    EXPECT_FALSE(screen.unsavedData());
    // After saving, the pick of controller 1 asks nothing and clears the shown data.
    EXPECT_TRUE(screen.pickController(1));
    EXPECT_EQ(user_.questions.size(), 1u);
    EXPECT_EQ(screen.selectedPosition(), 1);
    EXPECT_TRUE(screen.data().empty());

    // Yes lets it go once: the close that follows does not ask again.
    ASSERT_TRUE(screen.pickController(0));
    readable(0, 200);
    ASSERT_EQ(screen.read(), kCodeOk);
    user_.answers = {shell::Answer::Yes};
    // Only one answer is scripted, yet the second call also returns true. The question count stays
    // at two: the first pick's question and this one.
    EXPECT_TRUE(screen.mayDiscardData());
    EXPECT_TRUE(screen.mayDiscardData());
    EXPECT_EQ(user_.questions.size(), 2u);
}

TEST_F(Screen, DataLoadedFromAFileIsNotUnsaved)
{
    startOffline({0});
    BufferingScreen screen(line(), config(1000, 4));
    screen.open();
    const auto file = std::filesystem::temp_directory_path() / ("tavimo-loaded-" + std::to_string(::getpid()) + ".CSV");
    std::ofstream(file) << "h\r\n1, 1.5, 8\r\n";
    ASSERT_EQ(screen.load(file, {}), kCodeOk);
    std::filesystem::remove(file);
    // Data loaded from a file is not marked unsaved, so discarding it asks nothing.
    EXPECT_FALSE(screen.unsavedData());
    EXPECT_TRUE(screen.mayDiscardData());
    EXPECT_TRUE(user_.questions.empty());
}

TEST_F(Screen, ReadStaysOffUntilEnoughPointsAreHeld)
{
    startLine({0});
    BufferingScreen screen(line(), config(1000, 4));
    screen.open();
    // The status values are run state, trigger state and stored count. With the trigger point at
    // 500, holding 499 keeps Read off and holding 500 turns it on.
    editState([](BufferingState& s) {
        s.controllerTriggerPoint = 500;
        s.status() = {0, 1, 499};
    });
    screen.statusTick(t0);
    EXPECT_FALSE(screen.controls().read);
    EXPECT_TRUE(screen.controls().settings);
    EXPECT_EQ(screen.status().count, "499");
    editState([](BufferingState& s) { s.status() = {0, 1, 500}; });
    screen.statusTick(t0);
    EXPECT_TRUE(screen.controls().read);
    // A running controller turns Read and Settings off and sets the button caption to Stop.
    editState([](BufferingState& s) { s.status() = {1, 1, 600}; });
    screen.statusTick(t0);
    EXPECT_FALSE(screen.controls().read);
    EXPECT_FALSE(screen.controls().settings);
    EXPECT_EQ(screen.controls().startStopCaption, text(Msg::Stop));
}

} // namespace
} // namespace tavimo::bufferingtest
