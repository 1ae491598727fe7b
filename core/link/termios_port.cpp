#include "link/termios_port.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tavimo::link {

namespace {

speed_t standardSpeed(int baud)
{
    switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return 0;
    }
}

// USB adapters otherwise hold each answer for up to 16 ms. A driver without
// the setting (a pseudo-terminal) refuses; that is fine.
void askForLowLatency(int fd)
{
    serial_struct s{};
    if (::ioctl(fd, TIOCGSERIAL, &s) != 0) return;
    s.flags |= ASYNC_LOW_LATENCY;
    (void)::ioctl(fd, TIOCSSERIAL, &s);
}

constexpr tcflag_t kParityFlags = PARENB | PARODD;
// The device numbers of the Unix 98 pseudo-terminal slaves (/dev/pts/N).
constexpr unsigned kPtySlaveMajorFirst = 136;
constexpr unsigned kPtySlaveMajorLast = 143;

bool isPseudoTerminal(int fd)
{
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    const unsigned m = major(st.st_rdev);
    return m >= kPtySlaveMajorFirst && m <= kPtySlaveMajorLast;
}

bool sameSpeed(const termios& a, const termios& b)
{
    return ::cfgetispeed(&a) == ::cfgetispeed(&b) && ::cfgetospeed(&a) == ::cfgetospeed(&b);
}

} // namespace

std::string refusedSettings(const termios& wanted, const termios& got)
{
    std::string words;
    auto add = [&](bool refused, const char* what) {
        if (refused) words += (words.empty() ? "" : ", ") + std::string(what);
    };
    add(!sameSpeed(wanted, got), "speed");
    add((wanted.c_cflag & CSIZE) != (got.c_cflag & CSIZE), "data bits");
    add((wanted.c_cflag & kParityFlags) != (got.c_cflag & kParityFlags) ||
            (wanted.c_iflag & INPCK) != (got.c_iflag & INPCK),
        "parity");
    add((wanted.c_cflag & CSTOPB) != (got.c_cflag & CSTOPB), "stop bits");
    add((wanted.c_cflag & CRTSCTS) != (got.c_cflag & CRTSCTS), "RTS/CTS handshake");
    return words;
}

bool onlyParityRefused(const termios& wanted, const termios& got)
{
    const tcflag_t parityBits = kParityFlags;
    return sameSpeed(wanted, got) && (wanted.c_cflag & ~parityBits) == (got.c_cflag & ~parityBits) &&
           (wanted.c_iflag & ~static_cast<tcflag_t>(INPCK)) == (got.c_iflag & ~static_cast<tcflag_t>(INPCK)) &&
           wanted.c_lflag == got.c_lflag && wanted.c_oflag == got.c_oflag;
}

bool TermiosPort::open(const std::string& name, const LineSettings& line, bool rtsHandshake)
{
    clearError();
    int fd = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        failWith(errno);
        return false;
    }
    auto giveUp = [&](bool restore) {
        const int err = errno;
        if (restore) ::tcsetattr(fd, TCSANOW, &saved_);
        ::close(fd);
        fd_ = -1;
        failWith(err);
        return false;
    };
    if (::ioctl(fd, TIOCEXCL) != 0) return giveUp(false);
    if (::tcgetattr(fd, &saved_) != 0) return giveUp(false);
    fd_ = fd;
    if (!configure(line, rtsHandshake)) return giveUp(true);
    askForLowLatency(fd);
    if (::tcflush(fd, TCIOFLUSH) != 0) return giveUp(true);
    return true;
}

bool TermiosPort::configure(const LineSettings& line, bool rtsHandshake)
{
    if (fd_ < 0) return false;
    refused_.clear();
    termios t{};
    if (::tcgetattr(fd_, &t) != 0) return false;
    ::cfmakeraw(&t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    t.c_cflag |= CLOCAL | CREAD | HUPCL;
    t.c_cflag |= line.dataBits == 7 ? CS7 : CS8;
    if (line.parity != 'N') {
        t.c_cflag |= PARENB;
        if (line.parity == 'O') t.c_cflag |= PARODD;
        t.c_iflag |= INPCK;
    }
    if (line.stopBits == 2) t.c_cflag |= CSTOPB;
    // POSIX has one hardware handshake (RTS/CTS); DTR handshake has no equivalent.
    if (rtsHandshake) t.c_cflag |= CRTSCTS;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    speed_t sp = standardSpeed(line.baud);
    if (sp != 0) {
        ::cfsetispeed(&t, sp);
        ::cfsetospeed(&t, sp);
    }
    const bool setFailed = ::tcsetattr(fd_, TCSANOW, &t) != 0;
    const int err = errno;
    termios got{};
    if (::tcgetattr(fd_, &got) != 0) return false;
    // A driver may not keep a setting it cannot hold. Some say so with
    // EINVAL although they took the rest, and the C library reports EINVAL
    // as well when nothing else had to change (the settings a killed process
    // left behind). A refused parity still leaves a working line.
    if (setFailed && (err != EINVAL || !onlyParityRefused(t, got))) {
        errno = err;
        return false;
    }
    termios compared = t;
    // A pseudo-terminal has no wire to put a parity bit on: not worth a word.
    // A speed without a constant is set below.
    if (isPseudoTerminal(fd_)) {
        compared.c_cflag = (compared.c_cflag & ~kParityFlags) | (got.c_cflag & kParityFlags);
        compared.c_iflag = (compared.c_iflag & ~static_cast<tcflag_t>(INPCK)) | (got.c_iflag & INPCK);
    }
    if (sp == 0) {
        ::cfsetispeed(&compared, ::cfgetispeed(&got));
        ::cfsetospeed(&compared, ::cfgetospeed(&got));
    }
    refused_ = refusedSettings(compared, got);
    if (sp == 0 && !setCustomBaud(fd_, line.baud)) return false;
    // Hold DTR and RTS on. A pseudo-terminal has no modem lines; that is fine.
    int lines = TIOCM_DTR | TIOCM_RTS;
    (void)::ioctl(fd_, TIOCMBIS, &lines);
    return true;
}

void TermiosPort::purge()
{
    if (fd_ >= 0) ::tcflush(fd_, TCIOFLUSH);
}

void TermiosPort::close()
{
    if (fd_ < 0) return;
    purge();
    ::tcsetattr(fd_, TCSANOW, &saved_);
    // The exclusive flag belongs to the device, not to this descriptor: clear
    // it, or the next open of a device someone else holds open fails.
    (void)::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
}

} // namespace tavimo::link
