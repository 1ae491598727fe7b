/*
 * Keeps the SPC sink of the live sinks in step with the SPC settings in the configuration file and
 * with an optional saved limits file. The constructor reads the settings and any remembered limits
 * file. start() then adds a fresh sink and gives it each controller's specification and its last
 * judgement limits. putSavedInForce() sets fixed limits per controller and clears the kept
 * history. Each change is first written through store(), so config_, saved_ and the sink change
 * only after the write succeeds. tick() feeds the history from the sink, and analysis() reads from
 * both.
 */
#include "ui/measure/spc_live.h"

#include "files/app_config.h"
#include "text/byte_escape.h"

namespace tavimo::ui {

SpcLive::SpcLive(sinks::LiveSinks& sinks, std::filesystem::path configPath)
    : sinks_(sinks), configPath_(std::move(configPath))
{
    config_ = sinks::readSpcConfig(files::readAppConfigDocument(configPath_));
    // A remembered file that does not read leaves saved_ empty and its reason in startProblem_,
    // while its path stays in config_.
    if (!config_.limitsFile.empty()) {
        // The file stays remembered: it may be back at the next start.
        saved_ = report::readLimitsFileFor(config_.limitsFile, config_.subgroupSize, startProblem_);
        if (saved_) savedName_ = text::readableText(config_.limitsFile);
    }
    start();
}

void SpcLive::start()
{
    spc::SpcOptions o = config_.options();
    o.keepPoints = true; // the screen's charts
    sink_ = sinks_.add(std::make_unique<sinks::SpcSink>(o));
    for (int id = 0; id < 8; ++id) {
        sink_->setUserSpec(id, config_.spec[static_cast<std::size_t>(id)]);
        // Re-applied from judgement_ so that a restarted sink keeps the limits last read.
        sink_->setJudgementLimits(id, judgement_[static_cast<std::size_t>(id)]);
    }
    putSavedInForce();
}

void SpcLive::putSavedInForce()
{
    for (int id = 0; id < 8; ++id) {
        const report::SavedControllerLimits* own = saved_ ? saved_->of(id) : nullptr;
        // Controllers missing from the file, or all of them when no file is in force, get no fixed
        // limits.
        sink_->setFixedLimits(id, own ? std::optional(own->fixed) : std::nullopt);
    }
    history_.clear();
}

bool SpcLive::store(const sinks::SpcConfig& next) const
{
    return files::updateAppConfig(configPath_, [&next](files::IniDocument& doc) { sinks::writeSpcConfig(doc, next); }) ==
           files::FileError::None;
}

void SpcLive::tick(const sinks::LiveTick& tick) { history_.take(*sink_, tick); }

void SpcLive::reset()
{
    sink_->reset();
    // Events still pending from before the reset are taken and dropped.
    sink_->takeEvents();
    history_.clear();
}

void SpcLive::setJudgementLimits(const sinks::LiveStats& stats)
{
    for (int id = 0; id < 8; ++id) {
        judgement_[static_cast<std::size_t>(id)] = stats.limits(id);
        sink_->setJudgementLimits(id, stats.limits(id));
    }
}

bool SpcLive::specFromJudgement(int id) const
{
    // id & 7 keeps the index inside the eight slots, so id 9 reads slot 1. The result is true only
    // with no user spec set and judgement limits present.
    return !config_.spec[static_cast<std::size_t>(id & 7)] && judgement_[static_cast<std::size_t>(id & 7)];
}

SpcLive::Applied SpcLive::apply(const sinks::SpcConfig& next)
{
    if (next == config_) return Applied::Unchanged;
    // The saved limits hold one subgroup size, read from the first controller's fixed limits, and
    // a different size is refused before anything is stored.
    if (saved_ && next.subgroupSize != saved_->controllers.front().fixed.limits.n) return Applied::LimitsInForce;
    if (!store(next)) return Applied::NotStored;
    // Only these three settings need a new sink; any other change only sends the user spec limits
    // again below.
    const bool restart = next.subgroupSize != config_.subgroupSize || next.rules != config_.rules ||
                         next.baseline != config_.baseline;
    config_ = next;
    if (restart) {
        // The old sink is finished before start() adds its replacement, which also puts the saved
        // limits back and clears the history.
        sinks_.finish(sink_);
        start();
        return Applied::Restarted;
    }
    for (int id = 0; id < 8; ++id) sink_->setUserSpec(id, config_.spec[static_cast<std::size_t>(id)]);
    return Applied::SpecChanged;
}

SpcLive::LimitsUse SpcLive::useLimits(const std::filesystem::path& file, std::string& error)
{
    // The same reading and check as the command line's --limits, for the screen's subgroup size.
    auto saved = report::readLimitsFileFor(file, config_.subgroupSize, error);
    if (!saved) return LimitsUse::Refused;
    sinks::SpcConfig next = config_;
    next.limitsFile = file.string();
    // Written first, so a failed write leaves config_, saved_ and the sink unchanged.
    if (!store(next)) return LimitsUse::NotStored;
    config_ = next;
    saved_ = std::move(saved);
    savedName_ = text::readableText(file.string());
    // A file now in force makes any problem with the remembered file at start irrelevant.
    startProblem_.clear();
    putSavedInForce();
    return LimitsUse::Used;
}

bool SpcLive::stopUsingLimits()
{
    sinks::SpcConfig next = config_;
    next.limitsFile.clear();
    if (!store(next)) return false;
    config_ = next;
    saved_.reset();
    savedName_.clear();
    startProblem_.clear();
    putSavedInForce();
    return true;
}

spc::SpcAnalysis SpcLive::analysis(const std::vector<int>& ids) const
{
    spc::SpcAnalysis a = history_.analysis(*sink_, ids);
    // The analysis names the limits file in force along with its first and last values.
    if (saved_) a.limitsFrom = spc::LimitsSource{savedName_, saved_->first, saved_->last};
    return a;
}

} // namespace tavimo::ui
