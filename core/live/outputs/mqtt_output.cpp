// Publishing to an MQTT broker (sinks::MqttPublisher): on when the plan
// names a broker. The first connection is waited for as long as the
// context allows (never in the window), so that the first ticks are not
// dropped.
#include "live/output_kinds.h"

#include "link/host_port.h"
#include "publish/live_sink_config.h"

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

// [LIVE_DATA] PUBLISH=1 with PUBLISH_BROKER and PUBLISH_PREFIX (the window's
// defaults when absent).
void configure(files::ConfigReader& file, OutputPlan& plan)
{
    const char* live = sinks::kLiveDataSection;
    if (!file.flag(live, "PUBLISH", false)) return;
    sinks::LiveSinkConfig config;
    config.broker = file.text(live, "PUBLISH_BROKER", config.broker);
    config.prefix = file.text(live, "PUBLISH_PREFIX", config.prefix);
    std::string error;
    plan.publish = config.target(error);
    if (!plan.publish) file.problem(live, file.value(live, "PUBLISH_PREFIX") ? "PUBLISH_PREFIX" : "PUBLISH_BROKER", error);
}

std::string describe(const OutputPlan& plan)
{
    const sinks::MqttTarget& t = *plan.publish;
    return "publishing to mqtt://" + link::hostPortText(t.host, t.port) + "/" + t.prefix;
}

} // namespace

OutputKind mqttOutput() { return {"MQTT", "--publish", wanted, make, nullptr, configure, describe}; }

} // namespace tavimo::live
