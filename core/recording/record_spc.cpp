/*
 * Runs a recording through one SPC engine per selected controller. analyseRecording reads rows
 * with RecordReader, builds a Column for each chosen header controller on the first step, then
 * feeds each row's cells to the matching engines. Each line skipped between records becomes a gap
 * in every column, and when a period is set a PeriodSampler decides which records go into
 * subgroups. After every add or gap, collect drains the engine's new points and violations into
 * the column's violation list, its optional chart sketch and the caller's callback. At the end,
 * finish freezes each engine and builds its analysis, and the results are sorted by ID.
 */
#include "recording/record_spc.h"

#include "recording/record_reader.h"
#include "spc/chart_sketch.h"
#include "spc/violation_list.h"
#include "text/four_decimals.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace tavimo::sinks {

namespace {

// Per-controller state. engine and violations are optional only because they are built once the
// header is known; every Column pushed into the list has both set.
struct Column {
    std::size_t cell = 0; // in the row
    int id = 0;
    bool volt = false;
    std::optional<spc::SpcEngine> engine;
    std::optional<spc::ViolationList> violations;
    // keepPoints only: what a chart draws.
    std::unique_ptr<spc::ChartSketch> sketch;
};

// The engine's new violations and points, passed on as they come.
void collect(Column& c, const RecordSpcOptions& o)
{
    // Points are taken only when a sketch exists. Violations are always taken, and each one goes
    // to the list, then the sketch's marks, then the callback, in that order.
    spc::SpcEngine& e = *c.engine;
    if (c.sketch)
        for (const auto& p : e.takePoints()) c.sketch->add(p);
    for (const auto& v : e.takeViolations()) {
        c.violations->add(v);
        if (c.sketch) c.sketch->mark(v);
        if (o.onViolation) o.onViolation(c.id, v);
    }
}

void feed(Column& c, const RecordCell& cell, std::chrono::system_clock::time_point t, const RecordSpcOptions& o)
{
    // A pending cell leaves the engine untouched, so a controller that was not read again neither
    // adds a point nor breaks the moving range. A cell that is neither fresh nor pending is a gap.
    if (cell.pending) return; // not read again: no value and no break
    spc::SpcEngine& e = *c.engine;
    if (cell.fresh) e.add(cell.value, t);
    else e.gap();
    collect(c, o);
}

// A line skipped between records: a tick of every controller without a value.
void gap(Column& c, const RecordSpcOptions& o)
{
    c.engine->gap();
    collect(c, o);
}

spc::ControllerAnalysis finish(Column& c, const RecordSpcOptions& o)
{
    // The engine is frozen before the last collect, so any points or violations the freeze
    // produces are still passed on.
    spc::SpcEngine& e = *c.engine;
    e.freezeNow();
    collect(c, o);
    spc::ControllerAnalysis a = spc::engineAnalysis(c.id, e);
    a.volt = c.volt;
    a.violations = c.violations->kept();
    if (c.sketch) {
        a.points = c.sketch->points();
        a.marks = c.sketch->marks();
        // Value counts are filled only when points are kept, together with the sketch's points and
        // marks.
        a.valueCounts = e.values().counts();
    }
    return a;
}

} // namespace

RecordSpcResult analyseRecording(const std::vector<std::filesystem::path>& files, const RecordSpcOptions& options)
{
    RecordSpcResult out;
    // The file names are listed even when reading fails part way.
    for (const auto& f : files) out.analysis.files.push_back(f.string());
    RecordReader reader(files);
    RecordRow row;
    std::vector<Column> columns;
    spc::SpcOptions engineOptions = options.spc;
    engineOptions.keepPoints = options.keepPoints;
    // A recording's values have the recorder's four decimals.
    engineOptions.resolution = std::pow(10.0, -text::kFourDecimals);
    std::uint64_t skipped = 0;
    out.analysis.every = options.every;
    std::optional<spc::PeriodSampler> sampler;
    if (options.every) sampler.emplace(*options.every, engineOptions.subgroupSize);
    // The columns are built on the first step even when that step is End, so a recording with a
    // header and no records still yields one analysis per controller.
    for (bool first = true;; first = false) {
        const auto step = reader.next(row);
        if (step == RecordReader::Step::Failed) {
            out.error = reader.error();
            return out;
        }
        if (first) {
            const auto& h = *reader.header();
            for (std::size_t i = 0; i < h.controllers.size(); ++i) {
                if (options.id && h.controllers[i].id != *options.id) continue;
                Column c;
                c.cell = i;
                c.id = h.controllers[i].id;
                c.volt = h.controllers[i].volt;
                // Header IDs come from one digit 0 to 7, so id & 7 is the ID itself and indexes
                // the eight fixed-limit slots.
                const auto& fixed = options.fixed[static_cast<std::size_t>(c.id & 7)];
                // Limits saved in V cannot judge a column recorded in mm, or the other way round,
                // so the whole analysis stops.
                if (fixed && options.fixedVolt[static_cast<std::size_t>(c.id & 7)] != c.volt) {
                    out.error = files.front().string() + ": ID" + std::to_string(c.id) + " is recorded in " +
                                (c.volt ? "V" : "mm") + ", its saved limits are in " + (c.volt ? "mm" : "V");
                    out.limitsMismatch = true;
                    return out;
                }
                spc::SpcOptions own = engineOptions;
                own.fixed = fixed;
                c.engine.emplace(own);
                c.violations.emplace(spc::ViolationList::Keep::First, options.keptViolations);
                if (options.keepPoints) c.sketch = std::make_unique<spc::ChartSketch>();
                columns.push_back(std::move(c));
            }
            if (options.id && columns.empty()) {
                out.error = files.front().string() + ": holds no values of ID" + std::to_string(*options.id);
                return out;
            }
        }
        if (step == RecordReader::Step::End) break;
        if (!out.analysis.first) {
            out.analysis.first = row.time;
            // Example: with two garbled lines before the first record, skipped starts at 2, so the
            // loop below adds no gap for them.
            skipped = reader.skippedLines(); // lines before the first record break nothing
        }
        out.analysis.last = row.time;
        // Each line skipped since the record before was a tick: a gap, so
        // that it spoils its subgroup and breaks the moving range.
        for (; skipped < reader.skippedLines(); ++skipped) {
            // With a period, the sampler decides whether an untimed skipped tick belongs to a
            // subgroup; a skipped tick it does not take adds no gap.
            if (sampler && sampler->untimed() == spc::PeriodSampler::Step::Skip) continue;
            for (Column& c : columns) gap(c, options);
        }
        // TakeFirst starts a new subgroup in every engine before this record is fed; Skip drops
        // the record for all columns.
        const auto take = sampler ? sampler->tick(row.time) : spc::PeriodSampler::Step::Take;
        if (take == spc::PeriodSampler::Step::Skip) continue;
        for (Column& c : columns) {
            if (take == spc::PeriodSampler::Step::TakeFirst) c.engine->restartSubgroup();
            feed(c, row.cells[c.cell], row.time, options);
        }
    }
    for (Column& c : columns) out.analysis.controllers.push_back(finish(c, options));
    // Columns are built in header order, so sorting is what puts the controllers in ID order.
    std::sort(out.analysis.controllers.begin(), out.analysis.controllers.end(),
              [](const spc::ControllerAnalysis& a, const spc::ControllerAnalysis& b) { return a.id < b.id; });
    // The reader's counts and notes are copied only on success.
    out.ok = true;
    out.rows = reader.rows();
    out.skippedLines = reader.skippedLines();
    out.timeBackwards = reader.timeBackwards();
    out.notes = reader.notes();
    return out;
}

} // namespace tavimo::sinks
