#include "report/time_ticks.h"

#include "recording/record_format.h"

#include <cmath>
#include <ctime>

namespace tavimo::report {

namespace {

constexpr double kSteps[] = {1,    2,    5,    10,    15,    30,    60,    120,   300,    600,    900,
                             1800, 3600, 7200, 10800, 21600, 43200, 86400, 172800, 604800, 1209600};
constexpr double kDay = 86400;

std::chrono::system_clock::time_point timeAt(double seconds)
{
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds)));
}

// The local time's offset from UTC at `seconds`, in seconds.
double localOffset(double seconds)
{
    std::tm local{};
    const auto t = static_cast<std::time_t>(std::floor(seconds));
    ::localtime_r(&t, &local);
    return static_cast<double>(local.tm_gmtoff);
}

} // namespace

double axisSeconds(std::chrono::system_clock::time_point t)
{
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

std::vector<Tick> timeTicks(Span s, int wanted)
{
    std::vector<Tick> out;
    // Beyond years 1 to 9999 localtime and the labels give nothing sound.
    if (!std::isfinite(s.lo) || !std::isfinite(s.hi) || !(s.hi >= s.lo) || s.lo < -6e10 || s.hi > 2.5e11)
        return out;
    double step = kSteps[std::size(kSteps) - 1];
    for (double candidate : kSteps)
        if ((s.hi - s.lo) / candidate <= wanted) {
            step = candidate;
            break;
        }
    if ((s.hi - s.lo) / step > 4 * wanted) return out;
    const double offset = localOffset(s.lo);
    // Multiples of the step in local time (days from local midnight; a
    // week's ticks on every seventh midnight from the epoch's).
    const double first = std::ceil((s.lo + offset) / step) * step - offset;
    std::string lastDate;
    for (double x = first; x <= s.hi; x += step) {
        const std::string iso = sinks::isoLocalTime(timeAt(x)); // YYYY-MM-DDTHH:MM:SS.mmm+hh:mm
        const std::string date = iso.substr(5, 5);
        std::string label;
        if (step >= kDay) label = date;
        else if (step < 60) label = iso.substr(11, 8);
        else label = iso.substr(11, 5);
        // The date where the day changes (and on the first tick of a span
        // of more than a day).
        if (step < kDay && ((!lastDate.empty() && date != lastDate) || (lastDate.empty() && s.hi - s.lo > kDay)))
            label = date + " " + label;
        lastDate = date;
        out.push_back({x, label});
    }
    return out;
}

} // namespace tavimo::report
