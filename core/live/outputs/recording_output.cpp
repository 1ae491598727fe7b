// The CSV recording (sinks::Recorder): on when the plan names a file. A
// file that is not in a folder is refused, and so is one that is no
// recording when the lines are to be appended to it (no rotation).
#include "live/output_kinds.h"

#include "files/app_config.h"
#include "files/csv_choice.h"
#include "publish/live_sink_config.h"

#include "recording/record_target.h"
#include "recording/recorder.h"

#include <filesystem>

namespace tavimo::live {

namespace {

bool wanted(const OutputPlan& plan) { return plan.record.has_value(); }

std::unique_ptr<sinks::LiveSink> make(const OutputPlan& plan, const OutputContext&, std::string& error)
{
    const sinks::RecorderOptions& o = *plan.record;
    const std::filesystem::path parent = o.path.parent_path();
    std::error_code ec;
    if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) {
        error = o.path.string() + ": no such folder";
        return nullptr;
    }
    // Without rotation the file named is appended to: it must be a recording (or new).
    if (o.rotation.kind == sinks::Rotation::Kind::None) {
        const sinks::RecordTarget target = sinks::checkRecordTarget(o.path);
        if (target.kind == sinks::RecordTarget::Kind::Refused) {
            error = target.error;
            return nullptr;
        }
    }
    return std::make_unique<sinks::Recorder>(o);
}

// [LIVE_DATA] RECORD_FILE (none: no recording), RECORD_ROTATE, RECORD_ENCODING;
// the CSV format and header language of [ENVIRONMENT], as the window writes
// every CSV file.
void configure(files::ConfigReader& file, OutputPlan& plan)
{
    const std::size_t before = file.problemCount();
    const char* live = sinks::kLiveDataSection;
    sinks::RecorderOptions o;
    o.path = file.text(live, "RECORD_FILE", "");
    const std::string rotate = file.text(live, "RECORD_ROTATE", "");
    if (!rotate.empty()) {
        if (const auto r = sinks::parseRotation(rotate)) o.rotation = *r;
        else file.problem(live, "RECORD_ROTATE", "\"" + rotate + "\" is none of hourly, daily or a size in megabytes from 0.1 on");
    }
    const std::string encoding = file.text(live, "RECORD_ENCODING", "utf8");
    if (encoding == "cp932") o.encoding = sinks::RecordEncoding::Cp932;
    else if (encoding != "utf8") file.problem(live, "RECORD_ENCODING", "\"" + encoding + "\" is neither utf8 nor cp932");
    const char* env = "ENVIRONMENT";
    const auto language = file.integer(env, "LANGUAGE", 0, 1, 1);
    o.language = language == 0 ? shell::Language::Japanese : shell::Language::English;
    const files::CsvChoice pair = files::resolvedCsvChoice(
        {static_cast<int>(file.integer(env, "CSV_SEPARATOR", 0, files::kCsvSeparatorCount - 1, 0)),
         static_cast<int>(file.integer(env, "DECIMAL_SEPARATOR", 0, files::kDecimalSeparatorCount - 1, 0))});
    o.format = {pair.separator, pair.decimal};
    if (o.path.empty() || file.problemCount() != before) return;
    plan.record = o;
}

std::string describe(const OutputPlan& plan)
{
    const sinks::RecorderOptions& o = *plan.record;
    std::string text = "recording to " + o.path.string();
    switch (o.rotation.kind) {
    case sinks::Rotation::Kind::None: break;
    case sinks::Rotation::Kind::Hourly: text += ", a new file every hour"; break;
    case sinks::Rotation::Kind::Daily: text += ", a new file every day"; break;
    case sinks::Rotation::Kind::Size: text += ", a new file every " + std::to_string(o.rotation.maxBytes) + " bytes"; break;
    }
    const files::CsvChoice pair{o.format.separatorIndex, o.format.decimalIndex};
    const char separator = files::csvSeparatorChar(pair);
    text += o.encoding == sinks::RecordEncoding::Cp932 ? ", CP932" : ", UTF-8";
    text += std::string(", separated by ") + (separator == '\t' ? "tab" : std::string("'") + separator + "'");
    text += std::string(", decimal '") + files::csvDecimalChar(pair) + "'";
    text += o.language == shell::Language::Japanese ? ", Japanese header" : ", English header";
    return text;
}

} // namespace

OutputKind recordingOutput()
{
    return {"recording", "--out", wanted, make, nullptr, configure, describe};
}

} // namespace tavimo::live
