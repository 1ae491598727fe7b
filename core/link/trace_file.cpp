/*
 * Keeps a frame trace in a file of bounded size. lookAt() reports what is at a path by checking
 * its type and its first bytes. begin() renames an earlier trace to FILE.1, creates FILE from
 * scratch and writes the header. append() calls begin() again when the next bytes would pass the
 * limit. writeAll() keeps size_ up to date and closes the descriptor on any failure, so a failed
 * TraceFile stays closed until open() is called again.
 */
#include "link/trace_file.h"

#include "link/fd_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavimo::link {

namespace {

// Absent means nothing is at the path (ENOENT). Other puts its reason in `why`, and begin() then
// leaves that path untouched.
enum class Found { Absent, Trace, Other };

// What is at `path`, looked at without following a symbolic link.
Found lookAt(const std::string& path, std::string& why)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return Found::Absent;
        why = fdio::errorWords(errno);
        return Found::Other;
    }
    if (S_ISLNK(st.st_mode)) {
        why = "a symbolic link";
        return Found::Other;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "not a regular file";
        return Found::Other;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = fdio::errorWords(errno);
        return Found::Other;
    }
    // Reads only as many bytes as the mark holds. A file shorter than the mark stops the loop
    // early, leaves got below sizeof start, and counts as not a trace.
    char start[kTraceMark.size()];
    std::size_t got = 0;
    while (got < sizeof start) {
        const ssize_t n = ::read(fd, start + got, sizeof start - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got == sizeof start && std::string_view(start, got) == kTraceMark) return Found::Trace;
    why = "not a frame trace";
    return Found::Other;
}

} // namespace

TraceFile::TraceFile(std::string path, std::uint64_t limitBytes, std::string header)
    : path_(std::move(path)), limit_(limitBytes), header_(std::move(header))
{
}

TraceFile::~TraceFile() { close(); }

void TraceFile::close()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool TraceFile::open(std::string& error)
{
    close();
    return begin(error);
}

// Moves an earlier trace at FILE to FILE.1 and creates FILE anew. Only
// traces are renamed or dropped; a file that is anything else stops it.
bool TraceFile::begin(std::string& error)
{
    const std::string older = path_ + ".1";
    std::string why;
    const Found current = lookAt(path_, why);
    if (current == Found::Other) {
        error = path_ + ": " + why + "; it is left as it is";
        return false;
    }
    if (current == Found::Trace) {
        // An absent FILE.1, or an earlier trace there, is replaced by the rename below, which
        // drops the older FILE.1. Anything else at FILE.1 stops the turnover.
        if (lookAt(older, why) == Found::Other) {
            error = older + ": " + why + "; it is left as it is";
            return false;
        }
        if (::rename(path_.c_str(), older.c_str()) != 0) {
            error = path_ + ": cannot be renamed to " + older + ": " + fdio::errorWords(errno);
            return false;
        }
    }
    // O_EXCL with O_NOFOLLOW makes the create fail if anything appeared at FILE after the look, so
    // the trace never writes through a link or into another file.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error = path_ + ": " + fdio::errorWords(errno);
        return false;
    }
    size_ = 0;
    return writeAll(header_, error);
}

bool TraceFile::append(std::string_view bytes, std::string& error)
{
    if (fd_ < 0) {
        error = path_ + ": not open";
        return false;
    }
    // A file that holds only its header is never turned over, so one write larger than the limit
    // still goes whole into a fresh file. For example, with limit 1000, a 40-byte header, size_ 40
    // and 2000 bytes to write, all 2000 are written; the next append turns the file over.
    if (size_ > header_.size() && size_ + bytes.size() > limit_) {
        close();
        if (!begin(error)) {
            // Closing again keeps fd_ at -1 whichever step of begin() failed.
            close();
            return false;
        }
    }
    return writeAll(bytes, error);
}

bool TraceFile::writeAll(std::string_view bytes, std::string& error)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 counts as a failure, so the loop cannot spin without making
        // progress.
        if (n <= 0) {
            error = path_ + ": " + (n < 0 ? fdio::errorWords(errno) : std::string("nothing written"));
            close();
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        size_ += static_cast<std::uint64_t>(n);
    }
    return true;
}

} // namespace tavimo::link
