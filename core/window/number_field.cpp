/*
 * Sets the rules of a numeric text field: the value range and default, how values become text,
 * which typed keys and pastes are let through, what text remains when focus leaves, and when an
 * edit counts as settled. make builds a spec and normalises its bounds and default; the figure
 * string sets the shown decimals. While the user types, filterKey and pasteAllowed judge each edit
 * by the text it would produce, and classifyText feeds SettleCounter, whose tick signals a settled
 * in-range text. leaveField gives the final text.
 */
#include "window/number_field.h"

#include "text/decimal_text.h"

#include <charconv>
#include <cmath>

namespace tavimo::window {

// Example: min 5, max 2, default 7 becomes min 5, max 5, default 5. A NaN min becomes 0, and a
// default outside the range goes to max.
void NumberFieldSpec::normalise()
{
    if (!std::isfinite(min)) min = 0;
    if (!std::isfinite(max)) max = min;
    if (max < min) max = min;
    if (!std::isfinite(defaultValue) || defaultValue < min || defaultValue > max) defaultValue = max;
}

NumberFieldSpec NumberFieldSpec::make(double min, double max, double defaultValue, std::string figure, bool integer,
                                      bool plus)
{
    NumberFieldSpec s;
    s.min = min;
    s.max = max;
    s.defaultValue = defaultValue;
    s.figure = std::move(figure);
    s.integer = integer;
    s.plus = plus;
    s.normalise();
    return s;
}

// Counts the '0' and '#' characters right after the first dot and stops at any other character.
// "0.00" gives 2, "0.0#0" gives 3, "0.0x" gives 1, and a figure with no dot gives 0.
int NumberFieldSpec::decimals() const
{
    const auto dot = figure.find('.');
    if (dot == std::string::npos) return 0;
    int n = 0;
    for (std::size_t i = dot + 1; i < figure.size() && (figure[i] == '0' || figure[i] == '#'); ++i) ++n;
    return n;
}

std::string formatNumber(const NumberFieldSpec& spec, double value)
{
    if (!std::isfinite(value)) value = 0;
    // The one rounding of shown decimals: the value's shortest text, half
    // away from zero at the figure's decimals (0.00035 -> "0.0004").
    return spec.integer ? text::fixedText(std::trunc(value), 0) : text::fixedText(value, spec.decimals());
}

std::string textForValue(const NumberFieldSpec& spec, double value)
{
    // Integer fields compare against truncated bounds: with max 9.7, the value 9.9 truncates to 9,
    // fits, and shows "9". A non-finite value becomes NaN, fails the test, and shows the default.
    if (spec.integer) {
        const double v = std::isfinite(value) ? std::trunc(value) : std::nan("");
        const bool fits = v >= std::trunc(spec.min) && v <= std::trunc(spec.max);
        return formatNumber(spec, fits ? v : spec.defaultValue);
    }
    return formatNumber(spec, inRange(spec, value) ? value : spec.defaultValue);
}

// Accepts only an optional leading minus, digits and, for non-integer fields, at most one dot. A
// plus sign, spaces or an exponent make it fail. "-" and "." alone fail because they have no
// digits.
std::optional<double> parseNumber(std::string_view text, bool integer)
{
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    int digits = 0;
    int dots = 0;
    for (std::size_t k = i; k < text.size(); ++k) {
        const char c = text[k];
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' && !integer && dots == 0)
            ++dots;
        else
            return std::nullopt;
    }
    if (digits == 0) return std::nullopt;
    // from_chars does not take "1." or ".5" in every library; give it a
    // complete number text.
    std::string normal(text);
    // "1." becomes "1", ".5" becomes "0.5", and "-.5" becomes "-0.5" before parsing.
    if (normal.back() == '.') normal.pop_back();
    const auto dot = normal.find('.');
    if (dot != std::string::npos && (dot == 0 || normal[dot - 1] == '-')) normal.insert(normal.begin() + dot, '0');
    double v = 0;
    const char* first = normal.data();
    const char* last = normal.data() + normal.size();
    const auto [ptr, ec] = std::from_chars(first, last, v);
    // A text too large for a double makes from_chars report an error, so it yields nothing.
    if (ec != std::errc() || ptr != last || !std::isfinite(v)) return std::nullopt;
    return v;
}

double valueOfText(const NumberFieldSpec& spec, std::string_view text)
{
    return parseNumber(text, spec.integer).value_or(spec.defaultValue);
}

bool inRange(const NumberFieldSpec& spec, double value)
{
    return std::isfinite(value) && value >= spec.min && value <= spec.max;
}

TextState classifyText(const NumberFieldSpec& spec, std::string_view text)
{
    // "" and "-" count as Empty, a text still being typed, rather than Unreadable.
    if (text.empty() || text == "-") return TextState::Empty;
    const auto v = parseNumber(text, spec.integer);
    if (!v) return TextState::Unreadable;
    return inRange(spec, *v) ? TextState::InRange : TextState::OutOfRange;
}

// Checks shape only, not range. An empty text, "-" or "." passes, a second dot fails, and a
// leading minus fails when spec.plus is set.
bool wellFormedText(const NumberFieldSpec& spec, std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        if (spec.plus) return false;
        ++i;
    }
    int dots = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') continue;
        if (c == '.' && !spec.integer && dots++ == 0) continue;
        return false;
    }
    return true;
}

