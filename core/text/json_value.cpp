/*
 * Reads a whole JSON text into a JsonValue tree by recursive descent. document() reads one value
 * and allows only whitespace after it; otherwise it builds the error from the byte offset where
 * reading stopped and the first reason recorded. value() picks the kind from the first byte and
 * recurses through array() and object() with a depth count. Strings are decoded to UTF-8 and
 * numbers to double. The parser holds only the text, the read position and that first reason.
 */
#include "text/json_value.h"

#include <charconv>
#include <cmath>

namespace tavimo::text {

const JsonValue* JsonValue::find(std::string_view key) const
{
    const auto it = members_.find(key);
    // The members map has a transparent comparator, so a string_view key is looked up without
    // building a std::string.
    return it == members_.end() ? nullptr : &it->second;
}

class JsonParser {
public:
    explicit JsonParser(std::string_view text) : s_(text) {}

    std::optional<JsonValue> document(std::string& error)
    {
        JsonValue v;
        if (value(v, 0)) {
            space();
            if (at_ == s_.size()) return v;
            fail("text after the document");
        }
        // The offset is where reading stopped: the failing byte, the extra text after the value,
        // or the start of a number that did not convert.
        error = "at byte " + std::to_string(at_) + ": " + why_;
        return std::nullopt;
    }

private:
    bool fail(const char* why)
    {
        // Keeps the first reason given, so a later fail call cannot replace the cause already
        // recorded.
        if (why_.empty()) why_ = why;
        return false;
    }
    void space()
    {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r')) ++at_;
    }
    bool word(std::string_view w)
    {
        // substr clamps at the end of the text, so "nul" at the very end compares unequal and
        // fails instead of reading past it.
        if (s_.substr(at_, w.size()) != w) return fail("not a JSON value");
        at_ += w.size();
        return true;
    }

    bool value(JsonValue& v, int depth)
    {
        // The root is read at depth 0 and each array or object adds one, so a number inside 16
        // nested arrays reaches depth 16 and is refused.
        if (depth >= kMaxJsonDepth) return fail("nested too deep");
        space();
        if (at_ >= s_.size()) return fail("the text ends early");
        switch (s_[at_]) {
        case 'n': v.kind_ = JsonValue::Kind::Null; return word("null");
        case 't': v.kind_ = JsonValue::Kind::Bool; v.flag_ = true; return word("true");
        case 'f': v.kind_ = JsonValue::Kind::Bool; v.flag_ = false; return word("false");
        case '"': v.kind_ = JsonValue::Kind::String; return string(v.string_);
        case '[': return array(v, depth);
        case '{': return object(v, depth);
        // Any other byte, a stray character included, goes to number(), which refuses it as not a
        // JSON value because no digits follow.
        default: v.kind_ = JsonValue::Kind::Number; return number(v.number_);
        }
    }

    bool number(double& out)
    {
        // The grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
        const std::size_t start = at_;
        const auto digits = [this] {
            const std::size_t from = at_;
            while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
            return at_ - from;
        };
        if (at_ < s_.size() && s_[at_] == '-') ++at_;
        const std::size_t intStart = at_;
        const std::size_t intDigits = digits();
        // A leading zero may only stand alone: "0.5" and "-0" read, while "012" and a bare "-"
        // fail.
        if (intDigits == 0 || (intDigits > 1 && s_[intStart] == '0')) return fail("not a JSON value");
        if (at_ < s_.size() && s_[at_] == '.') {
            ++at_;
            if (digits() == 0) return fail("a number without decimals after its point");
        }
        if (at_ < s_.size() && (s_[at_] == 'e' || s_[at_] == 'E')) {
            ++at_;
            if (at_ < s_.size() && (s_[at_] == '+' || s_[at_] == '-')) ++at_;
            if (digits() == 0) return fail("a number without exponent digits");
        }
        const auto r = std::from_chars(s_.data() + start, s_.data() + at_, out);
        // A conversion error, a result that does not end where the scan ended, or a non-finite
        // result puts at_ back at the number's start, so the error offset points at the number.
        if (r.ec != std::errc() || r.ptr != s_.data() + at_ || !std::isfinite(out)) {
            at_ = start;
            return fail("a number out of range");
        }
        return true;
    }

