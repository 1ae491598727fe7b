/*
 * Reads and writes the LIVE_DATA keys, where absent keys keep the struct defaults. target() joins
 * broker and prefix into one URL for parseMqttUrl.
 */
#include "publish/live_sink_config.h"

namespace tavimo::sinks {

std::optional<MqttTarget> LiveSinkConfig::target() const
{
    std::string error;
    return target(error);
}

std::optional<MqttTarget> LiveSinkConfig::target(std::string& error) const
{
    std::string url = broker;
    while (!url.empty() && url.back() == '/') url.pop_back();
    return parseMqttUrl(url + "/" + prefix, error);
}

LiveSinkConfig readLiveSinkConfig(const files::IniDocument& doc)
{
    LiveSinkConfig c;
    if (auto v = doc.value(kLiveDataSection, "RECORD_FILE")) c.recordFile = std::string(*v);
    if (auto v = doc.value(kLiveDataSection, "PUBLISH_BROKER")) c.broker = std::string(*v);
    if (auto v = doc.value(kLiveDataSection, "PUBLISH_PREFIX")) c.prefix = std::string(*v);
    // Any value other than "1" turns publishing off, while an absent key keeps the default.
    if (auto v = doc.value(kLiveDataSection, "PUBLISH")) c.publish = *v == "1";
    return c;
}

void writeLiveSinkConfig(files::IniDocument& doc, const LiveSinkConfig& c)
{
    doc.setValue(kLiveDataSection, "RECORD_FILE", c.recordFile);
    doc.setValue(kLiveDataSection, "PUBLISH_BROKER", c.broker);
    doc.setValue(kLiveDataSection, "PUBLISH_PREFIX", c.prefix);
    doc.setValue(kLiveDataSection, "PUBLISH", c.publish ? "1" : "0");
}

} // namespace tavimo::sinks
