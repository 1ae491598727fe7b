// One JSON object written on one line, key by key, for the machine-readable
// output of the command-line tool and the published messages. Numbers use
// "." whatever the locale; non-finite numbers become null. Strings are pure
// ASCII whatever bytes they carry (text/byte_escape).
#pragma once

#include "text/quantity_text.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tavimo::sinks {

class JsonObject {
public:
    JsonObject& add(std::string_view key, std::string_view text);
    JsonObject& add(std::string_view key, const char* text) { return add(key, std::string_view(text)); }
    JsonObject& add(std::string_view key, long long number);
    JsonObject& add(std::string_view key, int number) { return add(key, static_cast<long long>(number)); }
    JsonObject& add(std::string_view key, std::uint64_t number);
    JsonObject& add(std::string_view key, double number, int decimals = -1); // -1: shortest exact form
    // With the quantity's decimals (text/quantity_text).
    JsonObject& add(std::string_view key, double number, text::Quantity q)
    {
        return add(key, number, text::decimalsOf(q));
    }
    JsonObject& add(std::string_view key, bool flag);
    JsonObject& addNull(std::string_view key);
    // A value already in JSON (an array or object built elsewhere).
    JsonObject& addRaw(std::string_view key, std::string_view json);

    // The object, "{...}", without a line end.
    std::string text() const { return body_ + "}"; }

private:
    void key(std::string_view k);
    std::string body_ = "{";
};

// The bytes as a JSON string literal, quotes included.
std::string jsonString(std::string_view bytes);

} // namespace tavimo::sinks
