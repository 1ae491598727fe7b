// The live SPC of the measured-value screen: the SPC sink among the screen's
// live sinks (fed the same fresh ticks), what its screen draws of it, and its
// settings kept in the configuration's SPC section. A new subgroup size,
// rule set or baseline starts the sink anew; new specification limits only
// change the capability. A saved limits file put in force judges each
// controller in it against its saved centre lines and limits (the others
// keep a baseline of their own); it is remembered and put back in force at
// the next start.
#pragma once

#include "report/limits_file.h"
#include "stats/controller_stats.h"
#include "tick/live_sinks.h"
#include "stats/spc_config.h"
#include "stats/spc_history.h"
#include "stats/spc_sink.h"

#include <filesystem>
#include <optional>
#include <string>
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

    enum class Applied { Unchanged, SpecChanged, Restarted, NotStored, LimitsInForce };
    // Stores the settings; a changed subgroup size, rule set or baseline
    // starts the sink anew. NotStored: the file could not be written;
    // LimitsInForce: another subgroup size than the saved limits' in force.
    // Either way nothing changed.
    Applied apply(const sinks::SpcConfig& next);

    enum class LimitsUse { Used, Refused, NotStored };
    // Reads a saved limits file (spc --save-limits) and, when it holds
    // limits for the subgroup size set, stores it in the configuration and
    // starts every controller anew, those in the file judged against their
    // saved limits. Refused (`error` says why) or NotStored: nothing changed.
    LimitsUse useLimits(const std::filesystem::path& file, std::string& error);
    // Every controller back to a baseline of its own, the file forgotten.
    // False: the configuration could not be written, nothing changed.
    bool stopUsingLimits();
    // The saved limits in force, or none; the file's name as shown.
    const report::SavedLimits* savedLimits() const { return saved_ ? &*saved_ : nullptr; }
    const std::string& savedLimitsName() const { return savedName_; }
    // Why the file remembered in the configuration was not put back in
    // force at the start (gone, damaged, for another subgroup size), or empty.
    const std::string& startProblem() const { return startProblem_; }

    const sinks::SpcConfig& config() const { return config_; }
    const sinks::SpcSink& sink() const { return *sink_; }
    const sinks::SpcHistory& history() const { return history_; }
    // Whether the specification limits of `id` are the judgement limits.
    bool specFromJudgement(int id) const;
    // The analysis of the controllers in `ids` with the points and values
    // kept, naming the saved limits file in force.
    spc::SpcAnalysis analysis(const std::vector<int>& ids) const;

private:
    void start();
    // Every controller starts anew, judged against its saved limits or a baseline.
    void putSavedInForce();
    bool store(const sinks::SpcConfig& next) const;

    sinks::LiveSinks& sinks_;
    std::filesystem::path configPath_;
    sinks::SpcConfig config_;
    sinks::SpcSink* sink_ = nullptr;
    sinks::SpcHistory history_;
    std::array<std::optional<sinks::Limits>, 8> judgement_{};
    std::optional<report::SavedLimits> saved_;
    std::string savedName_;
    std::string startProblem_;
};

} // namespace tavimo::ui
