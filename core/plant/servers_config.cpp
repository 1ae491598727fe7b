/*
 * Reads and writes the on/off flag and listen address of each server kind in the servers section
 * of an INI document. Reading keeps the defaults for a flag other than "0" or "1" and for an
 * address that parseListenAddress rejects.
 */
#include "plant/servers_config.h"

namespace tavimo::plant {

namespace {

struct ServerKeys {
    const char* on;
    const char* address;
};
// Entry i names the keys of c.servers[i] in both reading and writing, so the order of these
// entries must follow that array.
constexpr ServerKeys kServerKeys[kServerKinds] = {
    {"MODBUS", "MODBUS_ADDRESS"},
    {"WEB", "WEB_ADDRESS"},
};

} // namespace

// The parse error is discarded, so an unparsable address gives nothing.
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
    return c;
}

void writeServersConfig(files::IniDocument& doc, const ServersConfig& c)
{
    for (std::size_t i = 0; i < kServerKinds; ++i) {
        doc.setValue(kServersSection, kServerKeys[i].on, c.servers[i].on ? "1" : "0");
        doc.setValue(kServersSection, kServerKeys[i].address, c.servers[i].address);
    }
}

} // namespace tavimo::plant
