/*
 * Publishes live ticks and SPC violations as JSON messages to an MQTT broker through libmosquitto.
 * Callers enqueue into a bounded queue guarded by mutex_. A sender thread hands each message to
 * the client, and a connector thread runs the asynchronous connect and starts the library's
 * network loop. The library's callbacks keep connected_, inFlight_ and lastPublishedMid_ up to
 * date. start() must succeed before anything is sent; stop() ends both threads, publishes a
 * retained offline status and destroys the client.
 */
#include "sinks/mqtt_publisher.h"

#include "link/host_port.h"
#include "sinks/reading_json.h"
#include "sinks/record_format.h"

#include <mosquitto.h>

#include <chrono>
#include <unistd.h>

namespace tavimo::sinks {

namespace {

constexpr int kKeepAliveSeconds = 10;
constexpr auto kDrainLimit = std::chrono::seconds(2);
// Caps the messages given to the client whose publish callback has not come yet. sendNow refuses
// more, and the sender counts those as dropped.
constexpr std::uint64_t kInFlightLimit = 1000; // handed to the client but not yet on the socket

const char* kOnline = "online";
const char* kOffline = "offline";

void initLibrary()
{
    // A function-local static makes the library initialisation run once, even when publishers
    // start from several threads.
    static const int once = mosquitto_lib_init();
    (void)once;
}

} // namespace

std::string mqttMessage(const LiveTick& tick, int id)
{
    JsonObject o;
    o.add("time", isoLocalTime(tick.time));
    addReading(o, tick, id);
    return o.text();
}

std::string eventMessage(const spc::Violation& v)
{
    JsonObject o;
    o.add("rule", v.rule)
        .add("chart", v.chart == spc::ChartSide::Location ? "location" : "dispersion")
        .add("index", static_cast<std::uint64_t>(v.index))
        .add("time", isoLocalTime(v.time))
        .add("value", v.value);
    return o.text();
}

MqttPublisher::MqttPublisher(MqttTarget target, std::size_t queueLimit)
    : target_(std::move(target)), queueLimit_(queueLimit)
{
}

MqttPublisher::~MqttPublisher()
{
    stop();
}

bool MqttPublisher::start(std::string& error)
{
    initLibrary();
    char host[64] = {};
    ::gethostname(host, sizeof host - 1);
    // The client ID is built from the host name and process ID, for example tavimo-bench-4242. The
    // host buffer is zeroed and passed one byte short, so the name always ends in a zero.
    const std::string id = "tavimo-" + std::string(host) + "-" + std::to_string(::getpid());
    // Passing this as user data lets the static callbacks cast back to the publisher; true asks
    // for a clean session.
    client_ = mosquitto_new(id.c_str(), true, this);
    if (!client_) {
        error = "cannot create an MQTT client";
        return false;
    }
    const std::string status = target_.prefix + "/status";
    // The will makes the broker post a retained offline status at QoS 1 if the connection dies
    // without a stop(). onConnect overwrites it with online.
    mosquitto_will_set(client_, status.c_str(), static_cast<int>(std::char_traits<char>::length(kOffline)), kOffline,
                       1, true);
    mosquitto_connect_callback_set(client_, &MqttPublisher::onConnect);
    mosquitto_disconnect_callback_set(client_, &MqttPublisher::onDisconnect);
    mosquitto_publish_callback_set(client_, &MqttPublisher::onPublish);
    mosquitto_reconnect_delay_set(client_, 1, 5, true);
    // Stored as a tick count so that it fits an atomic; counts() turns it back into a time point.
    unconnectedSince_ = std::chrono::steady_clock::now().time_since_epoch().count();
    sender_ = std::thread([this] { sendLoop(); });
    connector_ = std::thread([this] { connectLoop(); });
    return true;
}

void MqttPublisher::connectLoop()
{
    // The name lookup happens here. A broker that is not there yet is tried
    // again by the client's loop.
    (void)mosquitto_connect_async(client_, target_.host.c_str(), target_.port, kKeepAliveSeconds);
    // stopping_ is read under the same mutex that stop() sets it under, so a stop that came during
    // the lookup keeps the loop from being started.
    std::lock_guard lock(mutex_);
    if (stopping_) return; // stopped during the lookup: no loop to start
    loopStarted_ = mosquitto_loop_start(client_) == MOSQ_ERR_SUCCESS;
}

void MqttPublisher::stop()
{
    // There is nothing to do before start() has made a client, or after an earlier stop().
    if (!client_) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // The sender is joined first. Once stopping_ is set, it keeps sending for up to kDrainLimit
    // before counting the rest as dropped.
    if (sender_.joinable()) sender_.join();
    if (connector_.joinable()) connector_.join();
    if (connected_) {
        int mid = 0;
        const std::string status = target_.prefix + "/status";
        // The offline status goes at QoS 1, so onPublish reports its message ID once the broker
        // has it. The wait ends then, on a disconnect, or after kDrainLimit.
        if (sendNow(status, kOffline, 1, true, &mid)) {
            std::unique_lock lock(mutex_);
            published_.wait_for(lock, kDrainLimit, [&] { return lastPublishedMid_ == mid || !connected_; });
        }
    }
    const bool wasConnected = connected_;
    mosquitto_disconnect(client_); // also ends the loop's reconnect attempts
    // Without a connection, the loop is stopped by force rather than waiting for it to end on its
    // own.
    if (loopStarted_) mosquitto_loop_stop(client_, !wasConnected);
    mosquitto_destroy(client_);
    client_ = nullptr;
    loopStarted_ = false;
    connected_ = false;
}

std::unique_ptr<MqttPublisher> MqttPublisher::started(const MqttTarget& target, std::string& error)
{
    auto p = std::make_unique<MqttPublisher>(target);
    if (!p->start(error)) return nullptr;
    return p;
}

SinkSummary MqttPublisher::finish()
{
    stop();
    const auto c = counts();
    // Gives text such as "MQTT: 120 messages published, 3 dropped". The events part is added only
    // when any event was counted.
    std::string text =
        "MQTT: " + std::to_string(c.sent) + " messages published, " + std::to_string(c.dropped) + " dropped";
    if (c.eventsSent + c.eventsDropped > 0)
        text += "; among them " + std::to_string(c.eventsSent) + " events published, " +
                std::to_string(c.eventsDropped) + " dropped";
    return {text, false};
}

std::optional<std::string> MqttPublisher::takeNotice(std::chrono::steady_clock::time_point now)
{
    const auto c = counts(now);
    const std::string broker = link::hostPortText(target_.host, target_.port);
    // Each change of the connection gives one notice, compared against the state last reported.
    if (c.connected != saidConnected_) {
        saidConnected_ = c.connected;
        return c.connected ? "connected to " + broker
                           : "lost the broker " + broker + "; messages are dropped until it is back";
    }
    // The unreachable notice comes at most once, and only while the broker has never been reached.
    if (!c.everConnected && c.state == BrokerState::Retrying && !saidUnreachable_) {
        saidUnreachable_ = true;
        return "cannot reach the broker " + broker + " within " + std::to_string(kBrokerUnreachableAfter.count()) +
               " s; still trying, messages are dropped until it is there";
    }
    return std::nullopt;
}

bool MqttPublisher::waitConnected(std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    // onConnect takes mutex_ before notifying, so a flag set before the wait is seen here, or the
    // wait is woken.
    return published_.wait_for(lock, limit, [this] { return connected_.load(); });
}

void MqttPublisher::publishTick(const LiveTick& tick)
{
    // One message goes out per connected controller, on topic PREFIX/ID<n>, for example plant/ID3.
    for (int id : tick.ids) enqueue({target_.prefix + "/ID" + std::to_string(id), mqttMessage(tick, id)});
}

void MqttPublisher::publishEvent(const SpcEvent& e)
{
    enqueue({target_.prefix + "/ID" + std::to_string(e.id) + "/event", eventMessage(e.violation), true});
}

void MqttPublisher::enqueue(Message m)
{
    {
        std::lock_guard lock(mutex_);
        // A full queue drops the new message, not an old one. Each drop is counted, and events are
        // also counted separately.
        if (!client_ || stopping_ || queue_.size() >= queueLimit_) {
            ++dropped_;
            if (m.event) ++eventsDropped_;
            return;
        }
        queue_.push_back(std::move(m));
    }
    wake_.notify_one();
}

bool MqttPublisher::sendNow(const std::string& topic, const std::string& payload, int qos, bool retain, int* mid)
{
    // Refused while unconnected or at the in-flight cap. The caller counts that as a drop, so
    // nothing is held back for a later connection.
    if (!connected_ || inFlight_ >= kInFlightLimit) return false;
    // Counted before publishing, so a publish callback that arrives at once still finds a count to
    // decrease.
    ++inFlight_;
    const int rc = mosquitto_publish(client_, mid, topic.c_str(), static_cast<int>(payload.size()), payload.data(),
                                     qos, retain);
    if (rc != MOSQ_ERR_SUCCESS) {
        --inFlight_;
        return false;
    }
    return true;
}

void MqttPublisher::sendLoop()
{
    const auto noDeadline = std::chrono::steady_clock::time_point::max();
    auto drainUntil = noDeadline;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // The drain deadline is set only once, on the first pass after stopping_. Until it passes,
        // queued messages still go out.
        if (stopping_ && drainUntil == noDeadline) drainUntil = std::chrono::steady_clock::now() + kDrainLimit;
        if (queue_.empty() || std::chrono::steady_clock::now() > drainUntil) break;
        Message m = std::move(queue_.front());
        queue_.pop_front();
        // The lock is dropped around the library call so that producers can enqueue meanwhile;
        // data messages go at QoS 0, not retained.
        lock.unlock();
        const bool sent = sendNow(m.topic, m.payload, 0, false, nullptr);
        ++(sent ? sent_ : dropped_);
        if (m.event) ++(sent ? eventsSent_ : eventsDropped_);
        lock.lock();
    }
    dropped_ += queue_.size();
    for (const Message& m : queue_)
        if (m.event) ++eventsDropped_;
    queue_.clear();
}

