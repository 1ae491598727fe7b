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
    std::string prefix; // topics are PREFIX/ID<n>, PREFIX/ID<n>/event and PREFIX/status
};

// Nothing for a URL without the mqtt scheme, a host or a prefix, with a
// malformed or out-of-range port, or with a prefix that is no topic of ours
// (wildcards, a broker's own "$" topics, text that is not UTF-8); `error`
// then says which. A literal IPv6 host is written in brackets.
std::optional<MqttTarget> parseMqttUrl(std::string_view url, std::string& error);
std::optional<MqttTarget> parseMqttUrl(std::string_view url);

} // namespace tavimo::sinks
