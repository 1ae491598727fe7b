/*
 * Saves control limits to a JSON file and reads them back strictly. limitsJson writes a header
 * (format, version, source files, time span) and one line per controller that has limits;
 * writeLimitsFile refuses to write when none has. readLimitsFile loads at most kMaxLimitsFileBytes
 * and passes the text to parseLimits, which checks each field through a Checker that puts the
 * first problem into the caller's error, then recomputes every controller's lines from their
 * centres and refuses values that disagree. limitsMismatch and readLimitsFileFor add the checks
 * for the subgroup size the limits will judge.
 */
#include "report/limits_file.h"

#include "files/file_bytes.h"
#include "recording/record_format.h"
#include "report/report_file.h"
#include "text/byte_escape.h"
#include "text/json_object.h"
#include "text/json_value.h"

#include <algorithm>
#include <cmath>

namespace tavimo::report {

namespace {

// What a limits file carries near its start.
constexpr std::string_view kMark = "\"format\":\"tavimo-spc-limits\"";

// The keys written here are the ones Checker::line reads back.
std::string lineJson(const spc::ChartLine& l)
{
    sinks::JsonObject o;
    o.add("lcl", l.lower).add("centre", l.centre).add("ucl", l.upper);
    return o.text();
}

// Precondition: a.limits holds a value; limitsJson passes only controllers that have limits.
std::string controllerJson(const spc::ControllerAnalysis& a)
{
    const spc::ChartLimits& l = *a.limits;
    sinks::JsonObject o;
    o.add("id", a.id).add("unit", a.volt ? "V" : "mm").add("chart", spc::chartKindName(l.kind));
    o.add("subgroup_size", l.n).add("baseline", static_cast<std::uint64_t>(a.baselineUsed));
    // At most kListedExclusions subgroup numbers are listed while excluded_count carries the full
    // number: 1500 exclusions write 1000 numbers and a count of 1500.
    std::string excluded = "[";
    for (std::size_t i = 0; i < a.excluded.size() && i < kListedExclusions; ++i)
        excluded += (i ? "," : "") + std::to_string(a.excluded[i]);
    o.add("excluded_count", static_cast<std::uint64_t>(a.excluded.size())).addRaw("excluded", excluded + "]");
    o.add("sigma_within", l.sigmaWithin);
    o.addRaw("location", lineJson(l.location)).addRaw("dispersion", lineJson(l.dispersion));
    return o.text();
}

// Turns a missing or wrongly typed JSON member into a message in error, prefixed by the readable
// file name and a location such as "ID3: "; it holds references to the name and the error string,
// so it must not outlive them.
class Checker {
public:
    Checker(const std::string& name, std::string& error) : name_(name), error_(error) {}

