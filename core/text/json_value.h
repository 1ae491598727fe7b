// A JSON document read strictly (RFC 8259) into values, for the small files
// this program writes and reads back. Bounded: nesting at most kMaxDepth;
// the caller bounds the text's size. A document that does not read gives a
// message with the byte offset where it stops.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavimo::text {

class JsonValue {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    Kind kind() const { return kind_; }
    bool isNumber() const { return kind_ == Kind::Number; }
    bool isString() const { return kind_ == Kind::String; }
    bool isArray() const { return kind_ == Kind::Array; }
    bool isObject() const { return kind_ == Kind::Object; }
    bool isBool() const { return kind_ == Kind::Bool; }

    double number() const { return number_; }
    bool flag() const { return flag_; }
    const std::string& string() const { return string_; }
    const std::vector<JsonValue>& items() const { return items_; }
    // An object's member, or nothing.
    const JsonValue* find(std::string_view key) const;

private:
    friend class JsonParser;
    Kind kind_ = Kind::Null;
    double number_ = 0;
    bool flag_ = false;
    std::string string_;
    std::vector<JsonValue> items_;
    std::map<std::string, JsonValue, std::less<>> members_;
};

constexpr int kMaxJsonDepth = 16;

// The whole text as one value, or nothing and `error` saying where and why.
std::optional<JsonValue> parseJson(std::string_view text, std::string& error);

} // namespace tavimo::text