    bool hex4(unsigned& code)
    {
        if (at_ + 4 > s_.size()) return fail("the text ends early");
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = s_[at_++];
            code <<= 4;
            if (c >= '0' && c <= '9') code |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') code |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') code |= static_cast<unsigned>(c - 'A' + 10);
            else return fail("a bad \\u escape");
        }
        return true;
    }

    static void utf8(std::string& out, unsigned code)
    {
        // Encodes one code point as UTF-8: 0xE9 becomes the two bytes 0xC3 0xA9, and code points
        // from 0x10000 on take four bytes.
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    bool string(std::string& out)
    {
        ++at_; // the opening quote
        while (true) {
            if (at_ >= s_.size()) return fail("a string without its closing quote");
            const char c = s_[at_++];
            if (c == '"') return true;
            // Raw bytes below 0x20 must be escaped in JSON; every other byte, non-ASCII ones
            // included, is copied as it is.
            if (static_cast<unsigned char>(c) < 0x20) return fail("a control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= s_.size()) return fail("the text ends early");
            const char e = s_[at_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned code = 0;
                if (!hex4(code)) return false;
                if (code >= 0xD800 && code < 0xDC00) {
                    unsigned low = 0;
                    if (s_.substr(at_, 2) != "\\u") return fail("a lone surrogate");
                    at_ += 2;
                    if (!hex4(low)) return false;
                    if (low < 0xDC00 || low >= 0xE000) return fail("a lone surrogate");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code < 0xE000) {
                    return fail("a lone surrogate");
                }
                utf8(out, code);
                break;
            }
            default: return fail("a bad escape in a string");
            }
        }
    }

    bool array(JsonValue& v, int depth)
    {
        v.kind_ = JsonValue::Kind::Array;
        ++at_;
        space();
        // An empty array closes at once; otherwise a value must follow each comma, so "[1,]" fails
        // in value().
        if (at_ < s_.size() && s_[at_] == ']') return ++at_, true;
        while (true) {
            // The item is added first and filled in place; on failure the partly built array is
            // discarded along with the rest when document() returns nothing.
            v.items_.emplace_back();
            if (!value(v.items_.back(), depth + 1)) return false;
            space();
            if (at_ >= s_.size()) return fail("the text ends early");
            if (s_[at_] == ']') return ++at_, true;
            if (s_[at_++] != ',') return fail("expected ',' or ']'");
        }
    }

    bool object(JsonValue& v, int depth)
    {
        v.kind_ = JsonValue::Kind::Object;
        ++at_;
        space();
        if (at_ < s_.size() && s_[at_] == '}') return ++at_, true;
        while (true) {
            space();
            if (at_ >= s_.size()) return fail("the text ends early");
            if (s_[at_] != '"') return fail("expected a member name");
            std::string key;
            if (!string(key)) return false;
            space();
            if (at_ >= s_.size() || s_[at_++] != ':') return fail("expected ':'");
            JsonValue member;
            if (!value(member, depth + 1)) return false;
            // emplace refuses a key already present, so a duplicate member name fails the whole
            // document instead of replacing the earlier value.
            if (!v.members_.emplace(std::move(key), std::move(member)).second) return fail("a member named twice");
            space();
            if (at_ >= s_.size()) return fail("the text ends early");
            if (s_[at_] == '}') return ++at_, true;
            if (s_[at_++] != ',') return fail("expected ',' or '}'");
        }
    }

    std::string_view s_;
    std::size_t at_ = 0;
    std::string why_;
};

std::optional<JsonValue> parseJson(std::string_view text, std::string& error)
{
    return JsonParser(text).document(error);
}

} // namespace tavimo::text
