#include "cli/stats_table.h"

#include "sinks/json_object.h"

#include <cstdio>
#include <string>

namespace tavimo::cli {

namespace {

std::string number(double v, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

void jsonLine(std::ostream& out, const sinks::LiveStats& stats, const sinks::LiveTick& tick, int id)
{
    const auto& s = stats.at(id).values();
    const auto& j = stats.at(id).judgements();
    const auto cap = stats.capabilityOf(id);
    const auto& limits = stats.limits(id);
    sinks::JsonObject o;
    o.add("id", id).add("unit", tick.at(id).volt ? "V" : "mm").add("count", static_cast<std::uint64_t>(s.count()));
    auto opt = [&o](const char* key, bool has, double v) {
        if (has) o.add(key, v);
        else o.addNull(key);
    };
    const bool any = s.count() > 0;
    opt("mean", any, s.mean());
    opt("stddev", any, s.stddev());
    opt("min", any, s.min());
    opt("max", any, s.max());
    opt("upper_limit", limits.has_value(), limits ? limits->upper : 0);
    opt("lower_limit", limits.has_value(), limits ? limits->lower : 0);
    opt("cp", cap.has_value(), cap ? cap->cp : 0);
    opt("cpk", cap.has_value(), cap ? cap->cpk : 0);
    o.add("hi", static_cast<std::uint64_t>(j.hi))
        .add("go", static_cast<std::uint64_t>(j.go))
        .add("lo", static_cast<std::uint64_t>(j.lo));
    out << o.text() << "\n";
}

} // namespace

void printStatsTable(std::ostream& out, const sinks::LiveStats& stats, const sinks::LiveTick& tick, bool json)
{
    if (json) {
        for (int id : tick.ids) jsonLine(out, stats, tick, id);
        out << std::flush;
        return;
    }
    char line[256];
    std::snprintf(line, sizeof line, "%-4s %-4s %8s %10s %10s %10s %10s %7s %7s %7s %7s %7s\n", "ID", "unit", "count",
                  "mean", "stddev", "min", "max", "Cp", "Cpk", "HI", "GO", "LO");
    out << line;
    for (int id : tick.ids) {
        const auto& s = stats.at(id).values();
        const auto& j = stats.at(id).judgements();
        const auto cap = stats.capabilityOf(id);
        const bool any = s.count() > 0;
        auto value = [any](double v) { return any ? number(v, 4) : std::string("-"); };
        std::snprintf(line, sizeof line, "%-4d %-4s %8zu %10s %10s %10s %10s %7s %7s %7zu %7zu %7zu\n", id,
                      tick.at(id).volt ? "V" : "mm", s.count(), value(s.mean()).c_str(), value(s.stddev()).c_str(),
                      value(s.min()).c_str(), value(s.max()).c_str(), cap ? number(cap->cp, 3).c_str() : "-",
                      cap ? number(cap->cpk, 3).c_str() : "-", j.hi, j.go, j.lo);
        out << line;
    }
    out << std::flush;
}

} // namespace tavimo::cli
