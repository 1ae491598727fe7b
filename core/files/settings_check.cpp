/*
 * Checks a parsed settings or configuration document without changing it. A Checker walks fixed
 * lists of keys: the calculation entries, each controller's common fields and the fields of each
 * of its memories, and then the configuration's ENVIRONMENT, RS232C and SETTING_ENVIRONMENT keys.
 * For each key that is present but does not parse, or lies outside its span, it appends a
 * ValueProblem. The "allowed" text is built from the same limits used for the test. Missing keys
 * are skipped. Because of that, a settings file without configuration sections yields no
 * configuration problems.
 */
#include "files/settings_check.h"

#include "files/app_config.h"
#include "files/ini_values.h"
#include "files/settings_sections.h"
#include "link/commands.h"
#include "link/line_settings.h"
#include "settings/field_table.h"
#include "settings/head_initialization.h"

#include <climits>
#include <optional>

namespace tavimo::files {

using namespace tavimo::settings;

namespace {

// Text for an inclusive range: (3,3) gives "only 3", (0,1) "0 or 1", (0,LLONG_MAX) "0 or more",
// (0,5) "0 to 5".
std::string span(long long min, long long max)
{
    if (max == min) return "only " + std::to_string(min);
    if (max == min + 1) return std::to_string(min) + " or " + std::to_string(max);
    if (max == LLONG_MAX) return std::to_string(min) + " or more";
    return std::to_string(min) + " to " + std::to_string(max);
}

// Keeps a reference to the document, so the document must outlive the Checker; problems grow in
// the order the checks are called.
class Checker {
public:
    explicit Checker(const IniDocument& doc) : doc_(doc) {}

    // An integer key: it must parse and lie in min..max.
    std::optional<std::int32_t> integer(const std::string& section, std::string_view key, long long min,
                                        long long max, ValueProblemKind outside = ValueProblemKind::NotInList)
    {
        const auto text = doc_.value(section, key);
        if (!text) return std::nullopt;
        const auto v = parseInteger(*text);
        if (!v) {
            add(section, key, *text, span(min, max), ValueProblemKind::DoesNotParse);
            return std::nullopt;
        }
        // The bounds are long long so LLONG_MAX can mean "no upper limit". A value outside the
        // bounds is reported but still returned. outside defaults to NotInList for list indexes;
        // numeric ranges pass OutOfRange.
        if (*v < min || *v > max) add(section, key, *text, span(min, max), outside);
        return v;
    }

    // Any integer is a valid value (booleans, check-code modes, timeout rows).
    void anyInteger(const std::string& section, std::string_view key, std::string_view allowed)
    {
        const auto text = doc_.value(section, key);
        // Only parsing is tested; any int32 is accepted.
        if (text && !parseInteger(*text)) add(section, key, *text, std::string(allowed), ValueProblemKind::DoesNotParse);
    }

    void decimal(const std::string& section, const MemoryField& f, double headRange)
    {
        const auto text = doc_.value(section, f.name);
        if (!text) return;
        // The allowed text comes from fieldLimits, while the test itself is fitsField, both for
        // the same head range.
        const FieldLimits l = fieldLimits(f, headRange);
        const std::string allowed = formatDecimal(l.min) + " to " + formatDecimal(l.max);
        const auto v = parseDecimal(*text);
        if (!v)
            add(section, f.name, *text, allowed, ValueProblemKind::DoesNotParse);
        else if (!fitsField(f, *v, headRange))
            add(section, f.name, *text, allowed, ValueProblemKind::OutOfRange);
    }

    void code(const std::string& section, std::string_view key)
    {
        const auto text = doc_.value(section, key);
        // An empty value is accepted without asking validHeadCode.
        if (text && !text->empty() && !link::validHeadCode(std::string(*text)))
            add(section, key, *text, "empty or 10 characters", ValueProblemKind::NotACode);
    }

    std::vector<ValueProblem> problems;

private:
    void add(const std::string& section, std::string_view key, std::string_view value, std::string allowed,
             ValueProblemKind kind)
    {
        problems.push_back({section, std::string(key), std::string(value), std::move(allowed), kind});
    }

