// The file a frame trace goes to, bounded: past its size limit FILE is
// renamed to FILE.1 (an older FILE.1 dropped) and a new FILE begun, so two
// are kept. Every file is created new: never through a symbolic link, never
// over a file that is not an earlier trace (its first line tells).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavimo::link {

// The first bytes of every trace file; a file that starts otherwise is not
// ours and is left as it is.
inline constexpr std::string_view kTraceMark = "# Tavimo frame trace";

class TraceFile {
public:
    // `header` starts every file and must begin with kTraceMark.
    TraceFile(std::string path, std::uint64_t limitBytes, std::string header);
    ~TraceFile();
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    // Creates FILE; an earlier trace there becomes FILE.1. False with the
    // reason in words.
    bool open(std::string& error);
    // Writes all of `bytes`, turning the file over first when they would
    // take it past the limit. False with the reason; the file is then closed.
    bool append(std::string_view bytes, std::string& error);
    void close();
    const std::string& path() const { return path_; }

private:
    bool begin(std::string& error);
    bool writeAll(std::string_view bytes, std::string& error);

    std::string path_;
    std::uint64_t limit_;
    std::string header_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

} // namespace tavimo::link
