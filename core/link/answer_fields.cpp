/*
 * Checks the controllers' answer strings against fixed field shapes and turns them into numbers.
 * The digit parsing is done by parseHexField, parseIntegerField and parseDecimalField; these
 * functions add the width, echo and separator rules around them. formIntDigits and formDecimals
 * give each encoding's form, and the single-field parsers pass the integer width on. Answers with
 * several fields are cut at fixed offsets before each piece is parsed, so a shifted byte fails the
 * whole answer.
 */
#include "link/answer_fields.h"

#include <climits>

namespace tavimo::link {

namespace {
constexpr std::size_t kFieldWidth = 9;
constexpr std::size_t kFirstFieldAt = 2; // after the selector and ":"
// Widest integer part of a 9-character decimal field ("0000.8000").
constexpr int kFieldIntDigits = 4;

// True only when the first byte is the selector's digit; a selector outside 0..9 has no single
// digit and never matches.
bool echoes(std::string_view data, int selector)
{
    return selector >= 0 && selector <= 9 && !data.empty() && data[0] == static_cast<char>('0' + selector);
}
} // namespace

int formIntDigits(Encoding e)
{
    switch (e) {
    case Encoding::H: return 1;
    case Encoding::D6: return 6;
    case Encoding::D5: return 6; // read as D6
    case Encoding::S9: return 3;
    case Encoding::U9: return 4;
    case Encoding::U6: return 2;
    }
    return 0;
}

std::optional<long long> integerAnswer(std::string_view data, Encoding e)
{
    const auto v = e == Encoding::H ? parseHexField(data, formIntDigits(e)) : parseIntegerField(data, formIntDigits(e));
    // The parsed value may be wider than an int; one outside INT_MIN..INT_MAX is rejected, not
    // narrowed.
    if (!v || *v < INT_MIN || *v > INT_MAX) return std::nullopt;
    return v;
}

int formDecimals(Encoding e)
{
    switch (e) {
    case Encoding::S9:
    case Encoding::U9: return 4;
    case Encoding::U6: return 3;
    default: return -1; // integers
    }
}

std::optional<double> decimalAnswer(std::string_view data, Encoding e)
{
    return parseDecimalField(data, false, formIntDigits(e));
}

std::optional<double> measuredValueAnswer(std::string_view data)
{
    // The measured value always comes in its form: a sign, three digits, a
    // point and four decimals. One longer or shorter lost or gained a byte
    // on the line (without a check code nothing else tells): no value.
    constexpr std::size_t kPointAt = 4;
    // Width 4 + 1 + 4 = 9: a sign and three digits before the point at index 4, then four
    // decimals.
    const std::size_t width = kPointAt + 1 + static_cast<std::size_t>(formDecimals(Encoding::S9));
    if (data.size() != width || data[kPointAt] != '.') return std::nullopt;
    return decimalAnswer(data, Encoding::S9);
}

std::optional<std::pair<int, int>> twoFieldAnswer(std::string_view data, std::size_t firstWidth,
                                                  std::size_t secondWidth)
{
    if (data.size() != firstWidth + secondWidth) return std::nullopt;
    const auto a = parseHexField(data.substr(0, firstWidth), static_cast<int>(firstWidth));
    const auto b = parseHexField(data.substr(firstWidth), static_cast<int>(secondWidth));
    if (!a || !b) return std::nullopt;
    return std::pair{static_cast<int>(*a), static_cast<int>(*b)};
}

std::optional<int> selectedDigitAnswer(std::string_view data, int selector)
{
    // Example: selector 1 and answer "10" give the pair (1, 0); the first digit must equal 1, and
    // 0 is returned.
    const auto v = twoFieldAnswer(data, 1, 1);
    if (!v || !echoes(data, selector)) return std::nullopt;
    return v->second;
}

std::optional<std::vector<double>> decimalFieldsAnswer(std::string_view data, int selector, std::size_t count)
{
    if (count == 0 || data.size() < kFirstFieldAt + 1) return std::nullopt;
    if (!echoes(data, selector) || data[1] != ':') return std::nullopt;
    std::vector<double> values;
    std::size_t at = kFirstFieldAt;
    for (std::size_t i = 0; i < count; ++i) {
        const bool last = i + 1 == count;
        // Reached when the data ends before the next field starts, for example right after a
        // separator blank.
        if (at >= data.size()) return std::nullopt;
        std::string_view field = data.substr(at, last ? std::string_view::npos : kFieldWidth);
        if (!last && (field.size() != kFieldWidth || at + kFieldWidth >= data.size() || data[at + kFieldWidth] != ' '))
            return std::nullopt;
        const auto v = parseDecimalField(field, true, kFieldIntDigits);
        if (!v) return std::nullopt;
        values.push_back(*v);
        // Example: with count 2 and "1:0012.5000 -003.2000", the first field spans offsets 2 to
        // 10, the blank sits at 11 and the last field starts at 12.
        at += kFieldWidth + 1;
    }
    return values;
}

std::optional<std::string_view> selectedTextAnswer(std::string_view data, int selector)
{
    if (!echoes(data, selector)) return std::nullopt;
    // The text is everything after the echoed digit; no colon is expected here.
    return data.substr(1);
}

} // namespace tavimo::link
