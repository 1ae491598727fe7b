// The texts of the live-data controls (recording, statistics, publishing) in
// the interface language of the catalog.
#pragma once

#include <QString>

namespace tavimo::ui {

enum class LiveText {
    Record,
    StopRecording,
    ChooseRecordFile,
    NotRecording,
    RecordingLines, // %1 file, %2 lines
    RecordFailed,   // %1 what went wrong (recording goes on)
    RecordLost,     // %1 lines lost, %2 why
    ResetStats,
    Statistics,
    Publish,
    PublishSettings,
    Broker,
    Prefix,
    BadBroker,
    CsvFilter,
};

QString liveText(LiveText id);

} // namespace tavimo::ui
