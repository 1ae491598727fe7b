/*
 * Builds the single-line JSON objects for scan, get, receive and send, calc get and buffer run
 * from the same values their text uses. Also registers the --json flag that selects this output.
 */
#include "cli/json_output.h"

#include "cli/cli_context.h"

#include "shell/failure_codes.h"
#include "sinks/json_object.h"
#include "text/decimal_text.h"

#include <cmath>
#include <cstdio>

namespace tavimo::cli {

void addJsonFlag(CLI::App& command, CliContext& ctx)
{
    command.add_flag("--json", ctx.options.json, "One JSON object per line instead of text");
}

std::string scanJson(const link::ScannedController& c, const std::string& headName)
{
    sinks::JsonObject o;
    o.add("id", c.id).add("head_type", headName).add("controller_code", c.controllerCode)
        .add("version", text::fixedText(c.version, 2));
    return o.text();
}

std::string valuesJson(const std::string& mnemonic, int id, const std::vector<link::CommandValue>& values)
{
    std::string list = "[";
    for (const auto& v : values) {
        if (list.size() > 1) list += ",";
        // Each command value keeps its kind: integers as digits, doubles in the text's own digits,
        // strings quoted.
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
    sinks::JsonObject o;
    o.add("command", mnemonic).add("id", id).addRaw("values", list);
    return o.text();
}

std::string outcomeJson(int id, int outcome, const char* done)
{
    sinks::JsonObject o;
    o.add("id", id);
    // Ok gives the caller's word, such as "received". Skipped gives "skipped". Any other outcome
    // is a failure carrying its number, so 11 becomes "failed" with code 11.
    if (outcome == shell::kOutcomeOk) o.add("outcome", done);
    else if (outcome == shell::kOutcomeSkipped) o.add("outcome", "skipped");
    else o.add("outcome", "failed").add("code", outcome);
    return o.text();
}

std::string calculationJson(int id, const char* mode, int partner)
{
    sinks::JsonObject o;
    o.add("id", id).add("mode", mode).add("partner", partner);
    return o.text();
}

std::string bufferRunJson(long long points, int rate, double intervalMs, const std::string& file)
{
    sinks::JsonObject o;
    o.add("points", points).add("rate", rate).add("interval_ms", intervalMs).add("file", file);
    return o.text();
}

} // namespace tavimo::cli
