// termios2 gives every speed as a number, those set with BOTHER too. This file
// includes the kernel's termbits only, which clash with <termios.h>.
#include "sim/port_rate.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace tavimo::sim {

std::optional<PortRate> readPortRate(int fd)
{
    struct termios2 t {};
    if (fd < 0 || ::ioctl(fd, TCGETS2, &t) != 0 || t.c_ospeed == 0) return std::nullopt;
    int data = 8;
    switch (t.c_cflag & CSIZE) {
    case CS5: data = 5; break;
    case CS6: data = 6; break;
    case CS7: data = 7; break;
    default: break;
    }
    const int parity = 1; // the pty does not keep it; see the header
    const int stop = (t.c_cflag & CSTOPB) ? 2 : 1;
    return PortRate{static_cast<int>(t.c_ospeed), 1 + data + parity + stop};
}

} // namespace tavimo::sim
