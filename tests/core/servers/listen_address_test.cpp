// Where a server listens, as the user writes it: one rule for the Modbus
// and the web server.
#include "servers/listen_address.h"
#include "servers/modbus_server.h"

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
    // A bare number is a port on loopback, and localhost also becomes loopback. Port 0 is
    // accepted, and 65535 is the highest port.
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

TEST(ListenAddress, RefusesWhatCannotBeListenedOn)
{
    struct Case {
        const char* text;
        const char* error; // a part of the message
    };
    // An empty expected part matches any message, since find("") returns 0, but the error must
    // still be non-empty.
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

// The messages of a server that cannot listen are in the language asked for:
// the English ones as the command-line tool prints them, the Japanese ones
// from the catalog.
TEST(ListenAddress, MessagesInTheLanguageAskedFor)
{
    using tavimo::shell::Language;
    std::string why;
    // A server on port 0 gets a free port from the system. Keeping it open makes that port busy
    // for the cases below.
    const auto taken = tavimo::plant::ModbusServer::started({*parseListenAddress("0", why)}, why);
    ASSERT_TRUE(taken) << why;
    const std::string busy = "127.0.0.1:" + std::to_string(taken->port());
    struct Case {
        std::string text;
        Language language;
        std::string error;
    } cases[] = {
        {"70000", Language::English, "the port must be from 0 to 65535, not 70000"},
        {"70000", Language::Japanese, "ポートは 0 から 65535 までです（70000 ではありません）"},
        {"plant.example:80", Language::English,
         "the address to listen on must be an IPv4 address such as 127.0.0.1 or 0.0.0.0, not plant.example"},
        {"plant.example:80", Language::Japanese,
         "待ち受けるアドレスは 127.0.0.1 や 0.0.0.0 のような IPv4 アドレスです（plant.example ではありません）"},
        {busy, Language::English, "port " + std::to_string(taken->port()) + " of 127.0.0.1 is already in use"},
        {busy, Language::Japanese, "127.0.0.1 のポート " + std::to_string(taken->port()) + " は既に使われています"},
        {"192.0.2.1:1502", Language::English, "192.0.2.1 is not an address of this machine"},
        {"192.0.2.1:1502", Language::Japanese, "192.0.2.1 はこのマシンのアドレスではありません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        std::string error;
        const auto address = parseListenAddress(c.text, error, c.language);
        // The busy port and the address not on this machine both parse; they fail only on start,
        // and the server's message then fills the same error string.
        if (address) {
            EXPECT_FALSE(tavimo::plant::ModbusServer::started({*address}, error));
        }
        // The full text is compared, so a parse failure and a start failure are both checked word
        // for word.
        EXPECT_EQ(error, c.error);
    }
}

} // namespace
