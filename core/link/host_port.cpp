/*
 * Splits "HOST:PORT" text into a host and a number, and writes an error text on any failure.
 * parseHostPort takes either the bracketed IPv6 branch or the plain branch. Each branch hands the
 * text after the host, colon included, to withPort. withPort applies the default port or passes
 * the digits after the colon to portNumber. hostPortText builds the text back and brackets any
 * host that holds a colon.
 */
#include "link/host_port.h"

#include <algorithm>

namespace tavimo::link {

namespace {

std::optional<int> portNumber(std::string_view digits, std::string& error)
{
    // Allowing at most five digits keeps the sum within int, so "99999" is refused by the range
    // test and not by overflow; "00080" passes and gives 80.
    const bool number = !digits.empty() && digits.size() <= 5 &&
                        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    int port = 0;
    if (number)
        for (char c : digits) port = port * 10 + (c - '0');
    if (!number || port < 1 || port > 65535) {
        // A trailing colon arrives here with empty digits, so it fails even when a default port
        // exists.
        error = digits.empty() ? "no port after the colon (a number from 1 to 65535)"
                               : "the port must be a number from 1 to 65535, not \"" + std::string(digits) + "\"";
        return std::nullopt;
    }
    return port;
}

std::optional<HostPort> withPort(std::string host, std::string_view afterHost, int defaultPort, std::string& error)
{
    HostPort out{std::move(host), defaultPort};
    if (afterHost.empty()) {
        // A default of 0 means there is none, so text without ":PORT" is refused.
        if (defaultPort == 0) {
            error = "no port: expected HOST:PORT";
            return std::nullopt;
        }
        return out;
    }
    // afterHost still starts with its colon, which substr(1) drops.
    const auto port = portNumber(afterHost.substr(1), error);
    if (!port) return std::nullopt;
    out.port = *port;
    return out;
}

} // namespace

std::optional<HostPort> parseHostPort(std::string_view text, int defaultPort, std::string& error)
{
    if (text.empty()) {
        error = "no host";
        return std::nullopt;
    }
    if (text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos) {
            error = "an IPv6 address opened with [ has no closing ]";
            return std::nullopt;
        }
        const std::string_view rest = text.substr(close + 1);
        // close == 1 means "[]" with nothing between the brackets.
        if (close == 1) {
            error = "no host between the brackets";
            return std::nullopt;
        }
        if (!rest.empty() && rest.front() != ':') {
            error = "expected :PORT after the ], not \"" + std::string(rest) + "\"";
            return std::nullopt;
        }
        // For "[::1]:4001", close is 4, the host is "::1" and rest is ":4001".
        return withPort(std::string(text.substr(1, close - 1)), rest, defaultPort, error);
    }
    const auto colon = text.find(':');
    if (colon != std::string_view::npos && text.find(':', colon + 1) != std::string_view::npos) {
        // An IPv6 address: without brackets its last group and a port cannot
        // be told apart (::1:4001).
        error = "\"" + std::string(text) + "\" is ambiguous: write an IPv6 address in brackets, as in [::1]:4001";
        return std::nullopt;
    }
    if (colon == 0) {
        error = "no host before the colon";
        return std::nullopt;
    }
    // With no colon, substr(0, npos) takes the whole text as the host, and an empty port text lets
    // withPort apply the default.
    const std::string_view host = text.substr(0, colon);
    return withPort(std::string(host), colon == std::string_view::npos ? std::string_view{} : text.substr(colon),
                    defaultPort, error);
}

std::string hostPortText(const std::string& host, int port)
{
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

} // namespace tavimo::link
