// Where a server listens, as the user writes it: one rule for the Modbus
// and the web server.
#include "plant/listen_address.h"

#include <gtest/gtest.h>

namespace {

using tavimo::plant::parseListenAddress;

TEST(ListenAddress, LoopbackUnlessAnAddressIsGiven)
{
    struct Case {
        const char* text;
        const char* host;
        int port;
    };
    for (const auto& c : {Case{"8080", "127.0.0.1", 8080}, Case{"0", "127.0.0.1", 0},
                          Case{"0.0.0.0:8080", "0.0.0.0", 8080}, Case{"127.0.0.1:0", "127.0.0.1", 0},
                          Case{"localhost:9000", "127.0.0.1", 9000}, Case{"192.168.1.5:65535", "192.168.1.5", 65535},
                          Case{"1502", "127.0.0.1", 1502}, Case{"0.0.0.0:502", "0.0.0.0", 502}}) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto a = parseListenAddress(c.text, error);
        ASSERT_TRUE(a) << error;
        EXPECT_EQ(a->host, c.host);
        EXPECT_EQ(a->port, c.port);
    }
}

// Each case gives a part the message must contain. An empty part checks only that some message was
// written, since find of "" returns 0. Host names other than localhost, and bracketed IPv6, are
// refused as not IPv4. An address with no colon asks for a port.
TEST(ListenAddress, RefusesWhatCannotBeListenedOn)
{
    struct Case {
        const char* text;
        const char* error; // a part of the message
    };
    for (const auto& c : {Case{"", ""}, Case{"65536", "from 0 to 65535"}, Case{"123456", "from 0 to 65535"},
                          Case{"300.1.1.1:80", "IPv4"}, Case{"plant.example:80", "IPv4"}, Case{"[::1]:80", "IPv4"},
                          Case{"127.0.0.1:", ""}, Case{"127.0.0.1:x", ""}, Case{"127.0.0.1", "port"}, Case{"70000", "from 0 to 65535"}}) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(parseListenAddress(c.text, error));
        EXPECT_FALSE(error.empty());
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

} // namespace
