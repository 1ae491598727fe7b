/*
 * Starts the MQTT publisher and passes each tick to whichever of the recorder, publisher and
 * statistics exist.
 */
#include "sinks/live_sinks.h"

namespace tavimo::sinks {

bool LiveSinks::startPublishing(const MqttTarget& target, std::string& error)
{
    auto p = std::make_unique<MqttPublisher>(target);
    if (!p->start(error)) return false;
    // The new publisher is kept only after its start succeeded.
    publisher_ = std::move(p);
    return true;
}

bool LiveSinks::tick(const LiveTick& tick)
{
    bool recorded = true;
    if (recorder_) recorded = recorder_->record(tick);
    if (publisher_) publisher_->publishTick(tick);
    if (stats_) stats_->add(tick);
    return recorded;
}

} // namespace tavimo::sinks
