#include "publish/mqtt_publisher.h"

#include "link/host_port.h"
#include "publish/broker_probe.h"
#include "tick/reading_json.h"
#include "recording/record_format.h"

#include <mosquitto.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace tavimo::sinks {

namespace {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

constexpr int kKeepAliveSeconds = 10;
constexpr std::uint64_t kInFlightLimit = 1000; // handed to the client but not yet on the socket
// Between attempts: 1 s, 2 s, then 4 s, so that a broker that starts (or
// comes back) is connected within kBrokerUnreachableAfter.
constexpr auto kRetryFirst = std::chrono::seconds(1);
constexpr auto kRetryLongest = std::chrono::seconds(4);
static_assert(kRetryLongest < kBrokerUnreachableAfter);
constexpr auto kProbeLimit = std::chrono::seconds(3);  // a connect of the probe
constexpr auto kAnswerLimit = std::chrono::seconds(5); // connected, no answer to our CONNECT
constexpr int kPumpMs = 250;                           // the client's loop between two looks at the stop

const char* kOnline = "online";
const char* kOffline = "offline";

void initLibrary()
{
    static const int once = mosquitto_lib_init();
    (void)once;
}

} // namespace

std::string mqttMessage(const LiveTick& tick, int id)
{
    JsonObject o;
    const LiveReading& r = tick.at(id);
    // A reading goes out with the time it was read, not the tick's.
    const auto read = std::chrono::system_clock::time_point(std::chrono::milliseconds(r.readUnixMs));
    o.add("time", isoLocalTime(r.readUnixMs > 0 ? std::chrono::time_point_cast<std::chrono::system_clock::duration>(read)
                                                : tick.time))
        .add("tick", tick.number);
    addReading(o, tick, id, ReadingView::Stream);
    return o.text();
}

const char* mqttState(ReadingState s)
{
    // A controller that answers is fresh in one tick and held in the next
    // as its reads fall between ticks: that is no change of its state.
    return readingStateText(s == ReadingState::Held ? ReadingState::Fresh : s);
}

