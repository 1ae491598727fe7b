/*
 * Writes a tick's controller readings as JSON objects, one per listed id in list order, with the
 * value and judgement that the chosen view shows.
 */
#include "tick/reading_json.h"

namespace tavimo::sinks {

void addReading(JsonObject& o, const LiveTick& tick, int id, ReadingView view)
{
    const LiveReading& r = tick.at(id);
    o.add("id", id).add("state", readingStateText(r.state));
    if (r.ageMs >= 0) o.add("age_ms", static_cast<long long>(r.ageMs));
    else o.addNull("age_ms");
    const bool shown = view == ReadingView::Stream ? r.fresh() : r.hasValue();
    if (shown) o.add("value", r.value, text::Quantity::Value);
    else o.addNull("value");
    o.add("unit", r.volt ? "V" : "mm");
    // A shown state view takes the judgement's text and a held stream reading gets null. The rest
    // use streamJudgement, so a fresh stream reading has its judgement and silent, lost or off
    // ones have "-".
    if (view == ReadingView::State && shown) o.add("judgement", judgementText(r.judgement));
    else if (r.state == ReadingState::Held && view == ReadingView::Stream) o.addNull("judgement"); // no mark
    else o.add("judgement", streamJudgement(r));
}

std::string controllersJson(const LiveTick& tick, ReadingView view)
{
    std::string out = "[";
    for (int id : tick.ids) {
        JsonObject o;
        addReading(o, tick, id, view);
        if (out.size() > 1) out += ",";
        out += o.text();
    }
    return out + "]";
}

} // namespace tavimo::sinks
