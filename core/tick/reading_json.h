// The JSON keys of one controller's reading in a tick, shared by watch's
// JSON lines, the published messages and the web server: "id", "state"
// ("fresh", "held", "silent", "lost", "off"), "age_ms" (how old the newest
// reading was at the tick; null before the first), "value", "unit" ("mm" or
// "V") and "judgement" ("HI", "GO", "LO", "ALARM", or "-" for no answer).
// A stream never repeats a reading: a held one has "value" and "judgement"
// null. A state view shows the newest reading while fresh or held. A tick's
// readings are an array of them in list order.
#pragma once

#include "text/json_object.h"
#include "tick/live_tick.h"

namespace tavimo::sinks {

enum class ReadingView { Stream, State };

void addReading(JsonObject& object, const LiveTick& tick, int id, ReadingView view);

// The tick's listed controllers as a JSON array of the readings above.
std::string controllersJson(const LiveTick& tick, ReadingView view);

} // namespace tavimo::sinks