std::string stateMessage(const LiveTick& tick, int id)
{
    JsonObject o;
    const LiveReading& r = tick.at(id);
    o.add("time", isoLocalTime(tick.time)).add("id", id).add("state", mqttState(r.state));
    if (r.readUnixMs > 0) {
        const auto read = std::chrono::system_clock::time_point(std::chrono::milliseconds(r.readUnixMs));
        o.add("last_read", isoLocalTime(std::chrono::time_point_cast<std::chrono::system_clock::duration>(read)));
    } else {
        o.addNull("last_read");
    }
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

// What the publisher and its network thread share. The network thread alone
// uses the client once it runs; the last of the two to let go of this frees
// it (the publisher stops waiting for a thread caught in a name lookup).
struct MqttPublisher::Core {
    struct Message {
        std::string topic, payload;
        bool event = false;
        bool retain = false;
    };

    Core(MqttTarget t, std::size_t limit) : target(std::move(t)), queueLimit(limit) {}
    ~Core()
    {
        if (client) mosquitto_destroy(client);
        if (wakeFd >= 0) ::close(wakeFd);
    }
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    const MqttTarget target;
    const std::size_t queueLimit;
    mosquitto* client = nullptr;
    int wakeFd = -1; // an eventfd: a message queued, or the stop asked

    std::mutex mutex;
    std::condition_variable changed; // connected or lost, the stop asked, the thread ended
    std::deque<Message> queue;
    // The newest retained message per topic (the controllers' states), sent
    // again at every connection so that a broker restarted without them
    // has them.
    std::map<std::string, std::string> retained;
    bool started = false, stopping = false, ended = false;

    // The network thread's alone (the client's callbacks run on it).
    std::uint64_t inFlight = 0;
    int acknowledged = 0; // the newest message ID the client reported done

    std::atomic<std::uint64_t> sent{0}, dropped{0}, eventsSent{0}, eventsDropped{0};
    std::atomic<bool> connected{false}, everConnected{false};
    std::atomic<Clock::rep> unconnectedSince{0}; // start or loss

    bool stopAsked()
    {
        std::lock_guard lock(mutex);
        return stopping;
    }
    void wake() const
    {
        const std::uint64_t one = 1;
        (void)!::write(wakeFd, &one, sizeof one);
    }
    void count(const Message& m, bool wasSent)
    {
        ++(wasSent ? sent : dropped);
        if (m.event) ++(wasSent ? eventsSent : eventsDropped);
    }
    void dropQueuedLocked()
    {
        for (const Message& m : queue) count(m, false);
        queue.clear();
    }
    void dropQueued()
    {
        std::lock_guard lock(mutex);
        dropQueuedLocked();
    }
    void markLost()
    {
        if (connected.exchange(false)) unconnectedSince = Clock::now().time_since_epoch().count();
        inFlight = 0;
        {
            std::lock_guard lock(mutex); // a waiter sees the flag or is woken
        }
        changed.notify_all();
    }

    void run();
    bool session();
    void closeSession();
    bool pump(int timeoutMs);
    void sendQueued();
    bool publish(const std::string& topic, const char* payload, std::size_t size, int qos, bool retain, int* mid);
    bool publish(const Message& m)
    {
        return publish(m.topic, m.payload.data(), m.payload.size(), 0, m.retain, nullptr);
    }
    std::string statusTopic() const { return target.prefix + "/status"; }
};

// Attempts until the stop: the probe, the client's connect to the address
// that accepted, the session; then the pause before the next attempt.
void MqttPublisher::Core::run()
{
    auto retry = Clock::duration(kRetryFirst);
    while (!stopAsked()) {
        const auto address = acceptingAddress(target.host, target.port, kProbeLimit, [this] { return stopAsked(); });
        bool answered = false;
        if (address && !stopAsked() &&
            mosquitto_connect(client, address->c_str(), target.port, kKeepAliveSeconds) == MOSQ_ERR_SUCCESS)
            answered = session();
        markLost();
        dropQueued();
        if (answered) retry = kRetryFirst;
        std::unique_lock lock(mutex);
        if (changed.wait_for(lock, retry, [this] { return stopping; })) break;
        if (!answered) retry = std::min<Clock::duration>(retry * 2, kRetryLongest);
    }
    dropQueued();
    mosquitto_destroy(client); // closes its socket
    client = nullptr;
    {
        std::lock_guard lock(mutex);
        ended = true;
    }
    changed.notify_all();
}

// One connection, from the client's connect until it is lost, not answered
// in time, or ended by the stop: whether the broker answered (connected).
bool MqttPublisher::Core::session()
{
    const auto answerBy = Clock::now() + kAnswerLimit;
    bool answered = false;
    for (;;) {
        if (stopAsked()) {
            closeSession();
            return answered;
        }
        if (connected) {
            answered = true;
            sendQueued();
        } else if (answered || Clock::now() > answerBy) {
            return answered;
        }
        if (!pump(kPumpMs)) return answered;
    }
}

// The end: what is queued and "offline" while the broker takes them, then
// the disconnect, all within kMqttDrainLimit.
void MqttPublisher::Core::closeSession()
{
    const auto until = Clock::now() + kMqttDrainLimit;
    const auto slice = [&] {
        return static_cast<int>(std::clamp<Millis::rep>(
            std::chrono::duration_cast<Millis>(until - Clock::now()).count(), 0, 50));
    };
    const auto queued = [this] {
        std::lock_guard lock(mutex);
        return !queue.empty();
    };
    while (connected && queued() && slice() > 0) {
        sendQueued();
        if (!pump(slice())) break;
    }
    int mid = 0;
    if (connected && publish(statusTopic(), kOffline, std::char_traits<char>::length(kOffline), 1, true, &mid))
        while (connected && acknowledged != mid && slice() > 0)
            if (!pump(slice())) break;
    if (mosquitto_socket(client) >= 0) {
        // A clean end: the broker keeps "offline" and does not send the will.
        mosquitto_disconnect(client);
        while (mosquitto_want_write(client) && slice() > 0)
            if (!pump(slice())) break;
    }
}

// The client's loop, once: waits up to `timeoutMs` for its socket or a
// wake-up, then reads, writes and keeps the connection alive. False when the
// connection is gone.
bool MqttPublisher::Core::pump(int timeoutMs)
{
    const int sock = mosquitto_socket(client);
    if (sock < 0) return false;
    pollfd p[2] = {{sock, static_cast<short>(POLLIN | (mosquitto_want_write(client) ? POLLOUT : 0)), 0},
                   {wakeFd, POLLIN, 0}};
    if (::poll(p, 2, timeoutMs) < 0 && errno != EINTR) return false;
    if (p[1].revents & POLLIN) {
        std::uint64_t n = 0;
        (void)!::read(wakeFd, &n, sizeof n);
    }
    if ((p[0].revents & (POLLIN | POLLHUP | POLLERR)) && mosquitto_loop_read(client, 1) != MOSQ_ERR_SUCCESS)
        return false;
    if ((p[0].revents & POLLOUT) && mosquitto_socket(client) >= 0 &&
        mosquitto_loop_write(client, 1) != MOSQ_ERR_SUCCESS)
        return false;
    return mosquitto_loop_misc(client) == MOSQ_ERR_SUCCESS;
}

// Hands the queued messages to the client while it takes them.
void MqttPublisher::Core::sendQueued()
{
    for (;;) {
        Message m;
        {
            std::lock_guard lock(mutex);
            if (queue.empty() || inFlight >= kInFlightLimit) return;
            m = std::move(queue.front());
            queue.pop_front();
        }
        count(m, publish(m));
    }
}

bool MqttPublisher::Core::publish(const std::string& topic, const char* payload, std::size_t size, int qos,
                                  bool retain, int* mid)
{
    if (!connected || inFlight >= kInFlightLimit) return false;
    ++inFlight;
    if (mosquitto_publish(client, mid, topic.c_str(), static_cast<int>(size), payload, qos, retain) == MOSQ_ERR_SUCCESS)
        return true;
    --inFlight;
    return false;
}

MqttPublisher::MqttPublisher(MqttTarget target, std::size_t queueLimit)
    : target_(target), core_(std::make_shared<Core>(std::move(target), queueLimit))
{
}

MqttPublisher::~MqttPublisher()
{
    stop();
}

bool MqttPublisher::start(std::string& error)
{
    initLibrary();
    Core& c = *core_;
    char host[64] = {};
    ::gethostname(host, sizeof host - 1);
    const std::string id = "tavimo-" + std::string(host) + "-" + std::to_string(::getpid());
    c.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    c.client = c.wakeFd >= 0 ? mosquitto_new(id.c_str(), true, &c) : nullptr;
    if (!c.client) {
        error = "cannot create an MQTT client";
        return false;
    }
    const std::string status = c.statusTopic();
    mosquitto_will_set(c.client, status.c_str(), static_cast<int>(std::char_traits<char>::length(kOffline)), kOffline,
                       1, true);
    mosquitto_connect_callback_set(c.client, [](mosquitto*, void* self, int rc) {
        auto& core = *static_cast<Core*>(self);
        if (rc != 0) return;
        core.connected = true;
        core.everConnected = true;
        core.publish(core.statusTopic(), kOnline, std::char_traits<char>::length(kOnline), 1, true, nullptr);
        {
            std::lock_guard lock(core.mutex); // a waiter sees the flag or is woken
            for (const auto& [topic, payload] : core.retained) core.queue.push_front({topic, payload, false, true});
        }
        core.changed.notify_all();
    });
    mosquitto_disconnect_callback_set(c.client, [](mosquitto*, void* self, int) { static_cast<Core*>(self)->markLost(); });
    mosquitto_publish_callback_set(c.client, [](mosquitto*, void* self, int mid) {
        auto& core = *static_cast<Core*>(self);
        if (core.inFlight > 0) --core.inFlight;
        core.acknowledged = mid;
    });
    c.unconnectedSince = Clock::now().time_since_epoch().count();
    {
        std::lock_guard lock(c.mutex);
        c.started = true;
    }
    network_ = std::thread([core = core_] { core->run(); });
    return true;
}

void MqttPublisher::stop()
{
    Core& c = *core_;
    {
        std::lock_guard lock(c.mutex);
        c.stopping = true;
    }
    c.changed.notify_all();
    if (!network_.joinable()) return;
    c.wake();
    std::unique_lock lock(c.mutex);
    if (c.changed.wait_for(lock, kMqttStopLimit, [&c] { return c.ended; })) {
        lock.unlock();
        network_.join();
        return;
    }
    // Still in the system's name lookup or connect: it ends by itself and
    // frees what is shared; what waits for it is lost.
    c.dropQueuedLocked();
    lock.unlock();
    network_.detach();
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
    if (c.connected != saidConnected_) {
        saidConnected_ = c.connected;
        return c.connected ? "connected to " + broker
                           : "lost the broker " + broker + "; messages are dropped until it is back";
    }
    if (!c.everConnected && c.state == BrokerState::Retrying && !saidUnreachable_) {
        saidUnreachable_ = true;
        return "cannot reach the broker " + broker + " within " + std::to_string(kBrokerUnreachableAfter.count()) +
               " s; still trying, messages are dropped until it is there";
    }
    return std::nullopt;
}

bool MqttPublisher::waitConnected(std::chrono::milliseconds limit)
{
    Core& c = *core_;
    std::unique_lock lock(c.mutex);
    return c.changed.wait_for(lock, limit, [&c] { return c.connected.load() || c.stopping; }) && c.connected;
}

void MqttPublisher::publishTick(const LiveTick& tick)
{
    for (int id : tick.ids) {
        const std::string topic = target_.prefix + "/ID" + std::to_string(id);
        const char* state = mqttState(tick.at(id).state);
        auto& said = states_[static_cast<std::size_t>(id)];
        if (said != state) {
            said = state;
            keepRetained(topic + "/state", stateMessage(tick, id));
        }
        if (tick.at(id).fresh()) enqueue(topic, mqttMessage(tick, id), false);
    }
}

void MqttPublisher::publishEvent(const SpcEvent& e)
{
    enqueue(target_.prefix + "/ID" + std::to_string(e.id) + "/event", eventMessage(e.violation), true);
}

void MqttPublisher::keepRetained(const std::string& topic, std::string payload)
{
    Core& c = *core_;
    {
        std::lock_guard lock(c.mutex);
        c.retained[topic] = payload;
    }
    enqueue(topic, std::move(payload), false, true);
}

// Dropped at once while the broker is not connected, as when the queue is full.
void MqttPublisher::enqueue(std::string topic, std::string payload, bool event, bool retain)
{
    Core& c = *core_;
    Core::Message m{std::move(topic), std::move(payload), event, retain};
    bool first = false;
    {
        std::lock_guard lock(c.mutex);
        if (!c.started || c.stopping || !c.connected || c.queue.size() >= c.queueLimit) {
            c.count(m, false);
            return;
        }
        first = c.queue.empty();
        c.queue.push_back(std::move(m));
    }
    if (first) c.wake();
}

MqttCounts MqttPublisher::counts() const
{
    return counts(std::chrono::steady_clock::now());
}

MqttCounts MqttPublisher::counts(std::chrono::steady_clock::time_point now) const
{
    const Core& core = *core_;
    MqttCounts c;
    c.sent = core.sent.load();
    c.dropped = core.dropped.load();
    c.eventsSent = core.eventsSent.load();
    c.eventsDropped = core.eventsDropped.load();
    c.connected = core.connected.load();
    c.everConnected = core.everConnected.load();
    const Clock::time_point since{Clock::duration(core.unconnectedSince.load())};
    if (c.connected) c.state = BrokerState::Connected;
    else if (c.everConnected || now - since >= kBrokerUnreachableAfter) c.state = BrokerState::Retrying;
    else c.state = BrokerState::Connecting;
    return c;
}

} // namespace tavimo::sinks
