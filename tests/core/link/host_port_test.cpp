// The one HOST:PORT rule of the network names: a name or IPv4 address, an
// IPv6 address only in brackets, a port from 1 to 65535; the port kind read
// from a port name.
#include "link/host_port.h"
#include "link/port_kind.h"

#include <gtest/gtest.h>

using namespace tavimo::link;

namespace {

// Each row gives a text, a default port and either the expected host and port or the exact error.
// A default of 0 means a text without a port is refused with "no port", while 1883 lets "broker"
// and "[::1]" take that port. Brackets are dropped from the host, so "[fe80::1%eth0]:23" gives
// host "fe80::1%eth0", port 23. A port with a sign or leading zeros is refused even when its value
// is in range, and a bare IPv6 address is refused even with a default port.
TEST(HostPort, OneTableOfForms)
{
    struct Case {
        const char* text;
        int defaultPort;
        const char* host; // nullptr: refused with `error`
        int port;
        const char* error;
    } cases[] = {
        {"192.168.0.7:4001", 0, "192.168.0.7", 4001, ""},
        {"plc.local:1", 0, "plc.local", 1, ""},
        {"plc.local:65535", 0, "plc.local", 65535, ""},
        {"[::1]:4001", 0, "::1", 4001, ""},
        {"[fe80::1%eth0]:23", 0, "fe80::1%eth0", 23, ""},
        {"broker", 1883, "broker", 1883, ""},
        {"[::1]", 1883, "::1", 1883, ""},
        {"broker", 0, nullptr, 0, "no port: expected HOST:PORT"},
        {"broker:", 1883, nullptr, 0, "no port after the colon (a number from 1 to 65535)"},
        {"[::1]:", 1883, nullptr, 0, "no port after the colon (a number from 1 to 65535)"},
        {"broker:0", 0, nullptr, 0, "the port must be a number from 1 to 65535, not \"0\""},
        {"broker:65536", 0, nullptr, 0, "the port must be a number from 1 to 65535, not \"65536\""},
        {"broker:4x", 0, nullptr, 0, "the port must be a number from 1 to 65535, not \"4x\""},
        {"broker:-1", 0, nullptr, 0, "the port must be a number from 1 to 65535, not \"-1\""},
        {"broker:000001883", 0, nullptr, 0, "the port must be a number from 1 to 65535, not \"000001883\""},
        {"::1:4001", 0, nullptr, 0, "\"::1:4001\" is ambiguous: write an IPv6 address in brackets, as in [::1]:4001"},
        {"fe80::1", 1883, nullptr, 0, "\"fe80::1\" is ambiguous: write an IPv6 address in brackets, as in [::1]:4001"},
        {"[::1]4001", 0, nullptr, 0, "expected :PORT after the ], not \"4001\""},
        {"[::1:4001", 0, nullptr, 0, "an IPv6 address opened with [ has no closing ]"},
        {"[]:4001", 0, nullptr, 0, "no host between the brackets"},
        {":4001", 0, nullptr, 0, "no host before the colon"},
        {"", 1883, nullptr, 0, "no host"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto got = parseHostPort(c.text, c.defaultPort, error);
        // A null host marks a refused text: parseHostPort must return an empty result and set
        // error to exactly the row's message; the continue skips the host and port checks.
        if (!c.host) {
            EXPECT_FALSE(got);
            EXPECT_EQ(error, c.error);
            continue;
        }
        // ASSERT ends the test here, so host and port are read only from a result that holds a
        // value.
        ASSERT_TRUE(got) << error;
        EXPECT_EQ(got->host, c.host);
        EXPECT_EQ(got->port, c.port);
    }
}

TEST(PortKind, TheNameDecidesTheKindAndWhetherLineSettingsApply)
{
    struct Case {
        const char* name;
        PortKind kind;
        bool lineSettings;
        const char* problem;
    } cases[] = {
        {"/dev/ttyUSB0", PortKind::SerialDevice, true, ""},
        {"/dev/serial/by-id/usb-FTDI_tcp://x", PortKind::SerialDevice, true, ""},
        {"tcp://10.0.0.5:4001", PortKind::RawTcp, false, ""},
        {"tcp://[::1]:4001", PortKind::RawTcp, false, ""},
        {"tcp://fe80::1", PortKind::RawTcp, false,
         "tcp://fe80::1: \"fe80::1\" is ambiguous: write an IPv6 address in brackets, as in [::1]:4001"},
        {"tcp://host", PortKind::RawTcp, false, "tcp://host: no port: expected HOST:PORT"},
        {"rfc2217://10.0.0.5:2217", PortKind::Rfc2217, true, ""},
        {"rfc2217://[::1]:2217", PortKind::Rfc2217, true, ""},
        {"rfc2217://host:0", PortKind::Rfc2217, true,
         "rfc2217://host:0: the port must be a number from 1 to 65535, not \"0\""},
        {"/dev/rfc2217://x", PortKind::SerialDevice, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(portKindOf(c.name), c.kind);
        EXPECT_EQ(takesLineSettings(portKindOf(c.name)), c.lineSettings);
        EXPECT_EQ(portNameProblem(c.name), c.problem);
    }
}

} // namespace
