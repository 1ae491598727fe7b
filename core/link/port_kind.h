// What a port name names: a serial device (a path), or a serial device server
// on the network ("tcp://HOST:PORT" for raw bytes, "rfc2217://HOST:PORT" for
// a server that takes its line settings over telnet). The one place that
// reads the name's form and makes the port of the kind; everything else asks
// here.
#pragma once

#include "link/port.h"

#include <memory>
#include <string>
#include <string_view>

namespace tavimo::link {

enum class PortKind { SerialDevice, RawTcp, Rfc2217 };

PortKind portKindOf(std::string_view name);

// Whether the program sets speed, parity and stop bits on a port of this
// kind (a raw TCP server holds its own).
bool takesLineSettings(PortKind kind);

// Whether the port is reached over the network (HOST:PORT after a scheme).
bool isNetworkPort(PortKind kind);

// The scheme a network name starts with ("tcp://"); empty for a device.
std::string_view schemeOf(PortKind kind);

// The name without its scheme ("HOST:PORT" of "tcp://HOST:PORT"); a device
// path as it is.
std::string_view portAddress(std::string_view name);

// What is wrong with the name's form, or empty: a network port needs a
// valid HOST:PORT (a device path is checked only by opening it).
std::string portNameProblem(std::string_view name);

// A closed port of the kind.
std::unique_ptr<Port> makePort(PortKind kind);

} // namespace tavimo::link
