#include "sinks/mqtt_target.h"

#include <charconv>

namespace tavimo::sinks {

std::optional<MqttTarget> parseMqttUrl(std::string_view url)
{
    constexpr std::string_view scheme = "mqtt://";
    if (url.substr(0, scheme.size()) != scheme) return std::nullopt;
    url.remove_prefix(scheme.size());
    const auto slash = url.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    std::string_view authority = url.substr(0, slash);
    MqttTarget t;
    // Trailing slashes are dropped. A prefix holding the MQTT wildcards # or + is refused, since
    // published topic names may not contain them.
    t.prefix = std::string(url.substr(slash + 1));
    while (!t.prefix.empty() && t.prefix.back() == '/') t.prefix.pop_back();
    if (t.prefix.empty() || t.prefix.find_first_of("#+") != std::string::npos) return std::nullopt;
    std::string_view portText;
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        t.host = std::string(authority.substr(1, close - 1));
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            portText = rest.substr(1);
        }
    } else {
        const auto colon = authority.find(':');
        // Without a colon, the whole authority is the host and the port stays 1883.
        t.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) portText = authority.substr(colon + 1);
    }
    if (t.host.empty()) return std::nullopt;
    if (!portText.empty()) {
        int port = 0;
        auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        // The number must use all of the port text, so 80x is refused, an overflow fails with an
        // error code, and the value must lie in 1..65535.
        if (ec != std::errc() || end != portText.data() + portText.size() || port < 1 || port > 65535)
            return std::nullopt;
        t.port = port;
    }
    return t;
}

} // namespace tavimo::sinks
