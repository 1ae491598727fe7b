// What the window's SPC screen draws of the live SPC sink, in bounded memory:
// per controller the newest chart points (taken from the sink each tick) and
// the newest fresh values (for the histogram). A tick without a value adds
// nothing: a lost line leaves a gap, never an old value.
#pragma once

#include "tick/live_tick.h"
#include "stats/spc_sink.h"

#include <array>
#include <deque>

namespace tavimo::sinks {

class SpcHistory {
public:
    static constexpr std::size_t kPoints = 2000;
    static constexpr std::size_t kValues = 5000;

    // After the sink has had the tick: its new points and the tick's values.
    void take(SpcSink& sink, const LiveTick& tick);
    void clear();

    const std::deque<spc::ChartPoint>& points(int id) const { return at(id).points; }
    const std::deque<double>& values(int id) const { return at(id).values; }

    // The sink's analysis of every controller in `ids` (in ID order) with the
    // points and values held here: what the screen and a report show.
    spc::SpcAnalysis analysis(const SpcSink& sink, std::vector<int> ids) const;

private:
    struct Controller {
        std::deque<spc::ChartPoint> points;
        std::deque<double> values;
    };
    const Controller& at(int id) const { return controllers_[static_cast<std::size_t>(id & 7)]; }
    std::array<Controller, 8> controllers_;
};

} // namespace tavimo::sinks
