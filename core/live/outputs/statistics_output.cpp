// The statistics per controller (sinks::LiveStats): on when asked for, and
// whenever the web server runs (it serves them).
#include "live/output_kinds.h"

#include "stats/controller_stats.h"

namespace tavimo::live {

namespace {

bool wanted(const OutputPlan& plan) { return plan.stats || plan.http.has_value(); }

std::unique_ptr<sinks::LiveSink> make(const OutputPlan& plan, const OutputContext&, std::string&)
{
    return std::make_unique<sinks::LiveStats>(plan.statsLast);
}

std::string describe(const OutputPlan& plan)
{
    return plan.statsLast ? "statistics over the newest " + std::to_string(plan.statsLast) + " values"
                          : "statistics of every value";
}

} // namespace

// No keys of its own: a file that runs the web server or the process control runs it.
OutputKind statisticsOutput() { return {"statistics", "--stats", wanted, make, nullptr, nullptr, describe}; }

} // namespace tavimo::live
