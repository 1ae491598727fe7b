// What the window remembers of its plant-floor servers, in their own section
// of the application configuration ([SERVERS]; absent until the user sets
// one): per server whether it is on and where it listens ("[ADDR:]PORT").
// Hand-edited values that do not read are ignored (the default kept).
// WEB_HOSTS (set by hand only) lists, separated by commas, the names besides
// its address and localhost the web server may be reached by.
#pragma once

#include "files/config_reader.h"
#include "files/ini_document.h"
#include "servers/listen_address.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavimo::plant {

inline constexpr const char* kServersSection = "SERVERS";

// Each server the window can run; one more is one more entry here and in
// kServerKeys.
enum class ServerKind { Modbus, Web };
inline constexpr std::size_t kServerKinds = 2;

struct ServerSetting {
    bool on = false;
    std::string address; // "[ADDR:]PORT", checked by parseListenAddress

    std::optional<ListenAddress> listen() const;
    bool operator==(const ServerSetting&) const = default;
};

struct ServersConfig {
    std::array<ServerSetting, kServerKinds> servers{
        ServerSetting{false, "127.0.0.1:5020"}, // Modbus (502 needs root)
        ServerSetting{false, "127.0.0.1:8080"}, // Web
    };
    std::vector<std::string> webHosts; // each one isHostName
    ServerSetting& operator[](ServerKind k) { return servers[static_cast<std::size_t>(k)]; }
    const ServerSetting& operator[](ServerKind k) const { return servers[static_cast<std::size_t>(k)]; }
    bool operator==(const ServersConfig&) const = default;
};

// The keys of a server: whether it is on, where it listens.
struct ServerKeys {
    const char* on;
    const char* address;
};
ServerKeys serverKeys(ServerKind kind);
inline constexpr const char* kWebHostsKey = "WEB_HOSTS";

// The host names of a WEB_HOSTS list (separated by commas or spaces); each
// that is no host name is left out, and added to `refused` when given.
std::vector<std::string> hostNameList(std::string_view list, std::vector<std::string>* refused = nullptr);

ServersConfig readServersConfig(const files::IniDocument& doc);
// A configuration file's server of `kind` read strictly: its address when
// it is on and the address reads; nothing when it is off, and after naming
// what does not read.
std::optional<ListenAddress> configuredServer(files::ConfigReader& file, ServerKind kind);
void writeServersConfig(files::IniDocument& doc, const ServersConfig& config);

} // namespace tavimo::plant
