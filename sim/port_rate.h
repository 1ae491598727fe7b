// The line rate the program set on its port, read back from the pty: what a
// controller set to the same line settings would run at.
#pragma once

#include <optional>

namespace tavimo::sim {

struct PortRate {
    int baud = 0;
    int bitsPerCharacter = 0; // start, data, parity, stop
    bool operator==(const PortRate&) const = default;
};

// The output speed and character format of the terminal `fd`; nothing when
// they cannot be read or the speed is 0 (hang-up). A pseudo-terminal keeps
// the speed and the stop bits the program set, but clears the parity flag
// (Linux): one parity bit is always counted, as on the program's default
// line (odd parity), so a line set to no parity runs one bit in eleven slower.
std::optional<PortRate> readPortRate(int fd);

} // namespace tavimo::sim
