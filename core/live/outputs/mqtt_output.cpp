// Publishing to an MQTT broker (sinks::MqttPublisher): on when the plan
// names a broker. The first connection is waited for as long as the
// context allows (never in the window), so that the first ticks are not
// dropped.
#include "live/output_kinds.h"

#include "publish/mqtt_publisher.h"

namespace tavimo::live {

namespace {

bool wanted(const OutputPlan& plan) { return plan.publish.has_value(); }

std::unique_ptr<sinks::LiveSink> make(const OutputPlan& plan, const OutputContext& context, std::string& error)
{
    auto publisher = sinks::MqttPublisher::started(*plan.publish, error);
    if (publisher && context.brokerWait.count() > 0) publisher->waitConnected(context.brokerWait);
    return publisher;
}

} // namespace

OutputKind mqttOutput() { return {"MQTT", "--publish", wanted, make, nullptr}; }

} // namespace tavimo::live
