/*
 * Escapes arbitrary bytes in three ways. jsonEscaped and readableText share one strict UTF-8
 * decoder: jsonEscaped gives pure-ASCII JSON string contents, while readableText keeps well-formed
 * characters and hex-escapes the rest. printableText hex-escapes every byte outside printable
 * ASCII.
 */
#include "text/byte_escape.h"

namespace tavimo::text {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void appendU16(std::string& out, unsigned unit)
{
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

// Length of the well-formed UTF-8 character at `at` and its code point, or
// 0 when the bytes there are not one (overlong forms and surrogates too).
std::size_t utf8Character(std::string_view s, std::size_t at, unsigned& cp)
{
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned lead = b(at);
    std::size_t n = 0;
    unsigned min = 0;
    // Lead bytes 0xC0 and 0xC1 could only start overlong two-byte forms, and leads from 0xF5 up
    // lie above U+10FFFF, so all of them fall to the final else.
    if (lead >= 0xC2 && lead <= 0xDF) { n = 2; cp = lead & 0x1F; min = 0x80; }
    else if (lead >= 0xE0 && lead <= 0xEF) { n = 3; cp = lead & 0x0F; min = 0x800; }
    else if (lead >= 0xF0 && lead <= 0xF4) { n = 4; cp = lead & 0x07; min = 0x10000; }
    else return 0;
    if (at + n > s.size()) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(at + i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(at + i) & 0x3F);
    }
    // Overlong three- and four-byte forms decode below min, and decoded surrogates cannot stand as
    // characters.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

} // namespace

std::string jsonEscaped(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + 8);
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80) {
            unsigned cp = 0;
            const std::size_t n = utf8Character(bytes, i, cp);
            if (n == 0) {
                // A stray byte goes out as the code point of the same value. Only that byte is
                // consumed, so a following continuation byte is judged on its own.
                appendU16(out, c);
                ++i;
            } else if (cp >= 0x10000) {
                // U+1F600 gives D83D then DE00: the top ten bits of cp - 0x10000 are added to
                // D800, the low ten to DC00.
                appendU16(out, 0xD800 + ((cp - 0x10000) >> 10));
                appendU16(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
                i += n;
            } else {
                appendU16(out, cp);
                i += n;
            }
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) appendU16(out, c);
            else out += static_cast<char>(c);
        }
        ++i;
    }
    return out;
}

namespace {

void appendHexByte(std::string& out, unsigned char c)
{
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
}

} // namespace

std::string readableText(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            if ((c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n') out += static_cast<char>(c);
            else appendHexByte(out, c);
            ++i;
            continue;
        }
        unsigned cp = 0;
        const std::size_t n = utf8Character(bytes, i, cp);
        // A cp below 0xA0 catches the C1 controls U+0080..U+009F, which are well-formed UTF-8 yet
        // are escaped like malformed bytes.
        if (n == 0 || cp < 0xA0 || cp == 0xFFFE || cp == 0xFFFF) {
            // A malformed lead consumes one byte; a rejected well-formed character has all n of
            // its bytes escaped.
            const std::size_t end = n == 0 ? i + 1 : i + n;
            for (; i < end; ++i) appendHexByte(out, static_cast<unsigned char>(bytes[i]));
            continue;
        }
        out.append(bytes.substr(i, n));
        i += n;
    }
    return out;
}

std::string printableText(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7F) {
            out += ch;
        } else {
            appendHexByte(out, c);
        }
    }
    return out;
}

} // namespace tavimo::text
