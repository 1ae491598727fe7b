// The JSON keys of one controller's reading in a tick, shared by watch's
// JSON lines and the published messages: "id", "value" (null when it did not
// answer), "unit" ("mm" or "V") and "judgement" ("HI", "GO", "LO", "ALARM"
// or "-"). A tick's readings are an array of them in list order.
#pragma once

#include "sinks/json_object.h"
#include "sinks/live_tick.h"

namespace tavimo::sinks {

void addReading(JsonObject& object, const LiveTick& tick, int id);

// The tick's connected controllers as a JSON array of the readings above.
std::string controllersJson(const LiveTick& tick);

} // namespace tavimo::sinks
