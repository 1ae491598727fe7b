// Whether a broker accepts connections, found out without waiting longer
// than the caller allows: the name looked up, then a non-blocking TCP
// connect of our own to each address in turn, closed at once. The MQTT
// client then connects to the address that answered, so that its own
// connect (which blocks) is not made to a host that swallows connects.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace tavimo::sinks {

// The numeric address of `host` that accepted a connection on `port`, or
// nothing: the name not found, or no address accepting within `limit`
// each. `stopAsked` is looked at every 100 ms and breaks the wait off.
// The name lookup itself is the system's and may take its own time.
std::optional<std::string> acceptingAddress(const std::string& host, int port, std::chrono::milliseconds limit,
                                            const std::function<bool()>& stopAsked);

} // namespace tavimo::sinks
