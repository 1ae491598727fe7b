/*
 * Streams one controller's values out of a recording through RecordReader, without keeping them.
 * The first step reveals the header, where the controller's column and unit are found. After that
 * each row widens the time span, and each fresh cell goes to the sink.
 */
#include "gauge/gauge_readings.h"

#include "recording/record_reader.h"

namespace tavimo::gauge {

RecordingReadings readReadings(const std::vector<std::filesystem::path>& files, int id, const ReadingSink& sink)
{
    RecordingReadings out;
    sinks::RecordReader reader(files);
    sinks::RecordRow row;
    std::optional<std::size_t> cell;
    for (;;) {
        const auto step = reader.next(row);
        if (step == sinks::RecordReader::Step::Failed) {
            out.error = reader.error();
            return out;
        }
        // The lookup runs after the first step even when it is End, so a recording with no rows
        // still reports a missing ID.
        if (!cell) {
            const auto& controllers = reader.header()->controllers;
            for (std::size_t i = 0; i < controllers.size() && !cell; ++i)
                if (controllers[i].id == id) {
                    cell = i;
                    out.volt = controllers[i].volt;
                }
            if (!cell) {
                out.error = files.front().string() + ": holds no values of ID" + std::to_string(id);
                return out;
            }
        }
        if (step == sinks::RecordReader::Step::End) break;
        // The span covers every row read, fresh or not, while only fresh cells count as readings.
        if (!out.first) out.first = row.time;
        out.last = row.time;
        const sinks::RecordCell& c = row.cells[*cell];
        if (!c.fresh) continue;
        ++out.readings;
        sink(c.value, row.time);
    }
    out.ok = true;
    out.skippedLines = reader.skippedLines();
    out.notes = reader.notes();
    return out;
}

} // namespace tavimo::gauge