    // Always returns false so that a failing check can return it directly; each message replaces
    // any earlier one.
    bool fail(const std::string& why)
    {
        error_ = text::readableText(name_) + ": " + why;
        return false;
    }
    const text::JsonValue* member(const text::JsonValue& o, const char* key, const std::string& where)
    {
        const text::JsonValue* v = o.find(key);
        // A missing member leaves its message in error and returns null; callers stop at the null.
        if (!v) fail(where + "has no \"" + key + "\"");
        return v;
    }
    bool integer(const text::JsonValue& o, const char* key, double low, double high, long long& out,
                 const std::string& where)
    {
        const text::JsonValue* v = member(o, key, where);
        if (!v) return false;
        // Refused unless a number with no fraction inside [low, high]: for subgroup_size (1 to
        // 25), 2.5 and 26 both fail.
        if (!v->isNumber() || v->number() != std::floor(v->number()) || v->number() < low || v->number() > high)
            return fail(where + "\"" + key + "\" is not a whole number from " + std::to_string(static_cast<long long>(low)) +
                        " to " + std::to_string(static_cast<long long>(high)));
        out = static_cast<long long>(v->number());
        return true;
    }
    bool number(const text::JsonValue& o, const char* key, double& out, const std::string& where)
    {
        const text::JsonValue* v = member(o, key, where);
        if (!v) return false;
        if (!v->isNumber()) return fail(where + "\"" + key + "\" is not a number");
        out = v->number();
        return true;
    }
    bool line(const text::JsonValue& o, const char* key, spc::ChartLine& out, const std::string& where)
    {
        const text::JsonValue* v = member(o, key, where);
        if (!v) return false;
        if (!v->isObject()) return fail(where + "\"" + key + "\" is not an object with lcl, centre and ucl");
        const std::string inner = where + "\"" + key + "\" ";
        if (!number(*v, "lcl", out.lower, inner) || !number(*v, "centre", out.centre, inner) ||
            !number(*v, "ucl", out.upper, inner))
            return false;
        // A line written with ucl below lcl is refused here, before the formulas are compared.
        if (!(out.lower <= out.centre && out.centre <= out.upper))
            return fail(where + "\"" + key + "\": lcl, centre and ucl are not in order");
        return true;
    }

private:
    const std::string& name_;
    std::string& error_;
};

// Relative tolerance: with scale 250 values may differ by 2.5e-7; with any scale below 1, by 1e-9.
bool near(double a, double b, double scale) { return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(scale)}); }

bool sameLine(const spc::ChartLine& a, const spc::ChartLine& b, double scale)
{
    return near(a.lower, b.lower, scale) && near(a.centre, b.centre, scale) && near(a.upper, b.upper, scale);
}

} // namespace

const SavedControllerLimits* SavedLimits::of(int id) const
{
    for (const auto& c : controllers)
        if (c.id == id) return &c;
    return nullptr;
}

std::string limitsJson(const spc::SpcAnalysis& analysis)
{
    sinks::JsonObject head;
    head.add("format", kLimitsFormat).add("version", kLimitsVersion);
    std::string files = "[";
    // files.size() > 1 means something already follows the opening bracket, so commas go only
    // between names.
    for (const auto& f : analysis.files) files += (files.size() > 1 ? "," : "") + sinks::jsonString(f);
    head.addRaw("files", files + "]");
    // first and last are written together, so last must hold a value whenever first does; without
    // first both are null.
    if (analysis.first) head.add("first", sinks::isoLocalTime(*analysis.first)).add("last", sinks::isoLocalTime(*analysis.last));
    else head.addNull("first").addNull("last");
    std::string list;
    for (const auto& a : analysis.controllers)
        if (a.limits) list += (list.empty() ? "\n" : ",\n") + controllerJson(a);
    head.addRaw("controllers", "[" + list + "\n]");
    return head.text() + "\n";
}

bool writeLimitsFile(const std::filesystem::path& path, const spc::SpcAnalysis& analysis, std::string& error)
{
    // Checked before writeOwnFile is called, so this call leaves an existing file untouched when
    // no controller has limits.
    const bool any = std::any_of(analysis.controllers.begin(), analysis.controllers.end(),
                                 [](const spc::ControllerAnalysis& a) { return a.limits.has_value(); });
    if (!any) {
        // A file without limits could not be read back: none is written.
        error = text::readableText(path.string()) +
                ": not written: no controller has control limits (fewer than 2 subgroups with a spread)";
        return false;
    }
    return writeOwnFile(path, limitsJson(analysis), kMark, "limits file", error);
}

std::optional<SavedLimits> readLimitsFile(const std::filesystem::path& path, std::string& error)
{
    std::string bytes, detail;
    // After a failed read the size is asked only to tell a file over the limit from one that
    // cannot be read at all.
    if (files::readFileBytes(path, kMaxLimitsFileBytes, bytes, &detail) != files::FileError::None) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        error = text::readableText(path.string()) + ": " +
                (!ec && size > kMaxLimitsFileBytes
                     ? "is larger than a limits file can be (" + std::to_string(kMaxLimitsFileBytes) + " bytes)"
                     : "cannot be read" + (detail.empty() ? std::string() : ": " + detail));
        return std::nullopt;
    }
    return parseLimits(bytes, path.string(), error);
}

