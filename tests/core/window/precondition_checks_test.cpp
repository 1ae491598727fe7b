/*
 * Tests the checks run before logging and before calculation against a simulator with controllers
 * 0, 2 and 5. The fixture opens a serial port to the simulator, marks those three as scanned and
 * online, and gives each trigger mode 2, a mode that lets logging pass. Each check gets a context
 * built from the fixture's command set, active list, shared data, counting worker and scripted
 * operator. The tests read the operator's messages, the worker's pause and resume counts and the
 * simulator's request log to see which messages were shown and how far each check got.
 */
#include "window/precondition_checks.h"

#include "../batch/scripted_operator.h"
#include "calibration/calculation_setting.h"
#include "counting_worker.h"
#include "catalog/catalog.h"
#include "sim/simulator.h"

#include <gtest/gtest.h>

namespace tavimo::window {
namespace {

using shell::Msg;

class PreconditionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim::SimulatorOptions o;
        o.ids = {0, 2, 5};
        sim_ = std::make_unique<sim::Simulator>(o);
        ASSERT_TRUE(sim_->start());
        ASSERT_TRUE(port_.openPort(sim_->portPath(), "19200", "O", link::kTimeoutIndexScan, false, false, "1", "8"));
        // Slots past the third are -1; 3 is the count of scanned controllers.
        active_.setScanned({0, 2, 5, -1, -1, -1, -1, -1}, 3);
        active_.setOnline(true);
        for (int id : {0, 2, 5}) setTrigger(id, 2);
    }
    void TearDown() override
    {
        port_.closePort();
        sim_->stop();
    }

    void setTrigger(int id, int mode)
    {
        sim_->withController(id, [mode](sim::ControllerState& c) { c.memory().triggerMode = mode; });
    }
    std::string text(Msg m) const { return shell::Catalog::instance().text(m); }
    // A new context per call, all pointing at the same fixture members, so counts add up across
    // calls.
    settings::OperationContext context() { return {commands_, active_, worker_, shared_, op_}; }

    std::unique_ptr<sim::Simulator> sim_;
    link::SerialPort port_;
    link::Link link_{port_};
    link::CommandSet commands_{link_};
    link::ActiveControllers active_;
    measure::SharedData shared_;
    testkit::CountingWorker worker_;
    batchtest::ScriptedOperator op_;
};

TEST_F(PreconditionTest, LoggingPassesWithTriggersAndNoCalculation)
{
    setTrigger(5, 1);
    auto ctx = context();
    const PreconditionResult r = checkLoggingPreconditions(ctx);
    EXPECT_TRUE(r.passed);
    EXPECT_TRUE(op_.messages.empty());
    // Each check pauses and resumes the worker once, and the operator's busy state ends balanced.
    EXPECT_EQ(worker_.pauses, 2); // one pause per check
    EXPECT_EQ(worker_.resumes, 2);
    EXPECT_TRUE(op_.balanced());
}

TEST_F(PreconditionTest, RunningCalculationStopsLoggingBeforeTheTriggerCheck)
{
    sim_->withController(2, [](sim::ControllerState& c) {
        c.calcMode = 1;
        c.calcPartner = 5;
    });
    // The calculation check fails first, so this trigger is never looked at and only one pause
    // happens.
    setTrigger(0, 3); // would fail the second check too
    auto ctx = context();
    EXPECT_FALSE(checkLoggingPreconditions(ctx).passed);
    ASSERT_EQ(op_.messages.size(), 1u);
    EXPECT_EQ(op_.messages[0], text(Msg::LoggingCalculationRunning));
    EXPECT_EQ(worker_.pauses, 1);
}

TEST_F(PreconditionTest, NoneOrCyclicTriggerRefusesLogging)
{
    // Modes 0 and 3 refuse, while 1 (set in the first test) and 2 pass.
    for (int mode : {0, 3}) {
        setTrigger(5, mode);
        op_.messages.clear();
        auto ctx = context();
        EXPECT_FALSE(checkLoggingPreconditions(ctx).passed);
        ASSERT_EQ(op_.messages.size(), 1u);
        EXPECT_EQ(op_.messages[0], text(Msg::LoggingTriggerNotAllowed));
    }
}