void MqttPublisher::onConnect(mosquitto*, void* self, int rc)
{
    auto* p = static_cast<MqttPublisher*>(self);
    // A nonzero code means the broker refused the connection, so nothing changes.
    if (rc != 0) return;
    p->connected_ = true;
    p->everConnected_ = true;
    const std::string status = p->target_.prefix + "/status";
    // A retained online status replaces the will's offline one.
    p->sendNow(status, kOnline, 1, true, nullptr);
    {
        std::lock_guard lock(p->mutex_); // a waiter sees the flag or is woken
    }
    p->published_.notify_all();
}

void MqttPublisher::onDisconnect(mosquitto*, void* self, int)
{
    auto* p = static_cast<MqttPublisher*>(self);
    // unconnectedSince_ restarts only on the change from connected, so repeated failed reconnects
    // keep the first time.
    if (p->connected_) p->unconnectedSince_ = std::chrono::steady_clock::now().time_since_epoch().count();
    p->connected_ = false;
    // The in-flight count starts again from zero, so the cap is not held by messages of the lost
    // connection.
    p->inFlight_ = 0;
    p->published_.notify_all();
}

void MqttPublisher::onPublish(mosquitto*, void* self, int mid)
{
    auto* p = static_cast<MqttPublisher*>(self);
    if (p->inFlight_ > 0) --p->inFlight_;
    {
        std::lock_guard lock(p->mutex_);
        p->lastPublishedMid_ = mid;
    }
    p->published_.notify_all();
}

MqttCounts MqttPublisher::counts() const
{
    return counts(std::chrono::steady_clock::now());
}

MqttCounts MqttPublisher::counts(std::chrono::steady_clock::time_point now) const
{
    MqttCounts c;
    c.sent = sent_.load();
    c.dropped = dropped_.load();
    c.eventsSent = eventsSent_.load();
    c.eventsDropped = eventsDropped_.load();
    c.connected = connected_.load();
    c.everConnected = everConnected_.load();
    const std::chrono::steady_clock::time_point since{std::chrono::steady_clock::duration(unconnectedSince_.load())};
    // The state is Retrying once a connection has been made before, or once
    // kBrokerUnreachableAfter has passed since unconnectedSince_. It is Connecting only in the
    // first stretch after start().
    if (c.connected) c.state = BrokerState::Connected;
    else if (c.everConnected || now - since >= kBrokerUnreachableAfter) c.state = BrokerState::Retrying;
    else c.state = BrokerState::Connecting;
    return c;
}

} // namespace tavimo::sinks
