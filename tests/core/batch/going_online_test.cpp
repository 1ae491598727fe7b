// Going online and offline over the simulator: the scan decides the active
// list, failures close the port and say why, the view follows in order, the
// worker is resumed last and paused first.
#include "batch_line.h"

#include "link/going_online.h"
#include "catalog/failure_codes.h"

using namespace tavimo;
using namespace tavimo::batchtest;

namespace {

// Records each view call by name in the order it came, and the active ids seen by the latest
// showControllers.
struct RecordingView : link::OnlineView {
    std::vector<std::string> steps;
    std::vector<int> activeSeen;
    void showOnline(bool online) override { steps.push_back(online ? "online" : "offline"); }
    void switchScreen(bool online) override { steps.push_back(online ? "screen-online" : "screen-offline"); }
    void showControllers(const link::ActiveControllers& active) override
    {
        steps.push_back("controllers");
        // Cleared first, so activeSeen holds only the latest call's list.
        activeSeen.clear();
        for (int i = 0; i < active.activeCount(); ++i) activeSeen.push_back(active.activeId(i));
    }
    void applyEnablingRules() override { steps.push_back("enabling"); }
};

// A worker that never acknowledges.
struct StuckWorker : link::WorkerControl {
    // Both flags start true; a test sets one false to make that call report failure.
    bool pauses = true, resumes = true;
    bool pauseWorker() override { return pauses; }
    bool resumeWorker() override { return resumes; }
};

class Online : public BatchLine {
protected:
    // The configured row differs from the scan's, to see it put back.
    static constexpr int kConfiguredTimeout = 1;

    // The simulator's port with timeout row 1, so the test can see the scan's row replaced by the
    // configured one at the end.
    link::OnlineLine line() const
    {
        link::OnlineLine l;
        l.port = sim_->portPath();
        l.timeoutIndex = kConfiguredTimeout;
        return l;
    }
    // The overload without an argument uses the fixture's own worker control, which really pauses
    // and resumes.
    link::OnlineParts parts(link::WorkerControl& worker) { return {commands_, active_, worker, op_, view_}; }
    link::OnlineParts parts() { return parts(*control_); }

    RecordingView view_;
};

TEST_F(Online, ControllersOneAndFourOnlyFormTheActiveList)
{
    startOffline({1, 4});

    // The scan keeps only ids 1 and 4. Progress ends at 8, one step for each id scanned.
    EXPECT_EQ(link::goOnline(parts(), line()), 0);

    EXPECT_TRUE(active_.online());
    EXPECT_EQ(active_.activeCount(), 2);
    EXPECT_EQ(active_.activeId(0), 1);
    EXPECT_EQ(active_.activeId(1), 4);
    EXPECT_FALSE(active_.isActive(0));
    EXPECT_TRUE(port_.isOpen());
    EXPECT_EQ(port_.timeoutIndex(), kConfiguredTimeout);
    EXPECT_EQ(view_.steps, (std::vector<std::string>{"online", "screen-online", "controllers", "enabling"}));
    EXPECT_EQ(view_.activeSeen, (std::vector<int>{1, 4}));
    EXPECT_TRUE(workerRunning());
    EXPECT_TRUE(op_.messages.empty());
    EXPECT_EQ(op_.progressMax, 8);
    EXPECT_EQ(op_.progressValue, 8);
    EXPECT_TRUE(op_.balanced());

    view_.steps.clear();
    // Going offline leaves all eight ids, 0 to 7, in the active list and the worker paused. The
    // view steps run in a different order than when going online.
    EXPECT_EQ(link::goOffline(parts()), 0);

    EXPECT_FALSE(active_.online());
    EXPECT_FALSE(port_.isOpen());
    EXPECT_TRUE(worker_->suspended());
    EXPECT_EQ(worker_->currentState(), static_cast<int>(measure::WorkerState::Paused));
    EXPECT_EQ(view_.steps, (std::vector<std::string>{"offline", "controllers", "enabling", "screen-offline"}));
    EXPECT_EQ(view_.activeSeen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(active_.activeCount(), 8);
}

TEST_F(Online, NoControllerGives401AndClosesThePort)
{
    startOffline({});

    // No controller answers, so the port is closed, the view is not touched and the worker stays
    // suspended. The 16 requests are two PC attempts for each of the 8 ids.
    EXPECT_EQ(link::goOnline(parts(), line()), shell::kCodeScanFailed);

    EXPECT_FALSE(active_.online());
    EXPECT_FALSE(port_.isOpen());
    EXPECT_EQ(op_.messages, std::vector<std::string>{text(shell::Msg::NoControllerConnected)});
    EXPECT_EQ(op_.terminations, 0);
    EXPECT_TRUE(view_.steps.empty());
    EXPECT_TRUE(worker_->suspended());
    EXPECT_TRUE(op_.balanced());
    EXPECT_EQ(sim_->requestCount(), 16u); // two attempts of PC per ID
}

TEST_F(Online, PortThatDoesNotOpenGives400)
{
    startOffline({0});
    link::OnlineLine l = line();
    // A path that cannot be opened fails before any scan, with PortOpenFailed and no termination.
    l.port = "/nonexistent/tty";

    EXPECT_EQ(link::goOnline(parts(), l), shell::kCodePortNotOpened);

    EXPECT_FALSE(active_.online());
    EXPECT_FALSE(port_.isOpen());
    EXPECT_EQ(op_.messages, std::vector<std::string>{text(shell::Msg::PortOpenFailed)});
    EXPECT_EQ(op_.terminations, 0);
    EXPECT_TRUE(view_.steps.empty());
}

TEST_F(Online, WorkerThatDoesNotResumeGives501AndEnds)
{
    startOffline({0});
    StuckWorker stuck;
    stuck.resumes = false;

    // When the resume fails, the port is closed again and the program is told to end once.
    EXPECT_EQ(link::goOnline(parts(stuck), line()), shell::kCodeWorkerNotResumed);

    EXPECT_FALSE(port_.isOpen());
    EXPECT_FALSE(active_.online());
    EXPECT_EQ(op_.messages, std::vector<std::string>{text(shell::Msg::OnlineFailed)});
    EXPECT_EQ(op_.terminations, 1);
}

TEST_F(Online, WorkerThatDoesNotPauseGives500AndEnds)
{
    // Started online; a failed pause reports OfflineFailed, ends the program and leaves the view
    // untouched.
    start({0});
    StuckWorker stuck;
    stuck.pauses = false;

    EXPECT_EQ(link::goOffline(parts(stuck)), shell::kCodeWorkerNotPaused);

    EXPECT_EQ(op_.messages, std::vector<std::string>{text(shell::Msg::OfflineFailed)});
    EXPECT_EQ(op_.terminations, 1);
    EXPECT_TRUE(view_.steps.empty());
}

TEST_F(Online, ControllerOfAnOlderVersionIsNotActive)
{
    startOffline({2, 3});
    onController(2, [](sim::ControllerState& c) { c.version = "1.50"; });
    // Controller 2's version "1.50" and controller 3's code of 120 each keep it out of the active
    // list, so the scan finds none.
    onController(3, [](sim::ControllerState& c) { c.controllerCode = 0x78; }); // outside 100..119

    EXPECT_EQ(link::goOnline(parts(), line()), shell::kCodeScanFailed);
    EXPECT_EQ(op_.messages, std::vector<std::string>{text(shell::Msg::NoControllerConnected)});
}

} // namespace