TEST_F(PreconditionTest, WorkerThatWillNotPauseEndsTheApplication)
{
    worker_.refusePause = true;
    auto ctx = context();
    const PreconditionResult r = checkLoggingPreconditions(ctx);
    // A worker that will not pause yields code 500 and one termination; a failed resume in the
    // calculation check yields 501.
    EXPECT_EQ(r.code, 500);
    EXPECT_EQ(op_.terminations, 1);
    EXPECT_TRUE(op_.balanced());
    worker_.refusePause = false;
    worker_.refuseResume = true;
    EXPECT_EQ(calibration::checkCalculationEntry(ctx).code, 501);
}

TEST_F(PreconditionTest, CalculationNeedsManualModeWithoutHoldOrTrigger)
{
    for (int id : {0, 2, 5}) setTrigger(id, 0);
    auto ctx = context();
    EXPECT_TRUE(calibration::checkCalculationEntry(ctx).allowed);
    // Trigger mode 0 alone is not enough: hold mode 2 on any listed controller refuses entry.
    sim_->withController(5, [](sim::ControllerState& c) { c.memory().holdMode = 2; });
    EXPECT_FALSE(calibration::checkCalculationEntry(ctx).allowed);
    ASSERT_EQ(op_.messages.size(), 1u);
    EXPECT_EQ(op_.messages[0], text(Msg::CalculationNotAllowed));
}

// AP, HM and TG are all sent to each controller in list order, up to and
// including the first controller that fails the check.
TEST_F(PreconditionTest, CalculationEntrySendsAllThreeReadsToEachControllerUpToTheFirstRefusal)
{
    struct Case {
        const char* what;
        std::function<void(sim::ControllerState&)> make; // applied to controller 2
        std::vector<std::string> sent;
    };
    const std::vector<std::string> all = {"0RAP", "0RHM", "0RTG", "2RAP", "2RHM", "2RTG", "5RAP", "5RHM", "5RTG"};
    const std::vector<std::string> toTwo = {"0RAP", "0RHM", "0RTG", "2RAP", "2RHM", "2RTG"};
    const Case cases[] = {
        {"all pass", [](sim::ControllerState&) {}, all},
        {"application mode", [](sim::ControllerState& c) { c.memory().applicationMode = 1; }, toTwo},
        {"hold mode", [](sim::ControllerState& c) { c.memory().holdMode = 1; }, toTwo},
        {"trigger", [](sim::ControllerState& c) { c.memory().triggerMode = 1; }, toTwo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The simulator keeps its state between cases, so every case first puts controller 2 back
        // to modes that pass.
        for (int id : {0, 2, 5}) setTrigger(id, 0);
        sim_->withController(2, [](sim::ControllerState& s) {
            s.memory().applicationMode = 0;
            s.memory().holdMode = 0;
        });
        sim_->withController(2, c.make);
        sim_->clearLog();
        op_.messages.clear();
        auto ctx = context();
        const auto r = calibration::checkCalculationEntry(ctx);
        // Entry is allowed only when every read of every controller went out, that is when no
        // controller refused.
        EXPECT_EQ(r.allowed, c.sent == all);
        std::vector<std::string> sent;
        // Each request frame becomes its controller character (index 7) plus its three-letter
        // command (indices 4 to 6), as in "0RAP".
        for (const auto& f : sim_->requestFrames()) sent.push_back(std::string(1, f[7]) + f.substr(4, 3));
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(op_.messages.size(), c.sent == all ? 0u : 1u);
    }
}

TEST_F(PreconditionTest, OfflineLoggingPassesAndCalculationAsksForOnline)
{
    active_.setOnline(false);
    auto ctx = context();
    EXPECT_TRUE(checkLoggingPreconditions(ctx).passed);
    EXPECT_FALSE(calibration::checkCalculationEntry(ctx).allowed);
    ASSERT_EQ(op_.messages.size(), 1u);
    EXPECT_EQ(op_.messages[0], text(Msg::DoItOnline));
    EXPECT_EQ(worker_.pauses, 0);
    // Offline, logging passes without pausing the worker, and the calculation check refuses before
    // sending any request.
    EXPECT_TRUE(sim_->requestFrames().empty());
}

} // namespace
} // namespace tavimo::window
