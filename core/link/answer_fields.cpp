#include "link/answer_fields.h"

#include "link/encoding.h"

namespace tavimo::link {

namespace {
constexpr std::size_t kFieldWidth = 9;
constexpr std::size_t kFirstFieldAt = 2; // after the selector and ":"
} // namespace

std::optional<long long> hexAnswer(std::string_view data)
{
    return parseHexField(data);
}

std::optional<long long> integerAnswer(std::string_view data)
{
    return parseIntegerField(data);
}

std::optional<double> decimalAnswer(std::string_view data)
{
    return parseDecimalField(data);
}

std::optional<std::pair<int, int>> twoFieldAnswer(std::string_view data, std::size_t firstWidth,
                                                  std::size_t secondWidth)
{
    if (data.size() != firstWidth + secondWidth) return std::nullopt;
    const auto a = parseHexField(data.substr(0, firstWidth));
    const auto b = parseHexField(data.substr(firstWidth));
    if (!a || !b) return std::nullopt;
    return std::pair{static_cast<int>(*a), static_cast<int>(*b)};
}

std::optional<std::vector<double>> decimalFieldsAnswer(std::string_view data, std::size_t count)
{
    if (count == 0 || data.size() < kFirstFieldAt + 1) return std::nullopt;
    if (!parseHexDigit(data[0]) || data[1] != ':') return std::nullopt;
    std::vector<double> values;
    std::size_t at = kFirstFieldAt;
    for (std::size_t i = 0; i < count; ++i) {
        const bool last = i + 1 == count;
        if (at >= data.size()) return std::nullopt;
        std::string_view field = data.substr(at, last ? std::string_view::npos : kFieldWidth);
        if (!last && (field.size() != kFieldWidth || at + kFieldWidth >= data.size() || data[at + kFieldWidth] != ' '))
            return std::nullopt;
        const auto v = parseDecimalField(field, true);
        if (!v) return std::nullopt;
        values.push_back(*v);
        at += kFieldWidth + 1;
    }
    return values;
}

} // namespace tavimo::link
