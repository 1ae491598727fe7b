// Where a command's results go: the text a person reads or, with --json, one
// JSON object per line. A command builds each result once as a
// CommandRecord (its text line and its keys side by side) and hands it to
// the output chosen from --json; it never asks which one it is. Messages and
// failures go to stderr as text in both forms.
#pragma once

#include "text/json_object.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace tavimo::cli {

// One result: the text (one or more lines, no final line end; none: the
// text output prints nothing for it) and the JSON object (none: the JSON
// output prints nothing, e.g. a table heading).
struct CommandRecord {
    std::optional<std::string> text;
    std::optional<sinks::JsonObject> json;

    // The keys, started on first use.
    sinks::JsonObject& keys()
    {
        if (!json) json.emplace();
        return *json;
    }
};

class CommandOutput {
public:
    virtual ~CommandOutput() = default;
    // Writes the result at once, line end included, and flushes it (watch
    // and get --repeat are read line by line as they run).
    virtual void record(const CommandRecord& r) = 0;
    // While on, records are written without a flush each (many in a row, as
    // they are found); turning it off flushes them.
    virtual void batch(bool on) = 0;
    // Why the command (or a part of it) failed: stderr, as text.
    void failure(const std::string& message);
    // False when the output can no longer be written (closed, full).
    virtual bool writable() const = 0;
};

// The text output (`json` false) or the JSON output, on `out`.
std::unique_ptr<CommandOutput> makeCommandOutput(bool json, std::ostream& out);

} // namespace tavimo::cli
