// One recording file, appended to line by line: opened for appending (an
// existing file is never overwritten), a torn last line cut off first, each
// line given to the system in one write and taken back when only part of it
// could be written, the data forced to the disk at least once a second.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace tavimo::sinks {

class RecordFile {
public:
    RecordFile() = default;
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Opens `path` for appending, cutting a last line that has no line end.
    // False with a message in error() when it cannot.
    bool open(const std::filesystem::path& path);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // Appends the whole line or nothing. False with a message in error().
    bool append(const std::string& line);

    std::uint64_t size() const { return size_; }
    const std::filesystem::path& path() const { return path_; }
    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& what);

    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::filesystem::path path_;
    std::string error_;
    std::chrono::steady_clock::time_point lastSync_{};
};

// The length of `path` without a torn last line: the offset after its last
// line feed, 0 when it has none. Reads only the tail.
std::uint64_t wholeLinesLength(int fd, std::uint64_t size);

} // namespace tavimo::sinks
