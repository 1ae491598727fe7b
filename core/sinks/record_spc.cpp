/*
 * Runs the SPC analysis over recorded files. RecordReader yields rows, and each chosen
 * controller's column feeds its own SpcEngine. At the end, each engine is frozen and turned into a
 * ControllerAnalysis, and the results are sorted by ID. With keepPoints, the values of completed
 * subgroups and the engine's points are kept as well.
 */
#include "sinks/record_spc.h"

#include "sinks/record_reader.h"

#include <algorithm>

namespace tavimo::sinks {

namespace {

struct Column {
    std::size_t cell = 0; // in the row
    spc::ControllerAnalysis analysis;
    std::optional<spc::SpcEngine> engine;
    std::vector<double> pending; // keepPoints: the values of the subgroup being filled
};

void feed(Column& c, const RecordCell& cell, bool keep, std::chrono::system_clock::time_point t)
{
    if (cell.pending) return; // not read again: no value and no break
    spc::SpcEngine& e = *c.engine;
    const std::size_t used = e.subgroups(), skipped = e.skipped();
    if (cell.fresh) {
        e.add(cell.value, t);
        if (keep) c.pending.push_back(cell.value);
    } else {
        // A cell that is neither fresh nor pending is an unanswered poll, which breaks the stream.
        e.gap();
    }
    // When a subgroup completes, its values move into the result: with subgroups of five, the
    // fifth value moves all five. When a subgroup is skipped instead, its values are discarded.
    if (keep && e.subgroups() != used)
        c.analysis.values.insert(c.analysis.values.end(), c.pending.begin(), c.pending.end());
    if (keep && (e.subgroups() != used || e.skipped() != skipped)) c.pending.clear();
    for (auto& v : e.takeViolations()) c.analysis.violations.push_back(v);
}

void finish(Column& c)
{
    spc::SpcEngine& e = *c.engine;
    e.freezeNow();
    for (auto& v : e.takeViolations()) c.analysis.violations.push_back(v);
    // The engine's state over what was gathered while reading.
    spc::ControllerAnalysis state = spc::engineAnalysis(c.analysis.id, e);
    // engineAnalysis knows nothing of the unit, the violations or the kept values, so they are
    // carried over.
    state.volt = c.analysis.volt;
    state.violations = std::move(c.analysis.violations);
    state.values = std::move(c.analysis.values);
    c.analysis = std::move(state);
    if (e.options().keepPoints) c.analysis.points = e.takePoints();
}

} // namespace

RecordSpcResult analyseRecording(const std::vector<std::filesystem::path>& files, const RecordSpcOptions& options)
{
    RecordSpcResult out;
    for (const auto& f : files) out.analysis.files.push_back(f.string());
    RecordReader reader(files);
    RecordRow row;
    std::vector<Column> columns;
    spc::SpcOptions engineOptions = options.spc;
    engineOptions.keepPoints = options.keepPoints;
    for (bool first = true;; first = false) {
        const auto step = reader.next(row);
        if (step == RecordReader::Step::Failed) {
            out.error = reader.error();
            return out;
        }
        // The header is known after the first next() even when the files hold no rows, so the
        // columns are set up there.
        if (first) {
            const auto& h = *reader.header();
            for (std::size_t i = 0; i < h.controllers.size(); ++i) {
                if (options.id && h.controllers[i].id != *options.id) continue;
                Column c;
                c.cell = i;
                c.analysis.id = h.controllers[i].id;
                c.analysis.volt = h.controllers[i].volt;
                c.engine.emplace(engineOptions);
                columns.push_back(std::move(c));
            }
            // Asking for an ID that the header lacks is an error naming the first file.
            if (options.id && columns.empty()) {
                out.error = files.front().string() + ": holds no values of ID" + std::to_string(*options.id);
                return out;
            }
        }
        if (step == RecordReader::Step::End) break;
        // The first row's time is kept as the start; each row's time overwrites the end.
        if (!out.analysis.first) out.analysis.first = row.time;
        out.analysis.last = row.time;
        for (Column& c : columns) feed(c, row.cells[c.cell], options.keepPoints, row.time);
    }
    for (Column& c : columns) {
        finish(c);
        out.analysis.controllers.push_back(std::move(c.analysis));
    }
    // Columns follow the header's order, so the results are sorted by ID here.
    std::sort(out.analysis.controllers.begin(), out.analysis.controllers.end(),
              [](const spc::ControllerAnalysis& a, const spc::ControllerAnalysis& b) { return a.id < b.id; });
    out.ok = true;
    out.rows = reader.rows();
    out.skippedLines = reader.skippedLines();
    out.notes = reader.notes();
    return out;
}

} // namespace tavimo::sinks
