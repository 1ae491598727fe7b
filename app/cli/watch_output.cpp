#include "cli/watch_output.h"

#include "sinks/reading_json.h"
#include "sinks/record_format.h"

#include "text/decimal_text.h"

namespace tavimo::cli {

using text::fixedText;

void WatchOutput::header(std::ostream& out, const sinks::LiveTick& tick) const
{
    if (json_) return;
    out << "time_s";
    for (int id : tick.ids) out << ",ID" << id << "_value,ID" << id << "_judgement";
    if (status_) out << ",status";
    out << "\n" << std::flush;
}

void WatchOutput::line(std::ostream& out, const sinks::LiveTick& tick, double seconds, const char* status) const
{
    if (json_) {
        std::string values = "[";
        for (int id : tick.ids) {
            sinks::JsonObject o;
            sinks::addReading(o, tick, id);
            if (values.size() > 1) values += ",";
            values += o.text();
        }
        values += "]";
        sinks::JsonObject line;
        line.add("time", sinks::isoLocalTime(tick.time)).add("elapsed_s", seconds, 1).addRaw("controllers", values);
        if (status_) line.add("status", status);
        out << line.text() << "\n" << std::flush;
        return;
    }
    out << fixedText(seconds, 1);
    for (int id : tick.ids) {
        const sinks::LiveReading& r = tick.at(id);
        if (r.answered) out << "," << fixedText(r.value, 4) << "," << sinks::judgementText(r.judgement);
        else out << ",,-";
    }
    if (status_) out << "," << status;
    out << "\n" << std::flush;
}

} // namespace tavimo::cli
