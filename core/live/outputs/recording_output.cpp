// The CSV recording (sinks::Recorder): on when the plan names a file. A
// file that is not in a folder is refused, and so is one that is no
// recording when the lines are to be appended to it (no rotation).
#include "live/output_kinds.h"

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

} // namespace

OutputKind recordingOutput() { return {"recording", "--out", wanted, make, nullptr}; }

} // namespace tavimo::live
