// What a port name names: a serial device (a path), or a serial device server
// on the network ("tcp://HOST:PORT"). The one place that reads the name's
// form; everything else asks here.
#pragma once

#include <string>
#include <string_view>

namespace tavimo::link {

enum class PortKind { SerialDevice, RawTcp };

inline constexpr std::string_view kTcpScheme = "tcp://";

PortKind portKindOf(std::string_view name);

// Whether the program sets speed, parity and stop bits on a port of this
// kind (a raw TCP server holds its own).
bool takesLineSettings(PortKind kind);

// The name without its scheme ("HOST:PORT" of "tcp://HOST:PORT"); a device
// path as it is.
std::string_view portAddress(std::string_view name);

// What is wrong with the name's form, or empty: a network port needs a
// valid HOST:PORT (a device path is checked only by opening it).
std::string portNameProblem(std::string_view name);

} // namespace tavimo::link
