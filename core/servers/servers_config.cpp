/*
 * Reads and writes the [SERVERS] section. readServersConfig is lenient and keeps each default
 * whose hand-edited value does not parse, while configuredServer reads one server strictly and
 * reports an unreadable address. Both index kServerKeys by ServerKind's value, so its rows follow
 * the enum's order.
 */
#include "servers/servers_config.h"

namespace tavimo::plant {

namespace {

// Row order must match ServerKind, with Modbus at 0 and Web at 1.
constexpr ServerKeys kServerKeys[kServerKinds] = {
    {"MODBUS", "MODBUS_ADDRESS"},
    {"WEB", "WEB_ADDRESS"},
};

} // namespace

ServerKeys serverKeys(ServerKind kind) { return kServerKeys[static_cast<std::size_t>(kind)]; }

std::vector<std::string> hostNameList(std::string_view list, std::vector<std::string>* refused)
{
    std::vector<std::string> names;
    std::string name;
    // Runs one step past the end and treats that as a comma, so the last name needs no check after
    // the loop. For "a, b" this gives "a" at the comma, an empty name at the space (never added to
    // refused), then "b".
    for (std::size_t i = 0; i <= list.size(); ++i) {
        const char ch = i < list.size() ? list[i] : ',';
        if (ch != ',' && ch != ' ') {
            name += ch;
            continue;
        }
        if (isHostName(name)) names.push_back(name);
        else if (!name.empty() && refused) refused->push_back(name);
        name.clear();
    }
    return names;
}

std::optional<ListenAddress> ServerSetting::listen() const
{
    std::string error;
    return parseListenAddress(address, error);
}

ServersConfig readServersConfig(const files::IniDocument& doc)
{
    ServersConfig c;
    for (std::size_t i = 0; i < kServerKinds; ++i) {
        ServerSetting& s = c.servers[i];
        // Only exactly "0" or "1" changes the flag; any other text keeps the default.
        if (auto v = doc.value(kServersSection, kServerKeys[i].on); v && (*v == "0" || *v == "1")) s.on = *v == "1";
        if (auto v = doc.value(kServersSection, kServerKeys[i].address)) {
            std::string error;
            if (parseListenAddress(*v, error)) s.address = std::string(*v);
        }
    }
    // A name that does not read is left out.
    if (auto v = doc.value(kServersSection, kWebHostsKey)) c.webHosts = hostNameList(*v);
    return c;
}

std::optional<ListenAddress> configuredServer(files::ConfigReader& file, ServerKind kind)
{
    const ServerKeys keys = serverKeys(kind);
    if (!file.flag(kServersSection, keys.on, false)) return std::nullopt;
    // With the key absent, the address of a fresh ServersConfig is used, so an enabled server with
    // no address listens at the default.
    const std::string text = file.text(kServersSection, keys.address, ServersConfig{}[kind].address);
    std::string error;
    auto address = parseListenAddress(text, error);
    if (!address) file.problem(kServersSection, keys.address, error);
    return address;
}

void writeServersConfig(files::IniDocument& doc, const ServersConfig& c)
{
    for (std::size_t i = 0; i < kServerKinds; ++i) {
        doc.setValue(kServersSection, kServerKeys[i].on, c.servers[i].on ? "1" : "0");
        doc.setValue(kServersSection, kServerKeys[i].address, c.servers[i].address);
    }
    // An empty WEB_HOSTS is written only when the key already exists, so a list that was set can
    // be cleared but none is added.
    if (!c.webHosts.empty() || doc.value(kServersSection, kWebHostsKey)) {
        std::string names;
        for (const std::string& name : c.webHosts) names += (names.empty() ? "" : ",") + name;
        doc.setValue(kServersSection, kWebHostsKey, names);
    }
}

} // namespace tavimo::plant