    const IniDocument& doc_;
};

// Shared "allowed" text for on/off keys, which readBool treats as any integer.
constexpr const char* kFlag = "an integer (0: off, other: on)";

void checkCalculations(Checker& c)
{
    for (int i = 0; i < kCalculationCount; ++i) {
        const std::string s = calculationSectionName(i);
        c.anyInteger(s, "ENABLED", kFlag);
        c.integer(s, "MODE", 0, kCalculationModeCount - 1);
        c.integer(s, "ID_A", 0, kControllerCount - 1);
        c.integer(s, "ID_B", 0, kControllerCount - 1);
    }
}

// The head type the reader takes for the controller: the ranges of its
// decimals follow it.
int headTypeOf(const IniDocument& doc, int id)
{
    const auto text = doc.value(controllerSectionName(id), "SENSOR_TYPE");
    // A missing or unparsable SENSOR_TYPE counts as type 0.
    return text ? parseInteger(*text).value_or(0) : 0;
}

void checkController(Checker& c, const IniDocument& doc, int id)
{
    const std::string s = controllerSectionName(id);
    for (const CommonField& f : commonFields()) {
        switch (f.kind) {
        case CommonFieldKind::List: c.integer(s, f.name, 0, f.itemCount - 1); break;
        case CommonFieldKind::Flag: c.anyInteger(s, f.name, kFlag); break;
        case CommonFieldKind::Code: c.code(s, f.name); break;
        }
    }
    // The range is worked out once per controller from its common section and applies to all its
    // memories.
    const double R = headRangeForType(headTypeOf(doc, id));
    for (int m = 0; m < kMemoryCount; ++m) {
        const std::string ms = memorySectionName(id, m);
        for (const MemoryField& f : memoryFields()) {
            if (f.kind == MemoryFieldKind::List)
                c.integer(ms, f.name, 0, f.itemCount - 1);
            else
                c.decimal(ms, f, R);
        }
    }
}

// The configuration's own keys, where the file is a configuration file.
void checkConfiguration(Checker& c)
{
    // These run for every document, so a settings file without ENVIRONMENT or RS232C simply finds
    // every key missing.
    const std::string env = "ENVIRONMENT", port = "RS232C";
    for (const char* key : {"MAIN_TOP", "MAIN_LEFT", "MESUREDISP_TOP", "MESUREDISP_LEFT"})
        c.anyInteger(env, key, "an integer");
    c.integer(env, "CONTROLER_PAGE", 0, kControllerCount - 1);
    c.integer(env, "TAB_PAGE", 0, kTabPageCount - 1);
    // One flag per controller: CONTCHECK0 to CONTCHECK(kControllerCount-1).
    for (int i = 0; i < kControllerCount; ++i) c.anyInteger(env, "CONTCHECK" + std::to_string(i), kFlag);
    c.integer(env, "CSV_SEPARATOR", 0, kCsvSeparatorCount - 1);
    c.integer(env, "DECIMAL_SEPARATOR", 0, kDecimalSeparatorCount - 1);
    c.anyInteger(env, "DEBUG", kFlag);
    c.anyInteger(env, "PRODUCT", kFlag);
    // Numeric settings are reported as OutOfRange, while choice indexes use the NotInList default.
    c.integer(env, "INTERVAL", 0, kPollDividerMax, ValueProblemKind::OutOfRange);
    c.integer(env, "PRIORITY", kPriorityMin, kPriorityMax, ValueProblemKind::OutOfRange);
    c.integer(env, "SEND_INTERVAL", 0, kSendIntervalMaxMs, ValueProblemKind::OutOfRange);
    c.integer(port, "COM", 0, LLONG_MAX);
    // The size is cast before subtracting, so an empty choice list gives -1 and every value is
    // reported instead of the bound wrapping around.
    c.integer(port, "SPEED", 0, static_cast<long long>(link::kSpeedChoices.size()) - 1);
    c.integer(port, "PARITY", 0, static_cast<long long>(link::kParityChoices.size()) - 1);
    c.integer(port, "STOP_BIT", 0, static_cast<long long>(link::kStopChoices.size()) - 1);
    c.anyInteger(port, "TIMEOUT", "an integer (a row of the timeout table)");
    c.anyInteger(port, "BCC", "an integer (0 \"**\", 1 XOR, other: no check code)");
    c.integer("SETTING_ENVIRONMENT", "VERSION_INDEX", 0, kVersionChoiceCount - 1);
}

} // namespace

std::string_view problemText(ValueProblemKind kind)
{
    switch (kind) {
    case ValueProblemKind::DoesNotParse: return "does not parse (the default is used)";
    case ValueProblemKind::NotInList: return "not in the list";
    case ValueProblemKind::OutOfRange: return "out of range";
    case ValueProblemKind::NotACode: return "not a head code";
    }
    // Reached only for a value outside the four enumerators.
    return "";
}

std::vector<ValueProblem> checkSettingsDocument(const IniDocument& doc)
{
    Checker c(doc);
    checkCalculations(c);
    // Problems come out as calculations first, then each controller's common section followed by
    // its memories, then the configuration keys.
    for (int id = 0; id < kControllerCount; ++id) checkController(c, doc, id);
    checkConfiguration(c);
    return std::move(c.problems);
}

std::string describeProblem(const ValueProblem& p)
{
    // A decimal example: "CONTROLLER0-1 X=abc: does not parse (the default is used); allowed "
    // followed by the field's limits.
    return p.section + " " + p.key + "=" + p.value + ": " + std::string(problemText(p.kind)) + "; allowed " +
           p.allowed;
}

} // namespace tavimo::files
