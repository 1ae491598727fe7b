// The serial ports offered to the user.
#pragma once

#include <string>
#include <vector>

namespace tavimo::link {

// The system's serial ports (/dev/ttyS*, ttyUSB*, ttyACM* backed by a device),
// in a stable natural order. A non-empty `explicitPort` is placed first and
// not repeated. `sysRoot` and `devRoot` exist for tests.
std::vector<std::string> listSerialPorts(const std::string& explicitPort = {},
                                         const std::string& sysRoot = "/sys/class/tty",
                                         const std::string& devRoot = "/dev");

// One entry of the port list: the path to open and, for a USB adapter, a
// readable label that tells two adapters apart.
struct PortEntry {
    std::string path;
    std::string label; // "FTDI FT232R USB UART, serial A1B2C3"; empty when unknown
    bool operator==(const PortEntry&) const = default;
};

// The ports with their stable names: each USB adapter by its
// /dev/serial/by-id name with its label (manufacturer, product, serial from
// sysfs), then the other serial ports as listSerialPorts finds them. A
// non-empty `explicitPort` is placed first and not repeated. The roots exist
// for tests.
std::vector<PortEntry> listPortEntries(const std::string& explicitPort = {},
                                       const std::string& byIdRoot = "/dev/serial/by-id",
                                       const std::string& sysRoot = "/sys/class/tty",
                                       const std::string& devRoot = "/dev");

// The label of the USB adapter behind tty `ttyName` ("ttyUSB0"), from sysfs.
std::string usbAdapterLabel(const std::string& sysRoot, const std::string& ttyName);

} // namespace tavimo::link
