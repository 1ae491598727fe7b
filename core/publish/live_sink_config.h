// What the window remembers of the live sinks, in their own section of the
// application configuration ([LIVE_DATA]; absent until the user sets one):
// the recording file, the broker and topic prefix, and whether publishing
// is on.
#pragma once

#include "files/ini_document.h"
#include "publish/mqtt_target.h"

#include <optional>
#include <string>

namespace tavimo::sinks {

inline constexpr const char* kLiveDataSection = "LIVE_DATA";

struct LiveSinkConfig {
    std::string recordFile;                  // RECORD_FILE, UTF-8
    std::string broker = "mqtt://localhost"; // PUBLISH_BROKER: mqtt://HOST[:PORT]
    std::string prefix = "tavimo";           // PUBLISH_PREFIX
    bool publish = false;                    // PUBLISH: 1 on

    // The broker and prefix as one target; nothing when they do not form one.
    std::optional<MqttTarget> target() const;
    // The same, with `error` saying why there is none.
    std::optional<MqttTarget> target(std::string& error) const;
    bool operator==(const LiveSinkConfig&) const = default;
};

LiveSinkConfig readLiveSinkConfig(const files::IniDocument& doc);
void writeLiveSinkConfig(files::IniDocument& doc, const LiveSinkConfig& config);

} // namespace tavimo::sinks
