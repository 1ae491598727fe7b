// The live SPC of the measured-value screen: the SPC sink among the screen's
// live sinks (fed the same fresh ticks), what its screen draws of it, and its
// settings kept in the configuration's SPC section. A new subgroup size,
// rule set or baseline starts the sink anew; new specification limits only
// change the capability.
#pragma once

#include "stats/controller_stats.h"
#include "tick/live_sinks.h"
#include "stats/spc_config.h"
#include "stats/spc_history.h"
#include "stats/spc_sink.h"

#include <filesystem>
#include <vector>

namespace tavimo::ui {

class SpcLive {
public:
    // The settings read from the configuration (defaults where they do not read).
    SpcLive(sinks::LiveSinks& sinks, std::filesystem::path configPath);

    // After the sinks have had the tick: the new points and values kept
    // (the pump has handed the violations found to the other outputs).
    void tick(const sinks::LiveTick& tick);
    // Every controller starts anew (with the statistics reset).
    void reset();
    // The judgement limits just read, for the controllers without limits of their own.
    void setJudgementLimits(const sinks::LiveStats& stats);

    enum class Applied { Unchanged, SpecChanged, Restarted, NotStored };
    // Stores the settings; a changed subgroup size, rule set or baseline
    // starts the sink anew. NotStored: the file could not be written, nothing changed.
    Applied apply(const sinks::SpcConfig& next);

    const sinks::SpcConfig& config() const { return config_; }
    const sinks::SpcSink& sink() const { return *sink_; }
    const sinks::SpcHistory& history() const { return history_; }
    // Whether the specification limits of `id` are the judgement limits.
    bool specFromJudgement(int id) const;
    // The analysis of the controllers in `ids` with the points and values kept.
    spc::SpcAnalysis analysis(const std::vector<int>& ids) const { return history_.analysis(*sink_, ids); }

private:
    void start();

    sinks::LiveSinks& sinks_;
    std::filesystem::path configPath_;
    sinks::SpcConfig config_;
    sinks::SpcSink* sink_ = nullptr;
    sinks::SpcHistory history_;
    std::array<std::optional<sinks::Limits>, 8> judgement_{};
};

} // namespace tavimo::ui