std::optional<SavedLimits> parseLimits(std::string_view text, const std::string& name, std::string& error)
{
    Checker check(name, error);
    // parseLimits accepts text directly, so the size limit is enforced here as well.
    if (text.size() > kMaxLimitsFileBytes) {
        check.fail("is larger than a limits file can be");
        return std::nullopt;
    }
    std::string why;
    const auto doc = text::parseJson(text, why);
    if (!doc) {
        check.fail("is not a limits file that reads whole (cut short or edited?): " + why);
        return std::nullopt;
    }
    // Anything that is not a JSON object with this format string is refused before the version is
    // looked at.
    const text::JsonValue* format = doc->isObject() ? doc->find("format") : nullptr;
    if (!format || !format->isString() || format->string() != kLimitsFormat) {
        check.fail("is not a limits file written by tavimo-cli spc --save-limits");
        return std::nullopt;
    }
    long long version = 0;
    // A text or fractional version gets the whole-number message rather than the version message.
    if (!check.integer(*doc, "version", 1, 1000000, version, "")) return std::nullopt;
    if (version != kLimitsVersion) {
        check.fail("is a limits file of version " + std::to_string(version) + ", this program reads version " +
                   std::to_string(kLimitsVersion));
        return std::nullopt;
    }
    SavedLimits out;
    // The files and time span are informational: a missing or non-string entry is skipped or left
    // empty instead of refusing the file.
    if (const auto* files = doc->find("files"); files && files->isArray())
        for (const auto& f : files->items())
            if (f.isString()) out.files.push_back(f.string());
    for (const auto& [key, field] : {std::pair{"first", &out.first}, std::pair{"last", &out.last}})
        if (const auto* v = doc->find(key); v && v->isString()) *field = v->string();
    const text::JsonValue* list = check.member(*doc, "controllers", "");
    if (!list) return std::nullopt;
    // Eight entries match the ID range 0 to 7 with each ID at most once.
    if (!list->isArray() || list->items().empty() || list->items().size() > 8) {
        check.fail("\"controllers\" is not a list of 1 to 8 controllers' limits");
        return std::nullopt;
    }
    for (std::size_t i = 0; i < list->items().size(); ++i) {
        const text::JsonValue& c = list->items()[i];
        std::string where = "controller " + std::to_string(i + 1) + " of the list: ";
        if (!c.isObject()) {
            check.fail(where + "is not an object");
            return std::nullopt;
        }
        SavedControllerLimits s;
        long long id = 0, n = 0, baseline = 0;
        if (!check.integer(c, "id", 0, 7, id, where)) return std::nullopt;
        where = "ID" + std::to_string(id) + ": ";
        s.id = static_cast<int>(id);
        // out.controllers holds only the controllers accepted so far, so a second entry with the
        // same ID is caught here.
        if (out.of(s.id)) {
            check.fail(where + "has limits twice");
            return std::nullopt;
        }
        const text::JsonValue* unit = check.member(c, "unit", where);
        if (!unit) return std::nullopt;
        if (!unit->isString() || (unit->string() != "mm" && unit->string() != "V")) {
            check.fail(where + "\"unit\" is neither mm nor V");
            return std::nullopt;
        }
        s.volt = unit->string() == "V";
        const text::JsonValue* chart = check.member(c, "chart", where);
        if (!chart) return std::nullopt;
        const auto kind = chart->isString() ? spc::chartKindNamed(chart->string()) : std::nullopt;
        if (!kind) {
            check.fail(where + "\"chart\" is none of I-MR, Xbar-R and Xbar-S");
            return std::nullopt;
        }
        if (!check.integer(c, "subgroup_size", 1, 25, n, where) ||
            !check.integer(c, "baseline", 2, 1000000, baseline, where))
            return std::nullopt;
        // Size 1 must go with I-MR and any larger size with an Xbar chart; Xbar-R with
        // subgroup_size 1 is refused.
        if ((*kind == spc::ChartKind::IndividualsMovingRange) != (n == 1)) {
            check.fail(where + "a chart " + spc::chartKindName(*kind) + " does not go with subgroups of " +
                       std::to_string(n));
            return std::nullopt;
        }
        double sigma = 0;
        spc::ChartLine location, dispersion;
        if (!check.number(c, "sigma_within", sigma, where) || !check.line(c, "location", location, where) ||
            !check.line(c, "dispersion", dispersion, where))
            return std::nullopt;
        // The lines as the chart's formulas make them from the centre and the
        // mean dispersion: a value edited alone no longer agrees.
        const spc::ChartLimits made =
            spc::controlLimits(*kind, static_cast<int>(n), location.centre, dispersion.centre);
        // The largest of the location centre, the width of the location limits and the dispersion
        // upper limit sets the tolerance, so it follows the chart's own magnitudes.
        const double scale = std::max({std::fabs(location.centre), std::fabs(location.upper - location.lower),
                                       std::fabs(dispersion.upper)});
        // A negative within sigma is refused even where the lines agree.
        if (!(sigma >= 0) || !sameLine(made.location, location, scale) || !sameLine(made.dispersion, dispersion, scale) ||
            !near(made.sigmaWithin, sigma, scale)) {
            check.fail(where + "the centre lines, limits and within sigma do not agree with each other (edited?)");
            return std::nullopt;
        }
        // The recomputed limits are kept rather than the values read, which differ from them by at
        // most the tolerance.
        s.fixed.limits = made;
        s.fixed.subgroups = static_cast<std::size_t>(baseline);
        out.controllers.push_back(s);
    }
    // Sorted by ID whatever order the file lists them in.
    std::sort(out.controllers.begin(), out.controllers.end(),
              [](const SavedControllerLimits& a, const SavedControllerLimits& b) { return a.id < b.id; });
    return out;
}

