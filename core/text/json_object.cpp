/*
 * Builds one JSON object as text, member by member: each add overload writes its key through
 * key(), which puts a comma before every member but the first, then appends the value's JSON form,
 * and text() closes the brace. Strings go inside quotes after jsonEscaped.
 */
#include "text/json_object.h"

#include "text/byte_escape.h"
#include "text/decimal_text.h"

#include <cmath>

namespace tavimo::sinks {

std::string jsonString(std::string_view bytes)
{
    return "\"" + text::jsonEscaped(bytes) + "\"";
}

void JsonObject::key(std::string_view k)
{
    // body_ is only "{" until the first member is written, so the comma comes only from the second
    // member on.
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
    // JSON has no NaN or infinity, so a non-finite number is written as null whatever the decimals
    // asked for.
    if (!std::isfinite(number)) {
        body_ += "null";
        return *this;
    }
    body_ += decimals < 0 ? text::shortestText(number) : text::fixedText(number, decimals);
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