std::string replaceSelection(std::string_view text, Selection sel, std::string_view inserted)
{
    const auto size = static_cast<int>(text.size());
    // Start and length are clamped to the text: on "123", start 5 with length 2 becomes start 3
    // with length 0, so the insertion is appended.
    int start = sel.start < 0 ? 0 : (sel.start > size ? size : sel.start);
    int length = sel.length < 0 ? 0 : sel.length;
    if (start + length > size) length = size - start;
    std::string out(text.substr(0, static_cast<std::size_t>(start)));
    out += inserted;
    out += text.substr(static_cast<std::size_t>(start + length));
    return out;
}

KeyDecision filterKey(const NumberFieldSpec& spec, std::string_view text, Selection sel, char typed)
{
    if (typed == '\r' || typed == '\n') return {KeyAction::FocusNext, 0};
    if (typed == 0x1b) return {KeyAction::Clear, 0};
    // A comma is treated as a dot for every check that follows.
    if (typed == ',') typed = '.';
    if (typed >= '0' && typed <= '9') return {KeyAction::Insert, typed};
    if (typed == '.') {
        if (spec.integer) return {KeyAction::Refuse, 0};
        const std::string rest = replaceSelection(text, sel, "");
        // The dot test uses the text with the selection removed, so selecting the old dot and
        // typing a new one is allowed.
        if (rest.find('.') != std::string::npos) return {KeyAction::Refuse, 0};
        return {KeyAction::Insert, '.'};
    }
    if (typed == '-') {
        if (spec.plus) return {KeyAction::Refuse, 0};
        // A minus is considered only on an empty field, with the whole text selected, or when the
        // text still equals the figure.
        const bool whole = text.empty() || (sel.start <= 0 && sel.length >= static_cast<int>(text.size()));
        if (!(whole || text == spec.figure)) return {KeyAction::Refuse, 0};
        // Only where the minus ends up in front: "0.00" with the caret at
        // its end would otherwise become the unreadable "0.00-".
        if (!wellFormedText(spec, replaceSelection(text, sel, "-"))) return {KeyAction::Refuse, 0};
        return {KeyAction::Insert, '-'};
    }
    return {KeyAction::Refuse, 0};
}

bool pasteAllowed(const NumberFieldSpec& spec, std::string_view text, Selection sel, std::string_view clipboard)
{
    // The range test applies to the clipboard number alone; the combined text is only checked for
    // shape.
    std::string clip(clipboard);
    for (char& c : clip)
        if (c == ',') c = '.';
    const auto v = parseNumber(clip, spec.integer);
    if (!v || !inRange(spec, *v)) return false;
    return wellFormedText(spec, replaceSelection(text, sel, clip));
}

LeaveResult leaveField(const NumberFieldSpec& spec, std::string_view text)
{
    const std::string defaultText = formatNumber(spec, spec.defaultValue);
    // An empty text or "-" yields the default text with true. An unreadable or out-of-range text
    // yields the default text with false.
    std::string t = (text.empty() || text == "-") ? defaultText : std::string(text);
    const auto v = parseNumber(t, spec.integer);
    if (v && inRange(spec, *v)) {
        // Rounding to the figure can step over a bound (99.99995 with
        // "0.0000"); the shown text must stay inside the range.
        std::string shown = formatNumber(spec, *v);
        const auto s = parseNumber(shown, spec.integer);
        const double scale = std::pow(10.0, spec.integer ? 0 : spec.decimals());
        // With a max of 99.9999 and figure "0.0000", a text that shows "100.0000" is replaced by
        // the max cut down to four decimals.
        if (s && *s > spec.max) shown = formatNumber(spec, std::floor(spec.max * scale) / scale);
        if (s && *s < spec.min) shown = formatNumber(spec, std::ceil(spec.min * scale) / scale);
        return {shown, true};
    }
    return {defaultText, false};
}

void SettleCounter::textChanged(TextState state)
{
    // An in-range text starts the count again at 1, an unreadable or out-of-range text cancels it,
    // and an empty text leaves it as it is.
    switch (state) {
    case TextState::Empty:
        break;
    case TextState::Unreadable:
    case TextState::OutOfRange:
        pending_ = 0;
        break;
    case TextState::InRange:
        pending_ = 1;
        break;
    }
}

bool SettleCounter::tick()
{
    // Traced from an in-range change: the first tick makes 2, the second makes 3, and the third
    // returns true and resets to 0. Each new in-range change restarts the three ticks.
    bool due = false;
    if (pending_ == 3) {
        pending_ = 0;
        due = true;
    }
    if (pending_ > 0) ++pending_;
    return due;
}

} // namespace tavimo::window
