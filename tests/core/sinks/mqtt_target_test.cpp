// The broker URL of --publish and the window's Publish: host and port by the
// one HOST:PORT rule of the network names, 1883 when no port is written, and
// a topic prefix that is a topic of ours.
#include "publish/mqtt_target.h"

#include <gtest/gtest.h>

using namespace tavimo::sinks;

namespace {

// Each URL either yields a host, port and prefix or is refused with one exact message. The rules
// shown: 1883 is the default port, a trailing "/" is dropped from the prefix, an IPv6 host is
// written in brackets, and port 0 and an empty port are refused. A prefix is refused if it holds #
// or +, starts with $, is not valid UTF-8 or holds a NUL.
TEST(MqttTarget, OneTableOfUrls)
{
    struct Case {
        // The url is a std::string so that a case can carry an embedded NUL. That case is built
        // with an explicit length of 17, since a char pointer would end at the NUL.
        std::string url;
        // A null host marks a refusal. In that case only the error text is checked.
        const char* host; // nullptr: refused with `error`
        int port;
        const char* prefix;
        const char* error;
    } cases[] = {
        {"mqtt://127.0.0.1:1884/plant/line1", "127.0.0.1", 1884, "plant/line1", ""},
        {"mqtt://broker/plant/", "broker", 1883, "plant", ""},
        {"mqtt://[::1]:1883/p", "::1", 1883, "p", ""},
        {"mqtt://[::1]/p", "::1", 1883, "p", ""},
        {"mqtt://broker/\xe3\x83\xa9\xe3\x82\xa4\xe3\x83\xb3", "broker", 1883,
         "\xe3\x83\xa9\xe3\x82\xa4\xe3\x83\xb3", ""},
        {"mqtt://broker:/p", nullptr, 0, nullptr, "no port after the colon (a number from 1 to 65535)"},
        {"mqtt://broker:0/p", nullptr, 0, nullptr, "the port must be a number from 1 to 65535, not \"0\""},
        {"mqtt://::1:1883/p", nullptr, 0, nullptr,
         "\"::1:1883\" is ambiguous: write an IPv6 address in brackets, as in [::1]:4001"},
        {"mqtt:///p", nullptr, 0, nullptr, "no host"},
        {"mqtt://broker", nullptr, 0, nullptr, "no topic prefix after the host (mqtt://HOST[:PORT]/PREFIX)"},
        {"mqtt://broker/", nullptr, 0, nullptr, "no topic prefix after the host (mqtt://HOST[:PORT]/PREFIX)"},
        {"mqtt://broker/a/#", nullptr, 0, nullptr, "the topic prefix may not hold # or +"},
        {"mqtt://broker/$SYS/x", nullptr, 0, nullptr, "topics starting with $ belong to the broker ($SYS/x)"},
        {"mqtt://broker/line\xff", nullptr, 0, nullptr, "the topic prefix is not UTF-8 text"},
        {"mqtt://broker/line\xc3", nullptr, 0, nullptr, "the topic prefix is not UTF-8 text"},
        {"mqtt://broker/\xc0\xaf", nullptr, 0, nullptr, "the topic prefix is not UTF-8 text"},
        {"mqtt://broker/\xed\xa0\x80", nullptr, 0, nullptr, "the topic prefix is not UTF-8 text"},
        {std::string("mqtt://broker/a\0b", 17), nullptr, 0, nullptr, "the topic prefix holds a NUL character"},
        {"http://broker/p", nullptr, 0, nullptr, "expected mqtt://HOST[:PORT]/PREFIX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        std::string error;
        const auto got = parseMqttUrl(c.url, error);
        // For a refused URL, nothing is returned and the error must match word for word.
        if (!c.host) {
            EXPECT_FALSE(got);
            EXPECT_EQ(error, c.error);
            continue;
        }
        // For an accepted URL, the error is printed only if parsing fails unexpectedly.
        ASSERT_TRUE(got) << error;
        EXPECT_EQ(got->host, c.host);
        EXPECT_EQ(got->port, c.port);
        EXPECT_EQ(got->prefix, c.prefix);
    }
}

} // namespace
