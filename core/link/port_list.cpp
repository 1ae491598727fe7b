/*
 * Lists the serial ports a user can pick. listSerialPorts scans a sysfs tty directory, keeps
 * serial names backed by hardware, sorts them naturally and turns them into device paths.
 * listPortEntries puts the labelled by-id links first and then the device paths those links do not
 * already cover. In both lists an explicitly given port comes first and is not repeated.
 */
#include "link/port_list.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace tavimo::link {

namespace {

bool isSerialName(const std::string& n)
{
    for (const char* prefix : {"ttyS", "ttyUSB", "ttyACM"}) {
        std::string p(prefix);
        // The prefix must be followed by at least one character, all of them digits: "ttyUSB0"
        // passes, while "ttyUSB" and "ttyS0a" do not.
        if (n.size() > p.size() && n.compare(0, p.size(), p) == 0 &&
            std::all_of(n.begin() + static_cast<long>(p.size()), n.end(), [](unsigned char c) { return std::isdigit(c); }))
            return true;
    }
    return false;
}

// ttyS2 before ttyS10: compare the prefix, then the number.
bool naturalLess(const std::string& a, const std::string& b)
{
    auto split = [](const std::string& s) {
        auto pos = s.find_first_of("0123456789");
        // ttyS2 and ttyS10 split into ("ttyS", 2) and ("ttyS", 10), so the pair comparison puts 2
        // first.
        return std::make_pair(s.substr(0, pos), pos == std::string::npos ? 0L : std::stol(s.substr(pos)));
    };
    return split(a) < split(b);
}

} // namespace

std::vector<std::string> listSerialPorts(const std::string& explicitPort, const std::string& sysRoot,
                                         const std::string& devRoot)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    // A directory error ends the scan quietly and keeps the names found so far.
    for (fs::directory_iterator it(sysRoot, ec), end; !ec && it != end; it.increment(ec)) {
        std::string n = it->path().filename().string();
        if (!isSerialName(n)) continue;
        // A legacy ttyS without hardware has no device link under /sys.
        if (!fs::exists(it->path() / "device", ec)) continue;
        // A UART type of 0 means the port was probed and found absent.
        if (std::ifstream type(it->path() / "type"); type) {
            int t = -1;
            // A type file that is missing, unreadable or not a number does not exclude the port.
            if (type >> t && t == 0) continue;
        }
        names.push_back(n);
    }
    std::sort(names.begin(), names.end(), naturalLess);
    std::vector<std::string> ports;
    // The explicit port leads even when the scan does not find it, and its path is skipped below
    // so it does not appear twice.
    if (!explicitPort.empty()) ports.push_back(explicitPort);
    for (const auto& n : names) {
        std::string path = devRoot + "/" + n;
        if (path != explicitPort) ports.push_back(path);
    }
    return ports;
}

namespace {

std::string firstLine(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    return line;
}

} // namespace

std::string usbAdapterLabel(const std::string& sysRoot, const std::string& ttyName)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // The tty's device is the adapter's interface (or a port below it); the
    // USB device with its strings is a few folders up.
    fs::path dir = fs::canonical(fs::path(sysRoot) / ttyName / "device", ec);
    if (ec) return {};
    // Up to four levels are checked, starting at the resolved device itself, and the first folder
    // with idVendor is taken as the USB device.
    for (int up = 0; up < 4 && !dir.empty(); ++up, dir = dir.parent_path()) {
        if (!fs::exists(dir / "idVendor", ec)) continue;
        std::string label = firstLine(dir / "manufacturer");
        const std::string product = firstLine(dir / "product");
        if (!product.empty()) label += (label.empty() ? "" : " ") + product;
        const std::string serial = firstLine(dir / "serial");
        // Manufacturer M, product P and serial S give "M P, serial S"; any missing string is left
        // out with its separator.
        if (!serial.empty()) label += (label.empty() ? "" : ", ") + std::string("serial ") + serial;
        return label;
    }
    return {};
}

std::vector<PortEntry> listPortEntries(const std::string& explicitPort, const std::string& byIdRoot,
                                       const std::string& sysRoot, const std::string& devRoot)
{
    namespace fs = std::filesystem;
    std::vector<PortEntry> byId;
    std::vector<std::string> covered; // tty names reached through a by-id name
    std::error_code ec;
    for (fs::directory_iterator it(byIdRoot, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code linkEc;
        // Entries that are not symlinks are skipped, and the target's last component is taken as
        // the tty name.
        const fs::path target = fs::read_symlink(it->path(), linkEc);
        if (linkEc) continue;
        const std::string tty = target.filename().string();
        covered.push_back(tty);
        byId.push_back({it->path().string(), usbAdapterLabel(sysRoot, tty)});
    }
    std::sort(byId.begin(), byId.end(), [](const PortEntry& a, const PortEntry& b) { return a.path < b.path; });

    std::vector<PortEntry> entries;
    if (!explicitPort.empty()) {
        auto same = std::find_if(byId.begin(), byId.end(), [&](const PortEntry& e) { return e.path == explicitPort; });
        // The explicit port gets a label only when it is itself one of the by-id links.
        entries.push_back({explicitPort, same != byId.end() ? same->label : std::string()});
    }
    for (auto& e : byId)
        if (e.path != explicitPort) entries.push_back(std::move(e));
    for (const auto& path : listSerialPorts({}, sysRoot, devRoot)) {
        const std::string tty = fs::path(path).filename().string();
        // A tty already reached through a by-id link is left out, so one adapter is listed once.
        if (path == explicitPort || std::find(covered.begin(), covered.end(), tty) != covered.end()) continue;
        entries.push_back({path, usbAdapterLabel(sysRoot, tty)});
    }
    return entries;
}

} // namespace tavimo::link
