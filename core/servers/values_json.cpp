/*
 * Builds one tick's JSON: its ISO local time, its number, the line as "online" or "lost", and the
 * controllers embedded unquoted as reading_json renders them.
 */
#include "servers/values_json.h"

#include "text/json_object.h"
#include "tick/reading_json.h"
#include "recording/record_format.h"

namespace tavimo::plant {

std::string valuesJson(const sinks::LiveTick& tick, bool lineUp, sinks::ReadingView view)
{
    sinks::JsonObject o;
    o.add("time", sinks::isoLocalTime(tick.time))
        .add("tick", tick.number)
        .add("line", lineUp ? "online" : "lost")
        .addRaw("controllers", sinks::controllersJson(tick, view));
    return o.text();
}

} // namespace tavimo::plant
