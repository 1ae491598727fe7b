// Statistical process control of the live ticks: one SPC engine per
// controller ID, fed each fresh reading; an unanswered or alarm reading is a
// gap. The capability is judged against the user's specification limits for
// that controller, or else the controller's judgement limits. Violations are
// kept per controller (the newest ones) and queued as events for whoever
// shows or publishes them.
#pragma once

#include "stats/controller_stats.h"
#include "tick/live_sink.h"
#include "spc/spc_analysis.h"
#include "spc/violation_list.h"

#include <array>
#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

namespace tavimo::sinks {

class SpcSink : public LiveSink {
public:
    // Newest violations kept per controller, and events waiting to be taken.
    static constexpr std::size_t kKeptViolations = 1000;
    static constexpr std::size_t kQueuedEvents = 1000;

    // options.spec is ignored: see setUserSpec and setJudgementLimits.
    explicit SpcSink(spc::SpcOptions options);

    const char* name() const override { return "SPC"; }
    void tick(const LiveTick& t) override;
    SinkSummary finish() override { return {}; }

    // At the end of a short run: the limits of every controller whose
    // baseline is not complete frozen from what it has (at least 2
    // subgroups), its points judged, as for a recording read back.
    void freezeNow();
    // Every controller starts anew (the baseline too); the limits stay.
    void reset();
    // The user's limits for one controller; none: the judgement limits.
    void setUserSpec(int id, std::optional<spc::SpecLimits> spec);
    // The limits read from a controller (after going online, after a send).
    void setJudgementLimits(int id, std::optional<Limits> limits);
    // Control limits kept from an earlier analysis for one controller: it
    // starts anew judging every point against them (none: a baseline of
    // its own, the default).
    void setFixedLimits(int id, std::optional<spc::FixedLimits> limits);

    const spc::SpcOptions& options() const { return options_; }
    // One controller so far; points and values only as taken (takePoints).
    spc::ControllerAnalysis analysis(int id) const;
    // With options.keepPoints: the points completed since the last call.
    std::vector<spc::ChartPoint> takePoints(int id);
    // The violations since the last call, in order; `dropped` counts those
    // that did not fit the queue meanwhile.
    std::vector<SpcEvent> takeEvents() override;
    std::size_t droppedEvents() const { return dropped_; }

private:
    struct Controller {
        std::optional<spc::SpcEngine> engine;
        std::optional<spc::SpecLimits> user;
        std::optional<Limits> judgement;
        std::optional<spc::FixedLimits> fixed;
        spc::ViolationList violations{spc::ViolationList::Keep::Newest, kKeptViolations};
        bool volt = false;
    };
    Controller& at(int id) { return controllers_[static_cast<std::size_t>(id)]; }
    void applySpec(Controller& c);
    void restart(Controller& c);
    // The engine's new violations into the controller's list and the queue.
    void collect(int id);

    spc::SpcOptions options_;
    std::array<Controller, 8> controllers_;
    std::deque<SpcEvent> events_;
    std::size_t dropped_ = 0;
};

} // namespace tavimo::sinks
