// Where published values go: mqtt://HOST[:PORT]/PREFIX.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavimo::sinks {

inline constexpr int kMqttDefaultPort = 1883;

struct MqttTarget {
    std::string host;
    int port = kMqttDefaultPort;
    std::string prefix; // topics are PREFIX/ID<n> and PREFIX/status
};

// Nothing for a URL without the mqtt scheme, a host or a prefix, or with a
// port outside 1..65535. A literal IPv6 host is written in brackets.
std::optional<MqttTarget> parseMqttUrl(std::string_view url);

} // namespace tavimo::sinks
