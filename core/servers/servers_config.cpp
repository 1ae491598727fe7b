#include "servers/servers_config.h"

namespace tavimo::plant {

namespace {

struct ServerKeys {
    const char* on;
    const char* address;
};
constexpr ServerKeys kServerKeys[kServerKinds] = {
    {"MODBUS", "MODBUS_ADDRESS"},
    {"WEB", "WEB_ADDRESS"},
};
constexpr const char* kWebHostsKey = "WEB_HOSTS";

} // namespace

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
        if (auto v = doc.value(kServersSection, kServerKeys[i].on); v && (*v == "0" || *v == "1")) s.on = *v == "1";
        if (auto v = doc.value(kServersSection, kServerKeys[i].address)) {
            std::string error;
            if (parseListenAddress(*v, error)) s.address = std::string(*v);
        }
    }
    if (auto v = doc.value(kServersSection, kWebHostsKey)) {
        std::string name;
        for (std::size_t i = 0; i <= v->size(); ++i) {
            const char ch = i < v->size() ? (*v)[i] : ',';
            if (ch != ',' && ch != ' ') {
                name += ch;
                continue;
            }
            if (isHostName(name)) c.webHosts.push_back(name); // a name that does not read is left out
            name.clear();
        }
    }
    return c;
}

void writeServersConfig(files::IniDocument& doc, const ServersConfig& c)
{
    for (std::size_t i = 0; i < kServerKinds; ++i) {
        doc.setValue(kServersSection, kServerKeys[i].on, c.servers[i].on ? "1" : "0");
        doc.setValue(kServersSection, kServerKeys[i].address, c.servers[i].address);
    }
    if (!c.webHosts.empty() || doc.value(kServersSection, kWebHostsKey)) {
        std::string names;
        for (const std::string& name : c.webHosts) names += (names.empty() ? "" : ",") + name;
        doc.setValue(kServersSection, kWebHostsKey, names);
    }
}

} // namespace tavimo::plant
