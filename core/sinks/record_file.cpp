/*
 * Keeps one append-only descriptor per recording and tracks its length in size_, so a failed write
 * can be cut back to the last whole line. open() trims a torn tail first. append() forces the data
 * to disk at most once per kSyncEvery.
 */
#include "sinks/record_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavimo::sinks {

namespace {

constexpr auto kSyncEvery = std::chrono::seconds(1);

} // namespace

// Searches backward in 4096-byte chunks for the last line feed. A 10000-byte file whose last line
// feed is at offset 9000 gives 9001. A short read gives size, which leaves the file uncut.
std::uint64_t wholeLinesLength(int fd, std::uint64_t size)
{
    char buf[4096];
    std::uint64_t end = size;
    while (end > 0) {
        const std::uint64_t chunk = end < sizeof buf ? end : sizeof buf;
        const std::uint64_t from = end - chunk;
        const ssize_t n = ::pread(fd, buf, chunk, static_cast<off_t>(from));
        if (n != static_cast<ssize_t>(chunk)) return size; // unreadable: leave it as it is
        for (std::uint64_t i = chunk; i > 0; --i)
            if (buf[i - 1] == '\n') return from + i;
        end = from;
    }
    return 0;
}

RecordFile::~RecordFile()
{
    close();
}

bool RecordFile::fail(const std::string& what)
{
    // errno must still hold the failing call's code when this runs.
    error_ = what + " " + path_.string() + ": " + std::strerror(errno);
    return false;
}

bool RecordFile::open(const std::filesystem::path& path)
{
    close();
    path_ = path;
    error_.clear();
    // O_APPEND sends every write to the end of the file; a new file gets mode 0644.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) return fail("cannot open");
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        fail("cannot read");
        close();
        return false;
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
    const std::uint64_t whole = wholeLinesLength(fd_, size_);
    if (whole != size_) {
        if (::ftruncate(fd_, static_cast<off_t>(whole)) != 0) {
            fail("cannot cut the torn last line of");
            close();
            return false;
        }
        size_ = whole;
    }
    lastSync_ = std::chrono::steady_clock::now();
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
        return fail("not open:");
    }
    ssize_t n;
    do n = ::write(fd_, line.data(), line.size());
    while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(line.size())) {
        // A short write sets no errno, so it is reported as ENOSPC.
        const int err = n < 0 ? errno : ENOSPC;
        // Take the part back; if even that fails, the next open cuts it.
        const bool cut = n <= 0 || ::ftruncate(fd_, static_cast<off_t>(size_)) == 0;
        errno = err;
        fail("cannot write to");
        // Closing after a failed cut keeps later lines from following the partial one.
        if (!cut) close();
        return false;
    }
    size_ += line.size();
    const auto now = std::chrono::steady_clock::now();
    if (now - lastSync_ >= kSyncEvery) {
        ::fdatasync(fd_);
        lastSync_ = now;
    }
    return true;
}

} // namespace tavimo::sinks
