// Where a plant-floor server listens: "[ADDR:]PORT" as the user writes it.
// Without an address it is 127.0.0.1 (this computer only); every interface
// (0.0.0.0) only when asked for. PORT 0 takes a free port.
#pragma once

#include "catalog/language.h"
#include "catalog/msg.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace tavimo::plant {

struct ListenAddress {
    std::string host = "127.0.0.1"; // an IPv4 address
    int port = 0;
    // The language of the messages about listening there (the window's; the
    // command-line tool keeps English).
    shell::Language language = shell::Language::English;
};

// The address of `text`, or nothing with `error` saying what is wrong.
// "localhost" is taken as 127.0.0.1; other names and IPv6 are refused.
// `error` and the address's messages are in `language`.
std::optional<ListenAddress> parseListenAddress(std::string_view text, std::string& error,
                                                shell::Language language = shell::Language::English);

// A server's message in `language`: the catalog's `pattern` filled in.
std::string serverText(shell::Language language, shell::Msg pattern, std::initializer_list<std::string_view> words);

// True for a DNS name a web server may be reached by ("plant-pc",
// "line3.factory.example"): labels of letters, digits and hyphens, not
// beginning or ending with a hyphen, up to 63 each and 253 in all.
bool isHostName(std::string_view name);

} // namespace tavimo::plant