std::optional<std::string> limitsMismatch(const SavedLimits& saved, const std::string& name,
                                          std::optional<int> subgroup)
{
    if (saved.controllers.empty()) return name + ": it holds no controller's limits";
    // Every controller's size is compared with the first controller's, so the first one that
    // differs is reported.
    const int n = saved.controllers.front().fixed.limits.n;
    for (const auto& c : saved.controllers) {
        const int own = c.fixed.limits.n;
        // An asked size is checked first: limits for 5 asked to judge subgroups of 4 get this
        // message before the chart check.
        if (subgroup && own != *subgroup)
            return name + ": the limits of ID" + std::to_string(c.id) + " are for subgroups of " +
                   std::to_string(own) + " (" + spc::chartKindName(c.fixed.limits.kind) + "), not " +
                   std::to_string(*subgroup) + " as asked";
        // parseLimits only ties I-MR to size 1, so an Xbar chart that is not the default for its
        // size is refused here.
        if (c.fixed.limits.kind != spc::defaultChart(own))
            return name + ": the limits of ID" + std::to_string(c.id) + " are of an " +
                   spc::chartKindName(c.fixed.limits.kind) + " chart; subgroups of " + std::to_string(own) +
                   " are charted " + spc::chartKindName(spc::defaultChart(own));
        if (own != n)
            return name + ": its controllers' limits are for different subgroup sizes (" + std::to_string(n) +
                   " and " + std::to_string(own) + ")";
    }
    return std::nullopt;
}

std::optional<SavedLimits> readLimitsFileFor(const std::filesystem::path& path, std::optional<int> subgroup,
                                             std::string& error)
{
    // On failure error is already set by readLimitsFile.
    auto saved = readLimitsFile(path, error);
    if (!saved) return std::nullopt;
    if (auto why = limitsMismatch(*saved, text::readableText(path.string()), subgroup)) {
        error = *why;
        return std::nullopt;
    }
    return saved;
}

} // namespace tavimo::report
