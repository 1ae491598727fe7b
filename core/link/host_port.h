// "HOST:PORT" as the network names of the program write it (a device server
// behind tcp://, a broker behind mqtt://): a name or an IPv4 address, or an
// IPv6 address in brackets, and a port from 1 to 65535.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavimo::link {

struct HostPort {
    std::string host; // an IPv6 address without its brackets
    int port = 0;
};

// The host and port of `text`, or nothing with `error` saying what is wrong.
// `defaultPort` (0: none) is taken when the text has no ":PORT" at all; a
// colon with nothing after it is an error either way.
std::optional<HostPort> parseHostPort(std::string_view text, int defaultPort, std::string& error);

// "HOST:PORT" again, an IPv6 address in brackets ("[::1]:1883").
std::string hostPortText(const std::string& host, int port);

} // namespace tavimo::link
