#include "ui/measure/spc_live.h"

#include "files/app_config.h"

namespace tavimo::ui {

SpcLive::SpcLive(sinks::LiveSinks& sinks, std::filesystem::path configPath)
    : sinks_(sinks), configPath_(std::move(configPath))
{
    config_ = sinks::readSpcConfig(files::readAppConfigDocument(configPath_));
    start();
}

void SpcLive::start()
{
    spc::SpcOptions o = config_.options();
    o.keepPoints = true; // the screen's charts
    sink_ = sinks_.add(std::make_unique<sinks::SpcSink>(o));
    for (int id = 0; id < 8; ++id) {
        sink_->setUserSpec(id, config_.spec[static_cast<std::size_t>(id)]);
        sink_->setJudgementLimits(id, judgement_[static_cast<std::size_t>(id)]);
    }
    history_.clear();
}

void SpcLive::tick(const sinks::LiveTick& tick) { history_.take(*sink_, tick); }

void SpcLive::reset()
{
    sink_->reset();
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
    return !config_.spec[static_cast<std::size_t>(id & 7)] && judgement_[static_cast<std::size_t>(id & 7)];
}

SpcLive::Applied SpcLive::apply(const sinks::SpcConfig& next)
{
    if (next == config_) return Applied::Unchanged;
    const auto error =
        files::updateAppConfig(configPath_, [&next](files::IniDocument& doc) { sinks::writeSpcConfig(doc, next); });
    if (error != files::FileError::None) return Applied::NotStored;
    const bool restart = next.subgroupSize != config_.subgroupSize || next.rules != config_.rules ||
                         next.baseline != config_.baseline;
    config_ = next;
    if (restart) {
        sinks_.finish(sink_);
        start();
        return Applied::Restarted;
    }
    for (int id = 0; id < 8; ++id) sink_->setUserSpec(id, config_.spec[static_cast<std::size_t>(id)]);
    return Applied::SpecChanged;
}

} // namespace tavimo::ui
