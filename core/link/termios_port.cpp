#include "link/termios_port.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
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

} // namespace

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
    if (::tcsetattr(fd_, TCSANOW, &t) != 0) return false;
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
