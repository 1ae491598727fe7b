// The live sinks of one front end, each switched on and off by itself: the
// recorder, the MQTT publisher and the statistics. Every tick read from the
// shared buffers goes to those that are on.
#pragma once

#include "sinks/controller_stats.h"
#include "sinks/live_tick.h"
#include "sinks/mqtt_publisher.h"
#include "sinks/recorder.h"

#include <memory>
#include <string>

namespace tavimo::sinks {

class LiveSinks {
public:
    LiveSinks() = default;
    ~LiveSinks() { stopPublishing(); }
    LiveSinks(const LiveSinks&) = delete;
    LiveSinks& operator=(const LiveSinks&) = delete;
    void startRecording(const RecorderOptions& options) { recorder_ = std::make_unique<Recorder>(options); }
    void stopRecording() { recorder_.reset(); }
    // False with a message when the client cannot be made.
    bool startPublishing(const MqttTarget& target, std::string& error);
    // Never waits for the network: the publisher ends on a thread of its own.
    void stopPublishing() { MqttPublisher::retire(std::move(publisher_)); }
    void startStats(std::size_t window = 0) { stats_ = std::make_unique<LiveStats>(window); }

    // False when the recorder lost the tick's line (see recorder()->error()).
    bool tick(const LiveTick& tick);

    Recorder* recorder() { return recorder_.get(); }
    MqttPublisher* publisher() { return publisher_.get(); }
    LiveStats* stats() { return stats_.get(); }

private:
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<MqttPublisher> publisher_;
    std::unique_ptr<LiveStats> stats_;
};

} // namespace tavimo::sinks
