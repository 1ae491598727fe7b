// Publishing live values to an MQTT broker (libmosquitto): one JSON message
// per fresh reading to PREFIX/ID<n>, the controller's state retained at
// PREFIX/ID<n>/state when it changes, and PREFIX/status
// "online" (retained) while connected, with "offline" as the last will and
// at a clean end; process-control violations, when a front end hands them
// over, as events to PREFIX/ID<n>/event. The tick's thread only puts
// messages into a bounded queue. One network thread of the publisher's own
// does all of the client's work: it finds the broker (a probe of its own
// first, then the client's connect), sends what is queued, runs the
// client's loop and reconnects after 1 s, then 2 s, then every 4 s; no other
// thread touches the client, and the client alone owns its socket. While
// the broker is not connected, messages are dropped and counted, as they
// are when the queue is full. The user is told when the broker is reached
// or lost, and when it was not reached in its first seconds.
#pragma once

#include "tick/live_sink.h"
#include "tick/live_tick.h"
#include "publish/mqtt_target.h"
#include "stats/spc_sink.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace tavimo::sinks {

inline constexpr std::size_t kMqttQueueLimit = 1000;

// The JSON message of one fresh reading, with the time it was read:
// {"time":"2026-12-12T08:15:30.125+09:00","tick":12,"id":0,"state":"fresh","age_ms":40,
//  "value":0.1234,"unit":"mm","judgement":"GO"}. Only fresh readings are
// published: a reading is never sent twice.
std::string mqttMessage(const LiveTick& tick, int id);

// The retained message of PREFIX/ID<n>/state, sent when the controller's
// state changes: {"time":...,"id":0,"state":"silent","last_read":...}; the
// state is "fresh" (it answers; held counts as fresh), "silent", "lost" or
// "off" (not on the active list).
std::string stateMessage(const LiveTick& tick, int id);

// The JSON message of one violation of a control chart's rules:
// {"rule":1,"chart":"location","index":41,"time":"2026-12-12T08:15:30.125+09:00","value":0.9123};
// "chart" is "location" or "dispersion", "index" the subgroup's from 0 and
// "value" the plotted statistic (the value, the subgroup's mean, or its
// moving range, range or standard deviation), in the shortest exact form.
std::string eventMessage(const spc::Violation& violation);

// How long the end may send what is queued and "offline"; how long stop()
// waits for the network thread at most.
inline constexpr auto kMqttDrainLimit = std::chrono::milliseconds(500);
inline constexpr auto kMqttStopLimit = std::chrono::milliseconds(800);

// Not connected for this long after the start or after losing the broker:
// the broker counts as unreachable and is reported.
inline constexpr auto kBrokerUnreachableAfter = std::chrono::seconds(5);

enum class BrokerState {
    Connecting, // since the start, for less than kBrokerUnreachableAfter
    Connected,
    Retrying,   // lost, or never reached within kBrokerUnreachableAfter
};

struct MqttCounts {
    std::uint64_t sent = 0;    // handed to the connection
    std::uint64_t dropped = 0; // lost: queue full, or no connection
    // Of those, the events.
    std::uint64_t eventsSent = 0, eventsDropped = 0;
    bool connected = false;
    BrokerState state = BrokerState::Connecting;
    bool everConnected = false;
};

class MqttPublisher : public LiveSink {
public:
    explicit MqttPublisher(MqttTarget target, std::size_t queueLimit = kMqttQueueLimit);
    ~MqttPublisher() override; // stop()
    MqttPublisher(const MqttPublisher&) = delete;
    MqttPublisher& operator=(const MqttPublisher&) = delete;

    // A publisher for `target`, started; nothing, with a message, when the
    // client cannot be made.
    static std::unique_ptr<MqttPublisher> started(const MqttTarget& target, std::string& error);

    const char* name() const override { return "MQTT"; }
    void tick(const LiveTick& tick) override { publishTick(tick); }
    void event(const SpcEvent& e) override { publishEvent(e); }
    // The broker reached, lost, or not reached in its first seconds.
    std::optional<std::string> takeNotice(std::chrono::steady_clock::time_point now) override;
    // stop(): "MQTT: N messages published, M dropped".
    SinkSummary finish() override;

    // Creates the client and begins connecting (an unreachable broker is
    // retried in the background). False with a message only when the client
    // cannot be made at all.
    bool start(std::string& error);
    // Sends what is queued, publishes "offline" and disconnects, for at most
    // kMqttDrainLimit; returns within kMqttStopLimit whatever the broker or
    // the name lookup does (a network thread still caught in the system's
    // lookup or connect then ends on its own, dropping what is left).
    void stop();

    // Waits at most `limit` for the first connection (before polling
    // starts, so that the first ticks are not dropped); true when connected.
    bool waitConnected(std::chrono::milliseconds limit);

    // Never waits for the network.
    void publishTick(const LiveTick& tick);
    // One violation as an event, queued behind the ticks' messages; dropped
    // and counted like them when the queue is full. Never waits.
    void publishEvent(const SpcEvent& event);

    MqttCounts counts() const;
    MqttCounts counts(std::chrono::steady_clock::time_point now) const;
    const MqttTarget& target() const { return target_; }

private:
    struct Core; // what the publisher shares with its network thread
    void enqueue(std::string topic, std::string payload, bool event, bool retain = false);
    // A retained message, kept to be sent again at every connection.
    void keepRetained(const std::string& topic, std::string payload);

    MqttTarget target_;
    std::shared_ptr<Core> core_;
    std::thread network_;
    std::array<const char*, 8> states_{}; // the state each controller's state topic holds
    bool saidConnected_ = false;   // the user was last told it is connected
    bool saidUnreachable_ = false; // the user was told it was not reached at first
};

} // namespace tavimo::sinks
