// Process-control violations as MQTT events: the message's exact text, and
// events that cannot be queued are dropped and counted apart as well as
// among all messages.
#include "publish/mqtt_publisher.h"
#include "recording/record_format.h"

#include <gtest/gtest.h>

namespace {

using namespace tavimo;

TEST(MqttEvent, MessageTextPerChart)
{
    const auto t = std::chrono::system_clock::time_point{} + std::chrono::milliseconds(1765527330125);
    const std::string time = sinks::isoLocalTime(t);
    struct Case {
        spc::Violation v;
        std::string text;
    } cases[] = {
        {{1, spc::ChartSide::Location, 41, t, 0.9123},
         R"({"rule":1,"chart":"location","index":41,"time":")" + time + R"(","value":0.9123})"},
        {{1, spc::ChartSide::Dispersion, 7, t, 0.1 + 0.2},
         R"({"rule":1,"chart":"dispersion","index":7,"time":")" + time + R"(","value":0.30000000000000004})"},
        {{6, spc::ChartSide::Location, 0, t, -1.5},
         R"({"rule":6,"chart":"location","index":0,"time":")" + time + R"(","value":-1.5})"},
    };
    for (const auto& c : cases) EXPECT_EQ(sinks::eventMessage(c.v), c.text);
}

TEST(MqttEvent, EventsThatCannotBeQueuedAreCountedApart)
{
    // Not started: nothing can be queued.
    sinks::MqttPublisher p(sinks::MqttTarget{"127.0.0.1", 1883, "plant"});
    sinks::LiveTick tick;
    tick.ids = {0, 3};
    p.publishTick(tick);
    for (int i = 0; i < 3; ++i) p.publishEvent({3, spc::Violation{}});
    const auto c = p.counts();
    EXPECT_EQ(c.sent, 0u);
    EXPECT_EQ(c.dropped, 5u);
    EXPECT_EQ(c.eventsSent, 0u);
    EXPECT_EQ(c.eventsDropped, 3u);
    EXPECT_EQ(p.finish().text, "MQTT: 0 messages published, 5 dropped; among them 0 events published, 3 dropped");
}

} // namespace
