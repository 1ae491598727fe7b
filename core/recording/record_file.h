// One recording file, appended to line by line. A new file is created only
// where no file of that name exists, never through a symbolic link; an
// existing file is appended to only when it is a recording (see
// record_target), never through a symbolic link, its torn record cut first.
// Each line goes to the system in one write and is taken back when only part
// of it could be written; the data is forced to the disk at least once a
// second.
#pragma once

#include "catalog/language.h"
#include "catalog/msg.h"
#include "recording/record_target.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tavimo::sinks {

// A recording's message in `language`: the catalog's `pattern` filled in.
std::string recordText(shell::Language language, shell::Msg pattern, std::initializer_list<std::string_view> words);

class RecordFile {
public:
    RecordFile() = default;
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Creates `path`, empty. False with a message in error() when it cannot;
    // taken() then says whether something of that name is already there.
    bool create(const std::filesystem::path& path);
    // Opens the existing file `path` for appending when it is a recording or
    // empty (what it held in `target`); false with a message in error() when
    // it is refused or cannot be opened (it is then left as it was).
    bool openExisting(const std::filesystem::path& path, RecordTarget& target);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    // The language of error() (English unless set).
    void setLanguage(shell::Language language) { language_ = language; }
    bool taken() const { return taken_; }

    // Appends the whole line or nothing. False with a message in error().
    bool append(const std::string& line);

    std::uint64_t size() const { return size_; }
    const std::filesystem::path& path() const { return path_; }
    const std::string& error() const { return error_; }

private:
    bool fail(shell::Msg what); // `what` filled with the path and the system's reason
    void begin(const std::filesystem::path& path);

    int fd_ = -1;
    bool taken_ = false;
    bool torn_ = false; // a partial line could not be taken back yet
    std::uint64_t size_ = 0;
    std::filesystem::path path_;
    std::string error_;
    shell::Language language_ = shell::Language::English;
    std::chrono::steady_clock::time_point lastSync_{};
};

} // namespace tavimo::sinks
