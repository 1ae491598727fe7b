// The serial line on termios over a real pseudo-terminal: settings a killed
// process left behind do not stop the next open, and what a driver does not
// keep is named.
#include "link/serial_port.h"
#include "link/termios_port.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

using namespace tavimo::link;

namespace {

// A pseudo-terminal pair; the test holds the master and one slave descriptor.
struct Pty {
    Pty()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
        path = ::ptsname(master);
        slave = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    ~Pty()
    {
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
    }
    termios settings() const
    {
        termios t{};
        ::tcgetattr(slave, &t);
        return t;
    }
    int master = -1;
    int slave = -1;
    std::string path;
};

bool same(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

TEST(TermiosPort, SettingsAKilledProcessLeftOnThePtyDoNotStopTheNextOpen)
{
    for (const char* parity : {"O", "E", "N"}) {
        SCOPED_TRACE(parity);
        Pty pty;
        ASSERT_GE(pty.slave, 0);
        // What an open with odd parity leaves when its process is killed: raw,
        // 19200, odd parity asked for and only PARODD and INPCK kept, and the
        // exclusive flag.
        termios left = pty.settings();
        ::cfmakeraw(&left);
        left.c_cflag |= PARODD | CLOCAL | CREAD | HUPCL;
        left.c_iflag |= INPCK;
        ::cfsetispeed(&left, B19200);
        ::cfsetospeed(&left, B19200);
        ASSERT_EQ(::tcsetattr(pty.slave, TCSANOW, &left), 0);
        const termios before = pty.settings();

        SerialPort port;
        ASSERT_TRUE(port.openPort(pty.path, "19200", parity, 2, false, false, "1", "8")) << port.lastError();
        // A pseudo-terminal keeps no parity; having no wire, that is no news.
        EXPECT_EQ(port.refusedLineSettings(), "");
        // The line carries frames both ways.
        ASSERT_EQ(port.writePort("%EE#RMD0**\r", 11), kPortOk);
        char got[11]{};
        ASSERT_EQ(::read(pty.master, got, sizeof got), 11);
        EXPECT_EQ(std::string(got, 11), "%EE#RMD0**\r");
        port.closePort();
        EXPECT_TRUE(same(pty.settings(), before));
        // And again, as a service restarted after a crash opens it.
        ASSERT_TRUE(port.openPort(pty.path, "19200", parity, 2, false, false, "1", "8")) << port.lastError();
        port.closePort();
    }
}

TEST(TermiosPort, WhatTheDriverDidNotKeepIsNamed)
{
    termios wanted{};
    ::cfmakeraw(&wanted);
    wanted.c_cflag |= CS8 | PARENB | PARODD | CSTOPB | CLOCAL | CREAD;
    wanted.c_iflag |= INPCK;
    ::cfsetispeed(&wanted, B19200);
    ::cfsetospeed(&wanted, B19200);
    struct Case {
        const char* what;
        tcflag_t cflagOff;
        tcflag_t iflagOff;
        speed_t speed;
        const char* words;
        bool onlyParity;
    } cases[] = {
        {"all kept", 0, 0, B19200, "", true},
        {"parity enable dropped (a pseudo-terminal)", PARENB, 0, B19200, "parity", true},
        {"parity and its check dropped", PARENB | PARODD, INPCK, B19200, "parity", true},
        {"two stop bits dropped", CSTOPB, 0, B19200, "stop bits", false},
        {"speed and parity", PARENB, 0, B9600, "speed, parity", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        termios got = wanted;
        got.c_cflag &= ~c.cflagOff;
        got.c_iflag &= ~c.iflagOff;
        ::cfsetispeed(&got, c.speed);
        ::cfsetospeed(&got, c.speed);
        EXPECT_EQ(refusedSettings(wanted, got), c.words);
        EXPECT_EQ(onlyParityRefused(wanted, got), c.onlyParity);
    }
}

} // namespace
