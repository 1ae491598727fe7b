/*
 * Builds the CommandRecord of each command result from the same values, so the text line and the
 * JSON keys cannot disagree. Most builders fill both; copyRecord and calibrationRecord leave the
 * text empty, so only --json prints them. reportOutcomes turns a batch result into one outcome
 * record per attempted controller.
 */
#include "cli/command_records.h"

#include "cli/cli_context.h"

#include "catalog/failure_codes.h"
#include "text/json_object.h"
#include "text/byte_escape.h"
#include "text/decimal_text.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace tavimo::cli {

// All subcommands share ctx.options.json, which output() reads when it is first called.
void addJsonFlag(CLI::App& command, CliContext& ctx)
{
    command.add_flag("--json", ctx.options.json, "One JSON object per line instead of text");
}

CommandRecord portRecord(const std::string& path)
{
    CommandRecord r;
    r.text = path;
    r.keys().add("port", path);
    return r;
}

CommandRecord labelledPortRecord(const link::PortEntry& entry)
{
    CommandRecord r;
    // The label is tab-separated in the text only when present; the JSON always carries it,
    // possibly as an empty string.
    r.text = entry.path + (entry.label.empty() ? "" : "\t" + entry.label);
    r.keys().add("port", entry.path).add("label", entry.label);
    return r;
}

CommandRecord scanRecord(const link::ScannedController& c)
{
    char head[16];
    // headType counts from zero, so 0 gives "HT-01".
    std::snprintf(head, sizeof head, "HT-%02d", c.headType + 1);
    const std::string version = text::fixedText(c.version, 2);
    CommandRecord r;
    r.text = std::to_string(c.id) + " " + head + " " + std::to_string(c.controllerCode) + " " + version;
    r.keys().add("id", c.id).add("head_type", head).add("controller_code", c.controllerCode).add("version", version);
    return r;
}

CommandRecord valuesRecord(const std::string& mnemonic, int id, const std::vector<link::CommandValue>& values)
{
    // The JSON array is built by hand, with a comma before each element but the first. For
    // example, {3, "a"} gives [3,"a"], and a non-finite double gives null.
    std::string list = "[";
    for (const auto& v : values) {
        if (list.size() > 1) list += ",";
        if (const auto* i = std::get_if<long long>(&v)) {
            list += std::to_string(*i);
        } else if (const auto* d = std::get_if<double>(&v)) {
            // The text's own digits, so that both outputs agree.
            list += std::isfinite(*d) ? link::formatValues({*d}) : "null";
        } else {
            list += sinks::jsonString(std::get<std::string>(v));
        }
    }
    list += "]";
    CommandRecord r;
    r.text = link::formatValues(values);
    r.keys().add("command", mnemonic).add("id", id).addRaw("values", list);
    return r;
}

// The text appears only with withText. Outcome ok for ID 3 with done "received" gives "ID3
// received". A failure code 7 gives "ID3 failed 7", with JSON outcome "failed" and code 7.
CommandRecord outcomeRecord(int id, int outcome, const char* done, bool withText)
{
    CommandRecord r;
    auto& o = r.keys();
    o.add("id", id);
    std::string word;
    if (outcome == shell::kOutcomeOk) {
        word = done;
        o.add("outcome", done);
    } else if (outcome == shell::kOutcomeSkipped) {
        word = "skipped";
        o.add("outcome", "skipped");
    } else {
        word = "failed " + std::to_string(outcome);
        o.add("outcome", "failed").add("code", outcome);
    }
    if (withText) r.text = "ID" + std::to_string(id) + " " + word;
    return r;
}

void reportOutcomes(CommandOutput& out, const settings::BatchResult& result, const char* done, bool withText)
{
    for (int id = 0; id < link::kMaxControllers; ++id) {
        const int o = result.outcome(id);
        // Controllers not attempted get no record at all.
        if (o != shell::kOutcomeNotAttempted) out.record(outcomeRecord(id, o, done, withText));
    }
}

