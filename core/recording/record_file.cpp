/*
 * Keeps one recording file open through a raw descriptor that is opened for appending without
 * following symbolic links. size_ tracks the length that ends with the last whole line. create and
 * openExisting both begin by closing any earlier file and resetting the state. openExisting
 * refuses non-regular files and anything inspectRecordFile refuses, and cuts a recording back to
 * the length that function says to keep. append writes a line fully or takes it back; fdatasync
 * runs once a second has passed since the last sync, and again at close.
 */
#include "recording/record_file.h"

#include "catalog/catalog.h"
#include "catalog/fill_in.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavimo::sinks {

namespace {

constexpr auto kSyncEvery = std::chrono::seconds(1);
constexpr int kAppendFlags = O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC;

} // namespace

std::string recordText(shell::Language language, shell::Msg pattern, std::initializer_list<std::string_view> words)
{
    return shell::fillIn(shell::Catalog::instance().text(pattern, language), words);
}

RecordFile::~RecordFile()
{
    close();
}

// This reads errno, so callers must call it before anything else that can change errno, such as
// close().
bool RecordFile::fail(shell::Msg what)
{
    error_ = recordText(language_, what, {path_.string(), std::strerror(errno)});
    return false;
}

void RecordFile::begin(const std::filesystem::path& path)
{
    close();
    path_ = path;
    error_.clear();
    taken_ = false;
    torn_ = false;
    size_ = 0;
    lastSync_ = std::chrono::steady_clock::now();
}

bool RecordFile::create(const std::filesystem::path& path)
{
    begin(path);
    // O_EXCL with O_CREAT never follows a symbolic link: a planted one is a taken name.
    fd_ = ::open(path.c_str(), kAppendFlags | O_CREAT | O_EXCL, 0644);
    if (fd_ >= 0) return true;
    // Any failure other than EEXIST leaves taken() false, as begin() set it.
    taken_ = errno == EEXIST;
    return fail(shell::Msg::RecordCannotCreate);
}

bool RecordFile::openExisting(const std::filesystem::path& path, RecordTarget& target)
{
    begin(path);
    target = {};
    fd_ = ::open(path.c_str(), kAppendFlags | O_NONBLOCK);
    if (fd_ < 0) {
        // O_NOFOLLOW makes open fail with ELOOP when the last part of the path is a symbolic link.
        // That case is reported as a refusal, not as an open error.
        if (errno == ELOOP) {
            error_ = recordText(language_, shell::Msg::RecordSymbolicLink, {path.string()});
            target.kind = RecordTarget::Kind::Refused;
            return false;
        }
        return fail(shell::Msg::RecordCannotOpen);
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        // fail() runs first, while errno still holds fstat's reason, and only then is the
        // descriptor closed.
        fail(shell::Msg::RecordCannotRead);
        close();
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error_ = recordText(language_, shell::Msg::RecordNotRegular, {path.string()});
        target.kind = RecordTarget::Kind::Refused;
        close();
        return false;
    }
    target = inspectRecordFile(fd_, static_cast<std::uint64_t>(st.st_size), path);
    if (target.kind == RecordTarget::Kind::Refused) {
        error_ = target.error;
        close();
        return false;
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
    // A recording that ends in a torn record is cut back to `keep`. For example, a size of 1060
    // with keep 1000 drops the last 60 bytes, so the next append starts on a line boundary.
    if (target.kind == RecordTarget::Kind::Recording && target.keep != size_) {
        if (::ftruncate(fd_, static_cast<off_t>(target.keep)) != 0) {
            fail(shell::Msg::RecordCannotCut);
            close();
            return false;
        }
        size_ = target.keep;
    }
    return true;
}

void RecordFile::close()
{
    if (fd_ < 0) return;
    ::fdatasync(fd_);
    ::close(fd_);
    fd_ = -1;
}

bool RecordFile::append(const std::string& line)
{
    if (fd_ < 0) {
        errno = EBADF;
        return fail(shell::Msg::RecordNotOpen);
    }
    if (torn_) {
        // A partial line that an earlier call could not take back is cut now, down to size_,
        // before anything new is written after it.
        if (::ftruncate(fd_, static_cast<off_t>(size_)) != 0) return fail(shell::Msg::RecordCannotTakeBack);
        torn_ = false;
    }
    // Short writes go on with the rest; an error takes back what was written.
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 is treated as a full disk. The error is saved because ftruncate
        // may overwrite errno.
        const int err = n < 0 ? errno : ENOSPC;
        // If even taking it back fails, that is tried again before the next line.
        torn_ = done > 0 && ::ftruncate(fd_, static_cast<off_t>(size_)) != 0;
        errno = err;
        return fail(shell::Msg::RecordCannotWrite);
    }
    size_ += line.size();
    const auto now = std::chrono::steady_clock::now();
    // The sync runs only inside append, so when no further lines come, the last second's data
    // waits for close().
    if (now - lastSync_ >= kSyncEvery) {
        ::fdatasync(fd_);
        lastSync_ = now;
    }
    return true;
}

} // namespace tavimo::sinks
