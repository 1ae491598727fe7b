/*
 * Builds controller analyses for the report tests by playing value sequences into the SPC engine,
 * counts the points a chart should mark, and runs shell commands. `check` runs the Python checker
 * script through `run` and parses what it prints as JSON.
 */
#include "report_fixture.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace tavimo::report::testing {

// Seconds count from the default-constructed time, so at(0) is that time and at(t) lies t seconds
// after it.
spc::Time at(int second) { return spc::Time{} + std::chrono::seconds(second); }

spc::ControllerAnalysis analyse(int id, const std::vector<double>& values, spc::SpcOptions options)
{
    // Points are forced on whatever the caller passed, because the analysis takes them from the
    // engine at the end.
    options.keepPoints = true;
    spc::SpcEngine engine(options);
    std::vector<double> used;
    int t = 0;
    for (double v : values) {
        if (std::isnan(v)) engine.gap();
        else {
            engine.add(v, at(t));
            used.push_back(v);
        }
        // t advances on gaps too, so with a NaN at index 3 the value at index 4 is added at second
        // 4.
        ++t;
    }
    spc::ControllerAnalysis a = spc::engineAnalysis(id, engine);
    // Only the values actually added are kept, so `values` holds no NaN and may be shorter than
    // the input.
    a.values = std::move(used);
    a.violations = engine.takeViolations();
    a.points = engine.takePoints();
    return a;
}

std::size_t markedPoints(const spc::ControllerAnalysis& a, spc::ChartSide chart)
{
    // A set, so a subgroup broken by several rules counts once; a violation with no finite value
    // has nothing to draw and is skipped.
    std::set<std::size_t> points;
    for (const spc::Violation& v : a.violations)
        if (v.chart == chart && std::isfinite(v.value)) points.insert(v.index);
    return points.size();
}

std::string run(const std::string& command)
{
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    // A failed popen gives an empty string, which `check` then parses to a discarded value.
    if (!p) return out;
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
    return out;
}

std::string browserCommand(const std::filesystem::path& profile, const std::string& what,
                           const std::filesystem::path& page)
{
    return std::string(kBrowser) + " --no-sandbox --disable-gpu --hide-scrollbars --user-data-dir='" +
           profile.string() + "' --proxy-server=127.0.0.1:9 --host-resolver-rules='MAP * ~NOTFOUND' " + what +
           " 'file://" + page.string() + "' 2>/dev/null";
}

nlohmann::json check(const std::string& mode, const std::filesystem::path& file)
{
    // TAVIMO_REPORT_CHECK must be a string literal, since it is joined at compile time with the
    // literals beside it.
    const std::string out = run("python3 '" TAVIMO_REPORT_CHECK "' " + mode + " '" + file.string() + "'");
    // Parsing with exceptions off yields a discarded value instead of throwing on empty or bad
    // output; callers test it with is_discarded.
    return nlohmann::json::parse(out, nullptr, false);
}

} // namespace tavimo::report::testing
