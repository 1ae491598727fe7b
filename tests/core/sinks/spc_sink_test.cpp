// The live SPC sink: an unanswered or alarm reading spoils its subgroup, the
// user's limits win over the judgement limits, and violations reach both the
// controller's list and the event queue, in order and bounded.
#include "stats/spc_sink.h"

#include <gtest/gtest.h>

namespace {

using namespace tavimo;
using sinks::Judgement;
using sinks::LiveTick;

LiveTick tickOf(int second, std::optional<double> v0, Judgement j = Judgement::Go)
{
    LiveTick t;
    t.time = std::chrono::system_clock::time_point{} + std::chrono::seconds(second);
    t.ids = {0};
    if (v0) t.readings[0] = tavimo::sinks::freshReading(*v0, j);
    return t;
}

spc::SpcOptions individuals(std::size_t baseline)
{
    spc::SpcOptions o;
    o.subgroupSize = 1;
    o.baseline = baseline;
    return o;
}

TEST(SpcSink, UnansweredAndAlarmReadingsAreGaps)
{
    sinks::SpcSink sink(individuals(2));
    sink.tick(tickOf(0, 1.0));
    sink.tick(tickOf(1, std::nullopt));           // no answer
    sink.tick(tickOf(2, 9.0, Judgement::Alarm));  // alarm: its value is not a measurement
    sink.tick(tickOf(3, 2.0));
    sink.tick(tickOf(4, 4.0));
    const auto a = sink.analysis(0);
    EXPECT_EQ(a.subgroups, 3u);
    EXPECT_EQ(a.skipped, 2u);
    EXPECT_EQ(a.capability.values, 3u);
    EXPECT_DOUBLE_EQ(a.capability.mean, 7.0 / 3);
    EXPECT_EQ(a.capability.subgroups, 1u); // only 2 -> 4 is a moving range
}

// A controller not read again since the last tick (a slow line) has no value
// in that tick, but its subgroup goes on: only a real miss spoils one.
TEST(SpcSink, ATickWithoutANewReadingIsNoGap)
{
    spc::SpcOptions o;
    o.subgroupSize = 2;
    o.baseline = 2;
    sinks::SpcSink sink(o);
    auto pending = [](int second) {
        // The newest reading is still there (a state view shows it), but
        // it is not a new one.
        LiveTick t = tickOf(second, 7.0);
        t.readings[0].state = sinks::ReadingState::Held;
        return t;
    };
    sink.tick(tickOf(0, 1.0));
    sink.tick(pending(1));
    sink.tick(tickOf(2, 3.0)); // subgroup 0: 1, 3
    sink.tick(pending(3));
    sink.tick(tickOf(4, 5.0));
    sink.tick(tickOf(5, 9.0)); // subgroup 1: 5, 9
    const auto a = sink.analysis(0);
    EXPECT_EQ(a.subgroups, 2u);
    EXPECT_EQ(a.skipped, 0u);
    EXPECT_EQ(a.capability.values, 4u);
    EXPECT_DOUBLE_EQ(a.capability.mean, 4.5);
}

TEST(SpcSink, TheUsersLimitsWinOverTheJudgementLimits)
{
    sinks::SpcSink sink(individuals(2));
    for (int i = 0; i < 10; ++i) sink.tick(tickOf(i, i % 2 ? 1.0 : 2.0));
    EXPECT_FALSE(sink.analysis(0).capability.overall); // no limits yet

    sink.setJudgementLimits(0, sinks::Limits{4.5, -1.5});
    const auto judged = sink.analysis(0).capability;
    ASSERT_TRUE(judged.overall);
    EXPECT_NEAR(*judged.overall->spread, 6.0 / (6 * *judged.sigmaOverall), 1e-12);

    sink.setUserSpec(0, spc::SpecLimits{0.0, 3.0, 1.5});
    const auto user = sink.analysis(0).capability;
    ASSERT_TRUE(user.overall);
    EXPECT_NEAR(*user.overall->spread, 3.0 / (6 * *user.sigmaOverall), 1e-12);
    EXPECT_TRUE(user.cpm);

    sink.setUserSpec(0, std::nullopt); // back to the judgement limits
    EXPECT_DOUBLE_EQ(*sink.analysis(0).capability.overall->spread, *judged.overall->spread);
}

TEST(SpcSink, ViolationsAreKeptAndQueuedAsEvents)
{
    sinks::SpcSink sink(individuals(4));
    const double base[] = {1.0, 1.1, 0.9, 1.0};
    int t = 0;
    for (double x : base) sink.tick(tickOf(t++, x));
    sink.tick(tickOf(t++, 50.0)); // far beyond 3 sigma: rule 1 at subgroup 4
    const auto events = sink.takeEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].id, 0);
    EXPECT_EQ(events[0].violation.rule, 1);
    EXPECT_EQ(events[0].violation.index, 4u);
    EXPECT_DOUBLE_EQ(events[0].violation.value, 50.0);
    EXPECT_TRUE(sink.takeEvents().empty());
    EXPECT_EQ(sink.analysis(0).violations.size(), events.size());

    // Nobody takes the events: the queue keeps the newest and counts the rest.
    for (int i = 0; i < 1500; ++i) sink.tick(tickOf(t++, 50.0 + i));
    EXPECT_EQ(sink.takeEvents().size(), sinks::SpcSink::kQueuedEvents);
    EXPECT_GT(sink.droppedEvents(), 0u);
    EXPECT_EQ(sink.analysis(0).violations.size(), sinks::SpcSink::kKeptViolations);

    sink.reset();
    EXPECT_EQ(sink.analysis(0).subgroups, 0u);
    EXPECT_TRUE(sink.analysis(0).violations.empty());
}

} // namespace
