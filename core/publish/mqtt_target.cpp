#include "publish/mqtt_target.h"

#include "link/host_port.h"

namespace tavimo::sinks {

namespace {

// The lead byte sets how many continuation bytes follow and the smallest code point that length
// may encode, so overlong forms are refused: C0 80 decodes to 0, which is below 0x80. Values above
// U+10FFFF and UTF-16 surrogates are refused as well.
bool validUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int more = 0;
        unsigned min = 0;
        unsigned cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            more = 1, min = 0x80, cp = c & 0x1Fu;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, min = 0x800, cp = c & 0x0Fu;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, min = 0x10000, cp = c & 0x07u;
        } else {
            return false;
        }
        // The bytes i+1 to i+more must lie inside the string, so a lead byte too near the end
        // counts as a cut-off character.
        if (i + static_cast<std::size_t>(more) >= s.size()) return false;
        for (int k = 1; k <= more; ++k) {
            const auto d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3Fu);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

// Why the prefix cannot start our topics, or empty.
std::string prefixProblem(const std::string& prefix)
{
    if (prefix.empty()) return "no topic prefix after the host (mqtt://HOST[:PORT]/PREFIX)";
    if (prefix.find_first_of("#+") != std::string::npos) return "the topic prefix may not hold # or +";
    if (prefix.front() == '$') return "topics starting with $ belong to the broker (" + prefix + ")";
    if (!validUtf8(prefix)) return "the topic prefix is not UTF-8 text";
    if (prefix.find('\0') != std::string::npos) return "the topic prefix holds a NUL character";
    return {};
}

} // namespace

std::optional<MqttTarget> parseMqttUrl(std::string_view url, std::string& error)
{
    constexpr std::string_view scheme = "mqtt://";
    if (url.substr(0, scheme.size()) != scheme) {
        error = "expected mqtt://HOST[:PORT]/PREFIX";
        return std::nullopt;
    }
    url.remove_prefix(scheme.size());
    const auto slash = url.find('/');
    MqttTarget t;
    if (slash != std::string_view::npos) t.prefix = std::string(url.substr(slash + 1));
    while (!t.prefix.empty() && t.prefix.back() == '/') t.prefix.pop_back();
    const auto at = link::parseHostPort(url.substr(0, slash), kMqttDefaultPort, error);
    if (!at) return std::nullopt;
    t.host = at->host;
    t.port = at->port;
    // On success this also clears `error`, since prefixProblem returns an empty string for a
    // usable prefix.
    error = prefixProblem(t.prefix);
    if (!error.empty()) return std::nullopt;
    return t;
}

std::optional<MqttTarget> parseMqttUrl(std::string_view url)
{
    std::string error;
    return parseMqttUrl(url, error);
}

} // namespace tavimo::sinks
