/*
 * Writes one controller's reading as JSON keys, and a tick's readings as a JSON array.
 */
#include "sinks/reading_json.h"

namespace tavimo::sinks {

void addReading(JsonObject& o, const LiveTick& tick, int id)
{
    const LiveReading& r = tick.at(id);
    o.add("id", id);
    if (r.answered) o.add("value", r.value, text::Quantity::Value);
    else o.addNull("value");
    // An unanswered reading always gets the judgement -, whatever judgement is stored.
    o.add("unit", r.volt ? "V" : "mm").add("judgement", r.answered ? judgementText(r.judgement) : "-");
}

std::string controllersJson(const LiveTick& tick)
{
    std::string out = "[";
    for (int id : tick.ids) {
        JsonObject o;
        addReading(o, tick, id);
        // Commas go only between elements; a tick with no connected controllers gives [].
        if (out.size() > 1) out += ",";
        out += o.text();
    }
    return out + "]";
}

} // namespace tavimo::sinks
