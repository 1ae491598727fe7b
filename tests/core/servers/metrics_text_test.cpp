// The Prometheus text of the live values, byte for byte.
#include "servers/metrics_text.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

using namespace tavimo;

TEST(MetricsText, NewestValuesWithAgeAndStateEachReadingCountedOnce)
{
    plant::MetricsState s;
    sinks::LiveTick t;
    t.ids = {0, 5};
    t.readings[0] = tavimo::sinks::freshReading(0.3456, sinks::Judgement::Go, false);
    t.readings[5] = tavimo::sinks::silentReading(true); // no answer: no sample, never 0
    // Only fresh readings are counted: this call adds GO for id 0, and the silent id 5 adds
    // nothing.
    plant::countJudgements(s.judgements, t);
    // Not read again: the newest reading stands, and is counted once.
    t.readings[0].state = sinks::ReadingState::Held;
    t.readings[5] = tavimo::sinks::freshReading(-1.25, sinks::Judgement::Alarm, true);
    plant::countJudgements(s.judgements, t);
    t.readings[0].ageMs = 440;
    t.readings[5].state = sinks::ReadingState::Silent; // its newest reading is no longer live
    t.readings[5].ageMs = 1200;
    // The state keeps the tick as it stands now, so id 5, silent, has no value line but still
    // shows its age and state.
    s.last = t;
    s.line = plant::LineCounts{1042, 3};
    s.lineUp = true;
    // Ages are shown in seconds with three decimals (440 ms is 0.440), states use the numbers from
    // the HELP line, and each controller in the tick lists all four judgements, including those at
    // 0.
    EXPECT_EQ(plant::metricsText(s),
              "# HELP tavimo_value The newest reading of each controller while it is fresh or held.\n"
              "# TYPE tavimo_value gauge\n"
              "tavimo_value{id=\"0\",unit=\"mm\"} 0.3456\n"
              "# HELP tavimo_value_age_seconds How old each controller's newest reading was at the last tick.\n"
              "# TYPE tavimo_value_age_seconds gauge\n"
              "tavimo_value_age_seconds{id=\"0\"} 0.440\n"
              "tavimo_value_age_seconds{id=\"5\"} 1.200\n"
              "# HELP tavimo_reading_state Each controller's reading: 0 not on the active list, 1 fresh, 2 held, "
              "3 silent, 4 line lost.\n"
              "# TYPE tavimo_reading_state gauge\n"
              "tavimo_reading_state{id=\"0\"} 2\n"
              "tavimo_reading_state{id=\"5\"} 3\n"
              "# HELP tavimo_judgement_total Readings per controller and judgement since the server started.\n"
              "# TYPE tavimo_judgement_total counter\n"
              "tavimo_judgement_total{id=\"0\",judgement=\"HI\"} 0\n"
              "tavimo_judgement_total{id=\"0\",judgement=\"GO\"} 1\n"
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

TEST(MetricsText, BeforeTheFirstTickOnlyTheLine)
{
    // With no tick there are only the family headers, no line counters, and the line is shown as
    // down.
    EXPECT_EQ(plant::metricsText({}),
              "# HELP tavimo_value The newest reading of each controller while it is fresh or held.\n"
              "# TYPE tavimo_value gauge\n"
              "# HELP tavimo_value_age_seconds How old each controller's newest reading was at the last tick.\n"
              "# TYPE tavimo_value_age_seconds gauge\n"
              "# HELP tavimo_reading_state Each controller's reading: 0 not on the active list, 1 fresh, 2 held, "
              "3 silent, 4 line lost.\n"
              "# TYPE tavimo_reading_state gauge\n"
              "# HELP tavimo_judgement_total Readings per controller and judgement since the server started.\n"
              "# TYPE tavimo_judgement_total counter\n"
              "# HELP tavimo_line_up 1 while the line is online, 0 while it is lost or not yet online.\n"
              "# TYPE tavimo_line_up gauge\n"
              "tavimo_line_up 0\n");
}

// With process control on, each controller of the tick has every judged
// rule's series from 0 (rule 1 on both charts); what was counted is there,
// also of a rule not judged now or a controller no longer in the tick.
TEST(MetricsText, ViolationsPerControllerRuleAndChartAndTheRecordingsLostLines)
{
    plant::MetricsState s;
    sinks::LiveTick t;
    t.ids = {2};
    t.readings[2] = tavimo::sinks::freshReading(0.5, sinks::Judgement::Go, false);
    s.last = t;
    s.lineUp = true;
    // Rules 1 and 4 are judged.
    s.spcRules = spc::RuleSet::none().with(1).with(4);
    const auto violation = [](int rule, spc::ChartSide chart) { return spc::Violation{rule, chart, 0, {}, 0, {}}; };
    // Id 2 rule 1 location is counted twice, so 2. Id 6 is outside the tick but keeps its rule 5
    // count, and also gets zero series for the judged rules. Rule 4 has no dispersion series, and
    // id 9 gives no series at all.
    for (const auto& [id, rule, chart] : {std::tuple{2, 1, spc::ChartSide::Location},
                                          std::tuple{2, 1, spc::ChartSide::Location},
                                          std::tuple{2, 1, spc::ChartSide::Dispersion},
                                          std::tuple{6, 5, spc::ChartSide::Location},
                                          std::tuple{9, 1, spc::ChartSide::Location}}) // no such controller
        plant::countViolation(s.violations, {id, violation(rule, chart)});
    // A count of lost recording lines adds the last family.
    s.recordingLost = 7;
    const std::string text = plant::metricsText(s);
    const std::string tail = "# TYPE tavimo_line_up gauge\ntavimo_line_up 1\n";
    ASSERT_NE(text.find(tail), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.find(tail) + tail.size()),
              "# HELP tavimo_spc_violations_total Process-control violations per controller, rule and chart since "
              "the server started.\n"
              "# TYPE tavimo_spc_violations_total counter\n"
              "tavimo_spc_violations_total{id=\"2\",rule=\"1\",chart=\"location\"} 2\n"
              "tavimo_spc_violations_total{id=\"2\",rule=\"4\",chart=\"location\"} 0\n"
              "tavimo_spc_violations_total{id=\"2\",rule=\"1\",chart=\"dispersion\"} 1\n"
              "tavimo_spc_violations_total{id=\"6\",rule=\"1\",chart=\"location\"} 0\n"
              "tavimo_spc_violations_total{id=\"6\",rule=\"4\",chart=\"location\"} 0\n"
              "tavimo_spc_violations_total{id=\"6\",rule=\"5\",chart=\"location\"} 1\n"
              "tavimo_spc_violations_total{id=\"6\",rule=\"1\",chart=\"dispersion\"} 0\n"
              "# HELP tavimo_recording_lines_lost_total Recording lines that could not be written since the recording "
              "began.\n"
              "# TYPE tavimo_recording_lines_lost_total counter\n"
              "tavimo_recording_lines_lost_total 7\n");
    // Without process control or a recording: neither family.
    s.spcRules.reset();
    // Clearing the rules, the counts and the recording count leaves nothing after the line's up
    // gauge.
    s.violations = {};
    s.recordingLost.reset();
    EXPECT_EQ(plant::metricsText(s).substr(plant::metricsText(s).find(tail) + tail.size()), "");
}

} // namespace
