/*
 * Builds the Prometheus text page from a MetricsState and keeps the counters that feed it.
 * countJudgements is called with each tick and countViolation with each process-control event,
 * adding to arrays indexed by controller ID 0..7. metricsText writes each family as HELP and TYPE
 * lines followed by its samples. The value, age, state, judgement and line-up families always get
 * their headers, with per-controller samples only once a tick is held. The line counters and
 * recording losses appear only when present, and violations only when rules are set or something
 * was counted.
 */
#include "servers/metrics_text.h"

#include "text/quantity_text.h"

#include <cstdio>

namespace tavimo::plant {

namespace {

// Indexed by judgementIndex: HI, GO, LO, ALARM are 0 to 3.
constexpr const char* kJudgementNames[4] = {"HI", "GO", "LO", "ALARM"};

// Judgement None gives -1 and is never counted.
int judgementIndex(sinks::Judgement j)
{
    switch (j) {
    case sinks::Judgement::Hi: return 0;
    case sinks::Judgement::Go: return 1;
    case sinks::Judgement::Lo: return 2;
    case sinks::Judgement::Alarm: return 3;
    case sinks::Judgement::None: break;
    }
    return -1;
}

void family(std::string& out, const char* name, const char* type, const char* help)
{
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

std::string number(double v, text::Quantity q = text::Quantity::Value)
{
    return text::quantityText(v, q);
}

// The violation series of one controller: every rule judged, at 0 until
// it fires, and any other that was counted.
void violationLines(std::string& out, const MetricsState& s, int id)
{
    // `id` indexes the 8-entry array directly.
    const spc::ViolationCounts& c = s.violations[static_cast<std::size_t>(id)];
    for (const auto side : {spc::ChartSide::Location, spc::ChartSide::Dispersion})
        for (int rule = 1; rule <= spc::kRuleCount; ++rule) {
            const bool location = side == spc::ChartSide::Location;
            const std::uint64_t n = (location ? c.location : c.dispersion)[static_cast<std::size_t>(rule - 1)];
            // A judged series is printed even at 0: every rule in the set on the location chart,
            // but only rule 1 on the dispersion chart. For example, with rule 3 in the set, the
            // location line is printed at 0, while the dispersion line for rule 3 appears only
            // once it has a count.
            const bool judged = s.spcRules && s.spcRules->has(rule) && (location || rule == 1);
            if (n == 0 && !judged) continue;
            out += "tavimo_spc_violations_total{id=\"" + std::to_string(id) + "\",rule=\"" + std::to_string(rule) +
                   "\",chart=\"" + (location ? "location" : "dispersion") + "\"} " + std::to_string(n) + "\n";
        }
}

} // namespace

void countViolation(ViolationsPerController& counts, const sinks::SpcEvent& event)
{
    // Events for IDs outside 0..7 are dropped.
    if (event.id >= 0 && event.id < 8) counts[static_cast<std::size_t>(event.id)].add(event.violation);
}

void countJudgements(JudgementCounts& counts, const sinks::LiveTick& tick)
{
    for (int id : tick.ids) {
        const auto& r = tick.at(id);
        // Only fresh readings are counted; a held reading keeps its old judgement and would
        // otherwise be counted again on every tick.
        const int j = r.fresh() ? judgementIndex(r.judgement) : -1;
        if (j >= 0) ++counts[static_cast<std::size_t>(id)][static_cast<std::size_t>(j)];
    }
}

std::string metricsText(const MetricsState& s)
{
    std::string out;
    family(out, "tavimo_value", "gauge", "The newest reading of each controller while it is fresh or held.");
    if (s.last)
        for (int id : s.last->ids) {
            const auto& r = s.last->at(id);
            // A controller without a value gets no sample rather than a placeholder.
            if (!r.hasValue()) continue;
            out += "tavimo_value{id=\"" + std::to_string(id) + "\",unit=\"" + (r.volt ? "V" : "mm") + "\"} " +
                   number(r.value) + "\n";
        }
    family(out, "tavimo_value_age_seconds", "gauge", "How old each controller's newest reading was at the last tick.");
    if (s.last)
        for (int id : s.last->ids) {
            const auto& r = s.last->at(id);
            // A negative age means no reading yet, so no sample is written.
            if (r.ageMs < 0) continue;
            // Milliseconds become seconds, e.g. 1500 becomes 1.5.
            out += "tavimo_value_age_seconds{id=\"" + std::to_string(id) + "\"} " +
                   number(static_cast<double>(r.ageMs) / 1000.0, text::Quantity::Age) + "\n";
        }
    family(out, "tavimo_reading_state", "gauge",
           "Each controller's reading: 0 not on the active list, 1 fresh, 2 held, 3 silent, 4 line lost.");
    if (s.last)
        for (int id : s.last->ids)
            out += "tavimo_reading_state{id=\"" + std::to_string(id) + "\"} " +
                   std::to_string(static_cast<int>(s.last->at(id).state)) + "\n";
    family(out, "tavimo_judgement_total", "counter", "Readings per controller and judgement since the server started.");
    // All four judgements are printed for each listed controller, zeros included.
    if (s.last)
        for (int id : s.last->ids)
            for (std::size_t j = 0; j < 4; ++j)
                out += "tavimo_judgement_total{id=\"" + std::to_string(id) + "\",judgement=\"" + kJudgementNames[j] +
                       "\"} " + std::to_string(s.judgements[static_cast<std::size_t>(id)][j]) + "\n";
    // Only present when the front end supplies counters.
    if (s.line) {
        family(out, "tavimo_line_transactions_total", "counter",
               "Command transactions on the line since it went online.");
        out += "tavimo_line_transactions_total " + std::to_string(s.line->transactions) + "\n";
        family(out, "tavimo_line_failures_total", "counter", "Failed command transactions since the line went online.");
        out += "tavimo_line_failures_total " + std::to_string(s.line->failures) + "\n";
    }
    family(out, "tavimo_line_up", "gauge", "1 while the line is online, 0 while it is lost or not yet online.");
    out += std::string("tavimo_line_up ") + (s.lineUp ? "1" : "0") + "\n";
    // The family is shown if rules are configured or any controller has a non-zero total.
    bool violations = s.spcRules.has_value();
    for (const auto& c : s.violations) violations = violations || c.total > 0;
    if (violations) {
        family(out, "tavimo_spc_violations_total", "counter",
               "Process-control violations per controller, rule and chart since the server started.");
        // Every controller of the tick, then any other one that had some.
        std::array<bool, 8> listed{};
        // Controllers in the tick come first, in tick order; `listed` keeps the second pass from
        // printing them again.
        if (s.last)
            for (int id : s.last->ids) {
                listed[static_cast<std::size_t>(id)] = true;
                violationLines(out, s, id);
            }
        // Controllers absent from the last tick are still shown if they ever had a violation.
        for (int id = 0; id < 8; ++id)
            if (!listed[static_cast<std::size_t>(id)] && s.violations[static_cast<std::size_t>(id)].total > 0)
                violationLines(out, s, id);
    }
    if (s.recordingLost) {
        family(out, "tavimo_recording_lines_lost_total", "counter",
               "Recording lines that could not be written since the recording began.");
        out += "tavimo_recording_lines_lost_total " + std::to_string(*s.recordingLost) + "\n";
    }
    return out;
}

} // namespace tavimo::plant
