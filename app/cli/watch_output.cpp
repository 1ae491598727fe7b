/*
 * Builds one CommandRecord per call, carrying both a comma-joined text row and a set of JSON keys,
 * and hands it to the CommandOutput. header names the columns from the first tick's ids, and line
 * must then get ticks with the same ids, in the same order, for its cells to sit under them.
 */
#include "cli/watch_output.h"

#include "tick/reading_json.h"
#include "recording/record_format.h"

#include "text/quantity_text.h"

namespace tavimo::cli {

using text::Quantity;

void WatchOutput::header(const sinks::LiveTick& tick) const
{
    CommandRecord r;
    std::string text = "time_s";
    // Each id gives two columns. For example, ids 1 and 3 give
    // time_s,ID1_value,ID1_judgement,ID3_value,ID3_judgement.
    for (int id : tick.ids) text += ",ID" + std::to_string(id) + "_value,ID" + std::to_string(id) + "_judgement";
    if (status_) text += ",status";
    r.text = text;
    out_.record(r);
}

void WatchOutput::line(const sinks::LiveTick& tick, double seconds, const char* status) const
{
    std::string text = text::quantityText(seconds, Quantity::Seconds);
    for (int id : tick.ids) {
        const sinks::LiveReading& reading = tick.at(id);
        // The recording's cells: a held reading is not repeated and is no
        // missing answer either.
        text += "," + (reading.fresh() ? text::quantityText(reading.value, Quantity::Value) : std::string()) + "," +
                sinks::streamJudgement(reading);
    }
    CommandRecord r;
    r.keys()
        .add("time", sinks::isoLocalTime(tick.time))
        .add("tick", tick.number)
        .add("elapsed_s", seconds, Quantity::Seconds)
        .addRaw("controllers", sinks::controllersJson(tick, sinks::ReadingView::Stream));
    if (status_) {
        r.keys().add("status", status);
        // The status is appended after every controller's cells, so it lines up with the trailing
        // status column of the header.
        text += std::string(",") + status;
    }
    r.text = text;
    out_.record(r);
}

} // namespace tavimo::cli
