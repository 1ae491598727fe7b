// One controller's readings from a recording (`watch --out`, the window's
// recorder), for a gauge study: only fresh values are readings; a cell
// held from the line before, or without a value (no answer, an alarm), is
// none. Each reading is handed on as it is read, in memory that does not
// grow with the recording.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavimo::gauge {

struct RecordingReadings {
    bool ok = false;
    std::string error; // !ok: why, naming the file (no recording, no such ID)
    bool volt = false; // the column's unit is V, else mm
    std::uint64_t readings = 0;
    std::uint64_t skippedLines = 0;
    std::vector<std::string> notes; // the first lines skipped or going back, with file and line
    std::optional<std::chrono::system_clock::time_point> first, last; // of the records
};

using ReadingSink = std::function<void(double value, std::chrono::system_clock::time_point time)>;

// The readings of controller `id` in the files (a rotated recording in order).
RecordingReadings readReadings(const std::vector<std::filesystem::path>& files, int id, const ReadingSink& sink);

} // namespace tavimo::gauge
