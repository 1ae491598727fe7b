// What an existing file holds before a recording is appended to it. Only a
// recording is appended to: a file whose first line is a recording header
// (the time column, then a value and a judgement column per controller, in
// English or Japanese, UTF-8 or CP932). Its torn last line is cut only when
// it is the unfinished start of one of its records; anything else refuses
// the file, which then stays as it is.
#pragma once

#include "catalog/language.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavimo::sinks {

struct RecordTarget {
    enum class Kind { Absent, Empty, Recording, Refused } kind = Kind::Absent;
    std::string header;         // Recording: its first line, CR LF included, as bytes
    std::uint64_t keep = 0;     // Recording: its length without a torn record
    std::string error;          // Refused: why, naming the file
};

// The file open on `fd` (a regular file, `size` bytes), read only.
RecordTarget inspectRecordFile(int fd, std::uint64_t size, const std::filesystem::path& path);

// The file at `path`, opened for reading without following a symbolic link:
// a link, a folder or a device is refused.
RecordTarget checkRecordTarget(const std::filesystem::path& path);

// What a recording header line says: its separator, language and encoding,
// and each controller's columns in order.
struct RecordHeader {
    struct Column {
        int id = 0;
        bool volt = false; // the value column's unit is V, else mm
    };
    char separator = ',';
    shell::Language language = shell::Language::English;
    bool cp932 = false; // Japanese names in CP932 (English names are ASCII in both)
    std::vector<Column> controllers;
};

// The header of a line (without its line end); nothing when it is not one.
std::optional<RecordHeader> readRecordHeader(std::string_view line);

// The separator of a line that is a recording header (without its line
// end), and its number of controllers; false when it is not one.
bool parseRecordHeader(std::string_view line, char& separator, std::size_t& controllers);

// True when `tail` (the bytes after the last line feed) is the start of a
// record line with `controllers` controllers separated by `separator`.
bool isRecordPrefix(std::string_view tail, char separator, std::size_t controllers);

} // namespace tavimo::sinks
