// The Prometheus text of the live values, byte for byte.
#include "plant/metrics_text.h"

#include <gtest/gtest.h>

namespace {

using namespace tavimo;

// Controller 0 answers GO in both counted ticks, so it reaches GO 2. Controller 5 answers only in
// the second, with ALARM, so it gets ALARM 1. In the stored tick controller 5 has no answer, so it
// gets no tavimo_value sample, yet its counters still print. Counters follow the order HI, GO, LO,
// ALARM for each id.
TEST(MetricsText, ValuesOfAnsweredControllersOnlyCountersAndLine)
{
    plant::MetricsState s;
    sinks::LiveTick t;
    t.ids = {0, 5};
    t.readings[0] = {true, 0.3456, sinks::Judgement::Go, false};
    t.readings[5] = {false, 0, sinks::Judgement::None, true}; // no answer: no sample, never 0
    plant::countJudgements(s.judgements, t);
    // Controller 0's reading is left as it was, so this second count adds another GO for it.
    t.readings[5] = {true, -1.25, sinks::Judgement::Alarm, true};
    plant::countJudgements(s.judgements, t);
    t.readings[5] = {false, 0, sinks::Judgement::None, true};
    // The stored tick is the one as it stands now, while the counts keep what the two earlier
    // ticks gave. This is why the value and judgement families can disagree on controller 5.
    s.last = t;
    // With line counts set, both line counters appear with their HELP and TYPE lines, between the
    // judgements and tavimo_line_up.
    s.line = plant::LineCounts{1042, 3};
    s.lineUp = true;
    EXPECT_EQ(plant::metricsText(s),
              "# HELP tavimo_value The value of each controller that answered in the last tick.\n"
              "# TYPE tavimo_value gauge\n"
              "tavimo_value{id=\"0\",unit=\"mm\"} 0.3456\n"
              "# HELP tavimo_judgement_total Readings per controller and judgement since the server started.\n"
              "# TYPE tavimo_judgement_total counter\n"
              "tavimo_judgement_total{id=\"0\",judgement=\"HI\"} 0\n"
              "tavimo_judgement_total{id=\"0\",judgement=\"GO\"} 2\n"
              "tavimo_judgement_total{id=\"0\",judgement=\"LO\"} 0\n"
              "tavimo_judgement_total{id=\"0\",judgement=\"ALARM\"} 0\n"
              "tavimo_judgement_total{id=\"5\",judgement=\"HI\"} 0\n"
              "tavimo_judgement_total{id=\"5\",judgement=\"GO\"} 0\n"
              "tavimo_judgement_total{id=\"5\",judgement=\"LO\"} 0\n"
              "tavimo_judgement_total{id=\"5\",judgement=\"ALARM\"} 1\n"
              "# HELP tavimo_line_transactions_total Command transactions on the line since it went online.\n"
              "# TYPE tavimo_line_transactions_total counter\n"
              "tavimo_line_transactions_total 1042\n"
              "# HELP tavimo_line_failures_total Failed command transactions since the line went online.\n"
              "# TYPE tavimo_line_failures_total counter\n"
              "tavimo_line_failures_total 3\n"
              "# HELP tavimo_line_up 1 while the line is online, 0 while it is lost or not yet online.\n"
              "# TYPE tavimo_line_up gauge\n"
              "tavimo_line_up 1\n");
}

// With a default state, the value and judgement families print only their HELP and TYPE lines.
// Both line counters are absent altogether, and tavimo_line_up reads 0.
TEST(MetricsText, BeforeTheFirstTickOnlyTheLine)
{
    EXPECT_EQ(plant::metricsText({}),
              "# HELP tavimo_value The value of each controller that answered in the last tick.\n"
              "# TYPE tavimo_value gauge\n"
              "# HELP tavimo_judgement_total Readings per controller and judgement since the server started.\n"
              "# TYPE tavimo_judgement_total counter\n"
              "# HELP tavimo_line_up 1 while the line is online, 0 while it is lost or not yet online.\n"
              "# TYPE tavimo_line_up gauge\n"
              "tavimo_line_up 0\n");
}

} // namespace
