/*
 * Implements the two CommandOutput forms over one std::ostream. StreamOutput holds the stream and
 * a batch flag, and it writes each line, flushing unless batch mode is on. TextOutput prints a
 * record's text and JsonOutput its JSON object; each prints nothing for a record that lacks its
 * part. makeCommandOutput picks the form from --json, and failure() always writes to stderr.
 */
#include "cli/command_output.h"

#include <iostream>

namespace tavimo::cli {

namespace {

class StreamOutput : public CommandOutput {
public:
    explicit StreamOutput(std::ostream& out) : out_(out) {}
    bool writable() const override { return static_cast<bool>(out_); }
    void batch(bool on) override
    {
        batch_ = on;
        // Turning batch mode off flushes the lines written while it was on.
        if (!on) out_ << std::flush;
    }

protected:
    void line(const std::string& text)
    {
        out_ << text << "\n";
        if (!batch_) out_ << std::flush;
    }

private:
    std::ostream& out_;
    bool batch_ = false;
};

class TextOutput : public StreamOutput {
public:
    using StreamOutput::StreamOutput;
    void record(const CommandRecord& r) override
    {
        if (r.text) line(*r.text);
    }
};

class JsonOutput : public StreamOutput {
public:
    using StreamOutput::StreamOutput;
    void record(const CommandRecord& r) override
    {
        if (r.json) line(r.json->text());
    }
};

} // namespace

void CommandOutput::failure(const std::string& message)
{
    std::cerr << message << "\n";
}

std::unique_ptr<CommandOutput> makeCommandOutput(bool json, std::ostream& out)
{
    if (json) return std::make_unique<JsonOutput>(out);
    return std::make_unique<TextOutput>(out);
}

} // namespace tavimo::cli
