// The servers' choice in the configuration: written and read back whole, and
// hand-edited values that do not read leave the default in place.
#include "servers/servers_config.h"

#include <gtest/gtest.h>

namespace tavimo::plant {
namespace {

// Parses the text into an IniDocument, so each case can be written as plain INI text.
files::IniDocument parsed(const std::string& text)
{
    return files::IniDocument::parse(text);
}

TEST(ServersConfig, WrittenAndReadBack)
{
    ServersConfig c;
    // Each server kind has an entry of whether it is on and its address text.
    c[ServerKind::Modbus] = {true, "0.0.0.0:1502"};
    c[ServerKind::Web] = {false, "9090"};
    c.webHosts = {"plant-pc", "line3.factory.example"};
    files::IniDocument doc;
    writeServersConfig(doc, c);
    // The round trip compares the whole config, host list included.
    EXPECT_EQ(readServersConfig(doc), c);
}

TEST(ServersConfig, BadHandEditedValuesKeepTheDefaults)
{
    const ServersConfig defaults;
    struct Case {
        const char* text;
        ServersConfig expected;
    };
    ServersConfig webOn = defaults;
    webOn[ServerKind::Web].on = true;
    ServersConfig someNames = defaults;
    someNames.webHosts = {"plant-pc", "ok.example"};
    // Each text holds values that do not read, and the expected config keeps the defaults for
    // them. In the host list, "bad_name", "-x" and the empty entry drop out, while "plant-pc" and
    // "ok.example" stay. WEB=1 turns on only the web entry, and its address stays the default.
    const Case cases[] = {
        {"[SERVERS]\nMODBUS=yes\nMODBUS_ADDRESS=host.example:502\n", defaults},
        {"[SERVERS]\nMODBUS_ADDRESS=127.0.0.1:70000\nWEB_ADDRESS=\n", defaults},
        {"[SERVERS]\nWEB=1\nWEB_ADDRESS=[::1]:80\n", webOn},
        {"", defaults},
        {"[SERVERS]\nWEB_HOSTS=plant-pc, bad_name,-x,,ok.example\n", someNames},
    };
    for (const auto& c : cases) EXPECT_EQ(readServersConfig(parsed(c.text)), c.expected) << c.text;
}

} // namespace
} // namespace tavimo::plant
