/*
 * Keeps bounded per-controller copies of the live SPC sink's chart points and fresh values for the
 * screen. `take` drains the sink's new points, so it must run after the sink has had the same
 * tick. `analysis` then lays these copies over the sink's own analysis.
 */
#include "stats/spc_history.h"

#include <algorithm>

namespace tavimo::sinks {

void SpcHistory::take(SpcSink& sink, const LiveTick& tick)
{
    for (int id : tick.ids) {
        if (id < 0 || id >= 8) continue;
        Controller& c = controllers_[static_cast<std::size_t>(id)];
        for (auto& p : sink.takePoints(id)) {
            c.points.push_back(p);
            // Oldest out first: at most kPoints points are held here, and below at most kValues
            // values.
            if (c.points.size() > kPoints) c.points.pop_front();
        }
        const LiveReading& r = tick.at(id);
        if (r.fresh() && r.judgement != Judgement::Alarm) {
            c.values.push_back(r.value);
            if (c.values.size() > kValues) c.values.pop_front();
        }
    }
}

void SpcHistory::clear()
{
    for (auto& c : controllers_) c = Controller{};
}

spc::SpcAnalysis SpcHistory::analysis(const SpcSink& sink, std::vector<int> ids) const
{
    // The sort works on a copy, so entries come in ID order; a repeated ID gives a repeated entry.
    std::sort(ids.begin(), ids.end());
    spc::SpcAnalysis out;
    for (int id : ids) {
        if (id < 0 || id >= 8) continue;
        spc::ControllerAnalysis a = sink.analysis(id);
        const Controller& c = at(id);
        a.points.assign(c.points.begin(), c.points.end());
        a.values.assign(c.values.begin(), c.values.end());
        if (!c.points.empty()) {
            if (!out.first || c.points.front().time < *out.first) out.first = c.points.front().time;
            if (!out.last || c.points.back().time > *out.last) out.last = c.points.back().time;
        }
        out.controllers.push_back(std::move(a));
    }
    return out;
}

} // namespace tavimo::sinks
