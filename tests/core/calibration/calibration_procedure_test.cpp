// The three-point calibration against the simulator.
#include "../batch/batch_line.h"

#include "calibration/calibration_procedure.h"
#include "catalog/failure_codes.h"

using namespace tavimo;
using namespace tavimo::calibration;
using batchtest::text;
using shell::Msg;

namespace {

// Each test starts a simulated line, builds a CalibrationProcedure for controller 2 and presses
// its buttons. cgFrames collects the WCG writes that writesStartingWith finds for controller 2.
class Calibration : public batchtest::BatchLine {
protected:
    std::vector<std::string> cgFrames() const { return writesStartingWith(2, "WCG"); }
};

TEST_F(Calibration, OneStepPerButtonInOrderThenTheDoneMessage)
{
    // Runs the whole procedure once for each target. TearDown and the reset of op_ at the end give
    // the second pass a fresh line.
    for (auto target : {CalibrationTarget::AllMemories, CalibrationTarget::CurrentMemory}) {
        start({0, 2});
        auto ctx = context();
        CalibrationProcedure p(ctx, 2);
        p.setTarget(target);
        // Out of order presses do nothing.
        EXPECT_TRUE(p.press(CalibrationButton::Zero));
        // Presses made out of order return true but send no frame.
        EXPECT_TRUE(p.press(CalibrationButton::End));
        EXPECT_TRUE(cgFrames().empty());
        for (auto b : {CalibrationButton::Start, CalibrationButton::Zero, CalibrationButton::Half,
                       CalibrationButton::Full}) {
            EXPECT_TRUE(p.enabled(b));
            EXPECT_TRUE(p.press(b));
            // A button is enabled until its own press, and the target is locked from the first
            // press on.
            EXPECT_FALSE(p.enabled(b));
            EXPECT_FALSE(p.targetEnabled());
            EXPECT_TRUE(p.press(b)); // a second press sends nothing
        }
        // End returns false because it closes the dialog, and it adds the finished message.
        EXPECT_FALSE(p.press(CalibrationButton::End));
        EXPECT_TRUE(p.closed());
        // AllMemories starts with WCG0 and CurrentMemory with WCG9. The other steps send the same
        // frames for both.
        const std::string start = target == CalibrationTarget::AllMemories ? "WCG0" : "WCG9";
        EXPECT_EQ(cgFrames(), (std::vector<std::string>{start, "WCG1", "WCG2", "WCG3", "WCG4"}));
        EXPECT_EQ(op_.messages, std::vector<std::string>{text(Msg::CalibrationFinished)});
        EXPECT_TRUE(workerRunning());
        EXPECT_TRUE(op_.balanced());
        TearDown();
        op_ = {};
    }
}

TEST_F(Calibration, AFailedStepClosesTheDialogSendsNothingMoreAndResumesTheWorker)
{
    start({0, 2});
    auto ctx = context();
    CalibrationProcedure p(ctx, 2);
    ASSERT_TRUE(p.press(CalibrationButton::Start));
    sim::Fault f;
    f.kind = sim::FaultKind::Silence;
    f.command = "CG";
    // The fault is added after Start, so only the steps from Zero on meet it.
    sim_->addFault(f);
    EXPECT_FALSE(p.press(CalibrationButton::Zero));
    EXPECT_TRUE(p.closed());
    EXPECT_EQ(op_.messages, std::vector<std::string>{text(Msg::CommunicationErrorStop)});
    for (auto b : {CalibrationButton::Half, CalibrationButton::Full, CalibrationButton::End})
        EXPECT_FALSE(p.enabled(b));
    EXPECT_EQ(cgFrames().size(), 1u + 2u); // start, then the zero step's two attempts
    // Even after the failure the worker runs and the operator's calls stay balanced.
    EXPECT_TRUE(workerRunning());
    EXPECT_TRUE(op_.balanced());
}

TEST_F(Calibration, AFailedEndStepShowsOnlyTheFailure)
{
    start({2});
    auto ctx = context();
    CalibrationProcedure p(ctx, 2);
    for (auto b : {CalibrationButton::Start, CalibrationButton::Zero, CalibrationButton::Half,
                   CalibrationButton::Full})
        ASSERT_TRUE(p.press(b));
    sim::Fault f;
    f.kind = sim::FaultKind::Silence;
    f.command = "CG";
    sim_->addFault(f);
    EXPECT_FALSE(p.press(CalibrationButton::End));
    // A failed End shows only the communication error, not the finished message.
    EXPECT_EQ(op_.messages, std::vector<std::string>{text(Msg::CommunicationErrorStop)});
}

TEST_F(Calibration, CancelSendsNothing)
{
    start({2});
    auto ctx = context();
    CalibrationProcedure p(ctx, 2);
    ASSERT_TRUE(p.press(CalibrationButton::Start));
    // Cancel returns false and closes the dialog. Only the WCG0 of Start was sent, and the stopped
    // message is shown.
    EXPECT_FALSE(p.press(CalibrationButton::Cancel));
    EXPECT_TRUE(p.closed());
    EXPECT_EQ(cgFrames(), std::vector<std::string>{"WCG0"});
    EXPECT_EQ(op_.messages, std::vector<std::string>{text(Msg::CalibrationStopped)});
}

TEST_F(Calibration, OfflineAStepIsNotReportedAsDone)
{
    startOffline({2});
    auto ctx = context();
    // Offline, the step returns the communication-error code and no request reaches the simulator.
    EXPECT_EQ(sendCalibrationStep(ctx, 2, kStepZero), shell::kCodeCommunicationError);
    EXPECT_EQ(sim_->requestCount(), 0u);
    EXPECT_TRUE(op_.balanced());
}

} // namespace
