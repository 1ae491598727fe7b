/*
 * Writes one controller's live statistics as JSON keys, with null wherever a figure is undefined.
 * statsJson joins one such object per ID of the tick into an array for the live servers.
 */
#include "stats/stats_json.h"

namespace tavimo::sinks {

void addStatsKeys(JsonObject& o, const LiveStats& stats, const LiveTick& tick, int id)
{
    const auto& s = stats.at(id).values();
    const auto& j = stats.at(id).judgements();
    const auto& ranges = stats.at(id).ranges();
    const auto within = ranges.sigma();
    const auto cap = stats.capabilityOf(id);
    const auto& limits = stats.limits(id);
    // The unit follows the newest tick's reading for this ID: "V" when its volt flag is set, else
    // "mm".
    o.add("id", id).add("unit", tick.at(id).volt ? "V" : "mm").add("count", static_cast<std::uint64_t>(s.count()));
    auto opt = [&o](const char* key, bool has, double v) {
        if (has) o.add(key, v);
        else o.addNull(key);
    };
    const bool any = s.count() > 0;
    opt("mean", any, s.mean());
    opt("stddev", any, s.stddev());
    // Unlike stddev, sigma_overall stays null until there are at least two values.
    opt("sigma_overall", s.count() > 1, s.stddev());
    opt("sigma_within", within.has_value(), within.value_or(0));
    opt("min", any, s.min());
    opt("max", any, s.max());
    // Both limits are null when the controller has none; the 0 passed in that case is never
    // written.
    opt("upper_limit", limits.has_value(), limits ? limits->upper : 0);
    opt("lower_limit", limits.has_value(), limits ? limits->lower : 0);
    // Cp / Cpk from the within sigma, Pp / Ppk from the overall one.
    opt("cp", cap.within && cap.within->spread, cap.within ? cap.within->spread.value_or(0) : 0);
    opt("cpk", cap.within.has_value(), cap.within ? cap.within->centred : 0);
    opt("pp", cap.overall && cap.overall->spread, cap.overall ? cap.overall->spread.value_or(0) : 0);
    opt("ppk", cap.overall.has_value(), cap.overall ? cap.overall->centred : 0);
    o.add("hi", static_cast<std::uint64_t>(j.hi))
        .add("go", static_cast<std::uint64_t>(j.go))
        .add("lo", static_cast<std::uint64_t>(j.lo))
        .add("gaps", static_cast<std::uint64_t>(ranges.gaps()));
}

std::string statsJson(const LiveStats& stats, const LiveTick& tick)
{
    std::string out = "[";
    for (int id : tick.ids) {
        JsonObject o;
        addStatsKeys(o, stats, tick, id);
        // When out holds only "[", this is the first object, so no comma goes before it; a tick
        // with no IDs gives "[]".
        if (out.size() > 1) out += ",";
        out += o.text();
    }
    return out + "]";
}

} // namespace tavimo::sinks
