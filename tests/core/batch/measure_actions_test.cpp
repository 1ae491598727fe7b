// The measured-value screen's six actions on the checked controllers.
#include "batch_line.h"

#include "settings/measure_actions.h"
#include "catalog/failure_codes.h"

using namespace tavimo;
using namespace tavimo::settings;
using batchtest::text;

namespace {

// Adds nothing to BatchLine; the line start, the checked set, writesTo, pauses_ and the scripted
// operator op_ all come from that fixture.
class MeasureActions : public batchtest::BatchLine {};

TEST_F(MeasureActions, EachActionSendsItsCommandToCheckedControllersOnly)
{
    struct Case {
        MeasureAction action;
        const char* frame;
    } cases[] = {{MeasureAction::Distance, "WUT0"}, {MeasureAction::Voltage, "WUT1"}, {MeasureAction::HiTeach, "WHC0"},
                 {MeasureAction::LoTeach, "WLC0"},  {MeasureAction::ZeroSet, "WZS0"}, {MeasureAction::ZeroCancel, "WZS1"}};
    // Controller 2 is started but left unchecked, so each action must reach 0 and 3 and send 2
    // nothing.
    start({0, 2, 3});
    check({0, 3});
    for (const auto& c : cases) {
        // The log, the pauses and the answer are reset on each pass, so every action is judged on
        // its own traffic. The Yes covers the question the Voltage action asks.
        sim_->clearLog();
        pauses_.clear();
        op_.answers = {shell::Answer::Yes};
        auto ctx = context();
        EXPECT_EQ(runMeasureAction(ctx, c.action), 0);
        EXPECT_EQ(writesTo(0), std::vector<std::string>{c.frame}) << c.frame;
        EXPECT_EQ(writesTo(3), std::vector<std::string>{c.frame}) << c.frame;
        EXPECT_TRUE(writesTo(2).empty());
        // One send-interval pause is recorded per checked controller: two checked controllers give
        // two pauses.
        EXPECT_EQ(pauses_, (std::vector<int>{batchtest::kTestSendInterval, batchtest::kTestSendInterval}));
    }
    EXPECT_TRUE(op_.messages.empty());
    EXPECT_TRUE(workerRunning());
    EXPECT_TRUE(op_.balanced());
}

TEST_F(MeasureActions, NoToTheVoltageQuestionSendsNothing)
{
    start({0, 2});
    op_.answers = {shell::Answer::No};
    auto ctx = context();
    EXPECT_EQ(runMeasureAction(ctx, MeasureAction::Voltage), 0);
    EXPECT_EQ(op_.questions, std::vector<std::string>{text(shell::Msg::ConfirmDisplayScaleChange)});
    EXPECT_TRUE(writesTo(0).empty());
    EXPECT_EQ(op_.progressBegins, 0);
}

TEST_F(MeasureActions, NothingCheckedStillPausesStepsAndResumes)
{
    start({0, 2});
    check({});
    auto ctx = context();
    EXPECT_EQ(runMeasureAction(ctx, MeasureAction::ZeroSet), 0);
    EXPECT_TRUE(writesTo(0).empty() && writesTo(2).empty());
    EXPECT_EQ(op_.progressBegins, 1);
    EXPECT_EQ(op_.progressValue, op_.progressMax);
    // With nothing checked there is no pause at all, yet the progress window still opens once,
    // runs to its end and closes.
    EXPECT_TRUE(pauses_.empty());
    EXPECT_TRUE(workerRunning());
    EXPECT_TRUE(op_.balanced());
}

TEST_F(MeasureActions, AFailingControllerIsReportedAndTheNextOneServed)
{
    start({0, 2, 3});
    check({0, 2, 3});
    sim::Fault f;
    f.kind = sim::FaultKind::Silence;
    f.id = 2;
    sim_->addFault(f);
    auto ctx = context();
    // Each pause at 50000 ms is recorded as 10000. All three checked controllers, the silent 2
    // included, give one pause each; 2 gets one skip message while 3 still gets its frame.
    ctx.sendIntervalMs = 50000; // clamped to 10 s when used
    EXPECT_EQ(runMeasureAction(ctx, MeasureAction::ZeroSet), 0);
    EXPECT_EQ(op_.messages, std::vector<std::string>{shell::controllerMessage(2, shell::Msg::ErrorSkipController)});
    EXPECT_EQ(writesTo(3), std::vector<std::string>{"WZS0"});
    EXPECT_EQ(pauses_, (std::vector<int>{10000, 10000, 10000}));
    EXPECT_TRUE(workerRunning());
}

} // namespace