CommandRecord calculationRecord(int id, const char* mode, int partner)
{
    CommandRecord r;
    r.text = std::to_string(id) + " " + mode + " " + std::to_string(partner);
    r.keys().add("id", id).add("mode", mode).add("partner", partner);
    return r;
}

CommandRecord bufferRunRecord(long long points, int rate, double intervalMs, const std::string& file)
{
    std::ostringstream text;
    text << points << " points at rate " << rate << " (" << intervalMs << " ms apart) saved to " << file;
    CommandRecord r;
    r.text = text.str();
    r.keys().add("points", points).add("rate", rate).add("interval_ms", intervalMs).add("file", file);
    return r;
}

CommandRecord problemRecord(const files::ValueProblem& p)
{
    CommandRecord r;
    r.text = files::describeProblem(p);
    r.keys()
        .add("section", p.section)
        .add("key", p.key)
        .add("value", p.value)
        .add("problem", files::problemText(p.kind))
        .add("allowed", p.allowed);
    return r;
}

CommandRecord headCodesRecord(int id, const settings::HeadCodeFields& fields)
{
    static constexpr const char* kNames[] = {"SUS", "Fe", "Al"};
    static constexpr const char* kKeys[] = {"sus", "fe", "al"};
    // Mode 0 is "set"; any other value is "compatible".
    const char* mode = fields.mode == 0 ? "set" : "compatible";
    CommandRecord r;
    std::string text = std::string("mode ") + mode;
    r.keys().add("id", id).add("mode", mode);
    // k indexes kNames and kKeys, which hold three entries. Each code adds its own text line and
    // key.
    for (std::size_t k = 0; k < fields.codes.size(); ++k) {
        text += std::string("\n") + kNames[k] + " " + text::printableText(fields.codes[k]);
        r.keys().add(kKeys[k], fields.codes[k]);
    }
    r.text = text;
    return r;
}

CommandRecord captureRecord(const CaptureSummary& s)
{
    CommandRecord r;
    // For example, "12 blocks, 340 records, 5000 ms", with the limit note appended when
    // limitReached is set.
    r.text = std::to_string(s.blocks) + " blocks, " + std::to_string(s.records) + " records, " +
             std::to_string(s.elapsedMs) + " ms" + (s.limitReached ? " (stopped at the 5-minute limit)" : "");
    auto& o = r.keys();
    o.add("blocks", static_cast<std::uint64_t>(s.blocks))
        .add("records", static_cast<std::uint64_t>(s.records))
        .add("elapsed_ms", static_cast<std::uint64_t>(s.elapsedMs))
        .add("limit_reached", s.limitReached)
        .add("file", s.file);
    // An empty CSV path is written as JSON null instead of an empty string.
    if (s.csv.empty()) o.addNull("csv");
    else o.add("csv", s.csv);
    return r;
}

CommandRecord convertRecord(std::size_t blocks, std::size_t records)
{
    CommandRecord r;
    r.text = std::to_string(blocks) + " blocks, " + std::to_string(records) + " records";
    r.keys().add("blocks", static_cast<std::uint64_t>(blocks)).add("records", static_cast<std::uint64_t>(records));
    return r;
}

// It has no text, so the text output prints nothing for a copy.
CommandRecord copyRecord(int fromId, int fromMemory, int toId, int toMemory, const std::string& file)
{
    CommandRecord r;
    r.keys()
        .add("from_id", fromId)
        .add("from_memory", fromMemory)
        .add("to_id", toId)
        .add("to_memory", toMemory)
        .add("file", file);
    return r;
}

CommandRecord calibrationRecord(int id, const std::string& step, const std::string& memory)
{
    CommandRecord r;
    r.keys().add("id", id).add("step", step);
    // The memory key appears only for the start step, the only step that reads --memory.
    if (step == "start") r.keys().add("memory", memory);
    return r;
}

} // namespace tavimo::cli
