/*
 * Decides a port's kind from the scheme prefix of its name and answers every question about a kind
 * from the one table kKinds. portKindOf matches the schemes, the other functions look up the
 * kind's row, and makePort builds a closed port through the row's factory.
 */
#include "link/port_kind.h"

#include "link/host_port.h"
#include "link/rfc2217_port.h"
#include "link/tcp_port.h"
#include "link/termios_port.h"

#include <array>

namespace tavimo::link {

namespace {

// Every kind of port: its scheme (none: a device path), whether line
// settings apply, and how its port is made. A new kind is one row here.
struct KindEntry {
    PortKind kind;
    std::string_view scheme;
    bool lineSettings;
    std::unique_ptr<Port> (*make)();
};

template <typename P>
std::unique_ptr<Port> make()
{
    return std::make_unique<P>();
}

// Kinds and schemes stay unique here, since entryOf and portKindOf take the first match.
constexpr std::array<KindEntry, 3> kKinds{{
    {PortKind::SerialDevice, "", true, make<TermiosPort>},
    {PortKind::RawTcp, "tcp://", false, make<TcpPort>},
    {PortKind::Rfc2217, "rfc2217://", true, make<Rfc2217Port>},
}};

const KindEntry& entryOf(PortKind kind)
{
    for (const auto& e : kKinds)
        if (e.kind == kind) return e;
    // A kind missing from the table falls back to the serial device row.
    return kKinds[0];
}

} // namespace

PortKind portKindOf(std::string_view name)
{
    for (const auto& e : kKinds)
        if (!e.scheme.empty() && name.substr(0, e.scheme.size()) == e.scheme) return e.kind;
    return PortKind::SerialDevice;
}

bool takesLineSettings(PortKind kind)
{
    return entryOf(kind).lineSettings;
}

bool isNetworkPort(PortKind kind)
{
    return !entryOf(kind).scheme.empty();
}

std::string_view schemeOf(PortKind kind)
{
    return entryOf(kind).scheme;
}

std::string_view portAddress(std::string_view name)
{
    return name.substr(schemeOf(portKindOf(name)).size());
}

std::string portNameProblem(std::string_view name)
{
    if (!isNetworkPort(portKindOf(name))) return {};
    std::string error;
    if (parseHostPort(portAddress(name), 0, error)) return {};
    return std::string(name) + ": " + error;
}

std::unique_ptr<Port> makePort(PortKind kind)
{
    return entryOf(kind).make();
}

} // namespace tavimo::link
