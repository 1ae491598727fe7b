/*
 * Builds JSON text. jsonString quotes and escapes a string. JsonObject adds key and value pairs to
 * its body: each add writes the key through key(), then its value, and returns the object so that
 * calls can be chained.
 */
#include "sinks/json_object.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tavimo::sinks {

std::string jsonString(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += buf;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

void JsonObject::key(std::string_view k)
{
    // A body of at most one character counts as holding no member yet, so a comma comes before
    // every key except the first.
    if (body_.size() > 1) body_ += ",";
    body_ += jsonString(k);
    body_ += ":";
}

JsonObject& JsonObject::add(std::string_view k, std::string_view text)
{
    key(k);
    body_ += jsonString(text);
    return *this;
}

JsonObject& JsonObject::add(std::string_view k, long long number)
{
    key(k);
    body_ += std::to_string(number);
    return *this;
}

JsonObject& JsonObject::add(std::string_view k, std::uint64_t number)
{
    key(k);
    body_ += std::to_string(number);
    return *this;
}

JsonObject& JsonObject::add(std::string_view k, double number, int decimals)
{
    key(k);
    // JSON has no NaN or infinity, so such values are written as null.
    if (!std::isfinite(number)) {
        body_ += "null";
        return *this;
    }
    char buf[64];
    // A negative decimals gives the shortest text that reads back as the same double. Otherwise
    // the number is written in fixed notation, so 2.5 with 3 decimals gives 2.500.
    const auto r = decimals < 0 ? std::to_chars(buf, buf + sizeof buf, number)
                                : std::to_chars(buf, buf + sizeof buf, number, std::chars_format::fixed, decimals);
    body_.append(buf, r.ptr);
    return *this;
}

JsonObject& JsonObject::add(std::string_view k, bool flag)
{
    key(k);
    body_ += flag ? "true" : "false";
    return *this;
}

JsonObject& JsonObject::addNull(std::string_view k)
{
    key(k);
    body_ += "null";
    return *this;
}

JsonObject& JsonObject::addRaw(std::string_view k, std::string_view json)
{
    key(k);
    body_ += json;
    return *this;
}

} // namespace tavimo::sinks
