#include "servers/listen_address.h"

#include "link/host_port.h"
#include "catalog/catalog.h"
#include "catalog/fill_in.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace tavimo::plant {

std::string serverText(shell::Language language, shell::Msg pattern, std::initializer_list<std::string_view> words)
{
    return shell::fillIn(shell::Catalog::instance().text(pattern, language), words);
}

std::optional<ListenAddress> parseListenAddress(std::string_view text, std::string& error, shell::Language language)
{
    // Empty text is not port-only, so it falls through to the host:port parser, which reports the
    // error.
    const bool portOnly =
        !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    ListenAddress out;
    out.language = language;
    if (portOnly) {
        // The length test comes first so std::stoi never sees a digit run too long for an int:
        // "123456" fails on length, "70000" on the value.
        if (text.size() > 5 || std::stoi(std::string(text)) > 65535) {
            error = serverText(language, shell::Msg::ServerPortRange, {text});
            return std::nullopt;
        }
        out.port = std::stoi(std::string(text));
        return out;
    }
    // Port 0 (a free port) is fine for a server: the parser wants 1 or more.
    std::string checked(text);
    // "h:0" is rewritten to "h:1" before parsing, and port 0 is restored afterwards; ":00" or
    // ":10" do not end with ":0" and are left as they are.
    const bool anyPort = checked.size() > 2 && checked.ends_with(":0");
    if (anyPort) checked.replace(checked.size() - 1, 1, "1");
    const auto hostPort = link::parseHostPort(checked, 0, error);
    if (!hostPort) return std::nullopt;
    out.port = anyPort ? 0 : hostPort->port;
    out.host = hostPort->host == "localhost" ? "127.0.0.1" : hostPort->host;
    in_addr ip{};
    // inet_pton gives 1 only for a dotted IPv4 address, so other names and IPv6 fail here; the
    // message quotes the host as written.
    if (inet_pton(AF_INET, out.host.c_str(), &ip) != 1) {
        error = serverText(language, shell::Msg::ServerNotIpv4, {hostPort->host});
        return std::nullopt;
    }
    return out;
}

bool isHostName(std::string_view name)
{
    if (name.empty() || name.size() > 253) return false;
    std::size_t label = 0;
    // The loop runs one past the end so the last label is closed the same way as one ended by a
    // dot.
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '.') {
            // An empty label covers a leading, trailing or doubled dot ("a..b"); name[i - 1] is
            // the label's last character and name[i - label] its first.
            if (label == 0 || label > 63 || name[i - 1] == '-' || name[i - label] == '-') return false;
            label = 0;
            continue;
        }
        const char c = name[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
        ++label;
    }
    return true;
}

} // namespace tavimo::plant
