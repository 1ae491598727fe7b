#include "link/port_kind.h"

#include "link/host_port.h"

namespace tavimo::link {

PortKind portKindOf(std::string_view name)
{
    return name.substr(0, kTcpScheme.size()) == kTcpScheme ? PortKind::RawTcp : PortKind::SerialDevice;
}

bool takesLineSettings(PortKind kind)
{
    return kind == PortKind::SerialDevice;
}

std::string_view portAddress(std::string_view name)
{
    return portKindOf(name) == PortKind::RawTcp ? name.substr(kTcpScheme.size()) : name;
}

std::string portNameProblem(std::string_view name)
{
    if (portKindOf(name) == PortKind::SerialDevice) return {};
    std::string error;
    if (parseHostPort(portAddress(name), 0, error)) return {};
    return std::string(name) + ": " + error;
}

} // namespace tavimo::link
