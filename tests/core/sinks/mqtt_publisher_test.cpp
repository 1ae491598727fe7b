// The publisher against a broker that is not there, comes later, goes and
// comes back (a real Mosquitto on loopback): it never touches a descriptor
// it does not own, finds the broker within its retry interval each time,
// and delivers fresh messages once it has.
#include "../files/temp_folder.h"
#include "../../e2e/mqtt_broker.h"

#include "publish/mqtt_publisher.h"

#include <gtest/gtest.h>

#include <mosquitto.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace tavimo;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using files::testing::TempFolder;
using testkit::freeLoopbackPort;
using testkit::MqttBroker;

// A broker that starts or comes back is connected within this.
constexpr auto kFoundWithin = 5s;

// Both ends of a pseudo-terminal, as a serial line is opened, and what they
// are: a descriptor closed or reused by someone else no longer matches.
struct PtyPair {
    PtyPair()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
        slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        ::fstat(master, &masterWas);
        ::fstat(slave, &slaveWas);
    }
    ~PtyPair()
    {
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    static bool same(int fd, const struct stat& was)
    {
        struct stat now {};
        return fd >= 0 && ::fstat(fd, &now) == 0 && now.st_dev == was.st_dev && now.st_ino == was.st_ino &&
               now.st_rdev == was.st_rdev && S_ISCHR(now.st_mode);
    }
    bool intact() const { return same(master, masterWas) && same(slave, slaveWas); }

    // A line written at the master is read whole at the slave: nobody else
    // reads from either end.
    bool carries() const
    {
        if (::write(master, "x\n", 2) != 2) return false;
        std::string got;
        for (int i = 0; i < 200 && got.size() < 2; ++i) {
            char c = 0;
            if (::read(slave, &c, 1) == 1) got += c;
            else std::this_thread::sleep_for(5ms);
        }
        return got == "x\n";
    }

    int master = -1, slave = -1;
    struct stat masterWas {}, slaveWas {};
};

// A subscriber of our own to PREFIX/#: the payloads it got per topic.
class Subscriber {
public:
    Subscriber(int port, const std::string& topic)
    {
        client_ = mosquitto_new(nullptr, true, this);
        mosquitto_message_callback_set(client_, [](mosquitto*, void* self, const mosquitto_message* m) {
            auto* s = static_cast<Subscriber*>(self);
            std::lock_guard lock(s->mutex_);
            s->got_.emplace_back(m->topic, std::string(static_cast<const char*>(m->payload), m->payloadlen));
            s->changed_.notify_all();
        });
        ok_ = mosquitto_connect(client_, "127.0.0.1", port, 10) == MOSQ_ERR_SUCCESS &&
              mosquitto_subscribe(client_, nullptr, topic.c_str(), 0) == MOSQ_ERR_SUCCESS &&
              mosquitto_loop_start(client_) == MOSQ_ERR_SUCCESS;
    }
    ~Subscriber()
    {
        mosquitto_disconnect(client_);
        mosquitto_loop_stop(client_, ok_ ? false : true);
        mosquitto_destroy(client_);
    }
    bool ok() const { return ok_; }

    // Waits (generously) for a message with this topic and payload.
    bool waitFor(const std::string& topic, const std::string& payload)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 20s, [&] {
            for (const auto& [t, p] : got_)
                if (t == topic && p == payload) return true;
            return false;
        });
    }

private:
    mosquitto* client_ = nullptr;
    bool ok_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<std::string, std::string>> got_;
};

bool waitUntil(const std::function<bool()>& done, std::chrono::seconds limit = 30s)
{
    const auto until = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

sinks::LiveTick tickOf(double value)
{
    sinks::LiveTick t;
    t.time = std::chrono::system_clock::now();
    t.ids = {0};
    t.readings[0] = tavimo::sinks::freshReading(value, sinks::Judgement::Go, false);
    return t;
}

// Ticks with new values until the subscriber got one of them: true then.
bool deliversFreshMessages(sinks::MqttPublisher& p, Subscriber& sub, double from)
{
    for (int i = 0; i < 100; ++i) {
        const auto tick = tickOf(from + i);
        p.publishTick(tick);
        if (sub.waitFor("plant/ID0", sinks::mqttMessage(tick, 0))) return true;
    }
    return false;
}

TEST(MqttPublisher, AnAbsentBrokerNeverTouchesADescriptorOpenedAfterTheStart)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::string error;
        auto p = sinks::MqttPublisher::started(sinks::MqttTarget{"127.0.0.1", freeLoopbackPort(), "plant"}, error);
        ASSERT_TRUE(p) << error;
        // Opened while the client makes its first attempts, as a serial line
        // opened after publishing began: on the numbers its sockets had.
        std::vector<std::unique_ptr<PtyPair>> ptys;
        for (int i = 0; i < 20; ++i) {
            ptys.push_back(std::make_unique<PtyPair>());
            ASSERT_TRUE(ptys.back()->intact());
            std::this_thread::sleep_for(20ms);
        }
        // Lines go through every pair while the client makes its attempts,
        // until the broker counts as not reached, and after the stop.
        const auto allCarry = [&] {
            for (const auto& pty : ptys)
                if (!pty->intact() || !pty->carries()) return false;
            return true;
        };
        bool carry = true;
        ASSERT_TRUE(waitUntil([&] {
            carry = carry && allCarry();
            return !carry || p->counts().state == sinks::BrokerState::Retrying;
        }));
        EXPECT_TRUE(carry);
        EXPECT_FALSE(p->counts().everConnected);
        p->finish();
        EXPECT_TRUE(allCarry());
    }
}

TEST(MqttPublisher, ABrokerStartedLaterIsFoundAndFoundAgainAfterEveryRestart)
{
    TempFolder folder;
    MqttBroker broker(folder.path(), freeLoopbackPort());
    std::string error;
    auto p = sinks::MqttPublisher::started(sinks::MqttTarget{"127.0.0.1", broker.port(), "plant"}, error);
    ASSERT_TRUE(p) << error;
    // Not there at the start: told so after its first seconds.
    ASSERT_TRUE(waitUntil([&] { return p->counts().state == sinks::BrokerState::Retrying; }));
    EXPECT_NE(p->takeNotice(Clock::now()).value_or("").find("cannot reach the broker"), std::string::npos);

    double value = 1000;
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        ASSERT_TRUE(broker.start());
        EXPECT_TRUE(p->waitConnected(kFoundWithin));
        EXPECT_EQ(p->takeNotice(Clock::now()), "connected to 127.0.0.1:" + std::to_string(broker.port()));
        Subscriber sub(broker.port(), "plant/#");
        ASSERT_TRUE(sub.ok());
        EXPECT_TRUE(deliversFreshMessages(*p, sub, value));
        value += 1000;
        broker.stop();
        ASSERT_TRUE(waitUntil([&] { return !p->counts().connected; }));
        EXPECT_NE(p->takeNotice(Clock::now()).value_or("").find("lost the broker"), std::string::npos);
    }
    const auto c = p->counts();
    EXPECT_GT(c.sent, 0u);
    p->finish();
}

} // namespace
