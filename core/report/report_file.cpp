/*
 * Replaces a file with new bytes only when the path is free or the file there already carries the
 * given mark. writeOwnFile checks the path with lstat and refuses symbolic links, folders and
 * other non-regular files. isOwnFile then reads the file's first kMarkWithin bytes and looks for
 * the mark. Only after both checks are the bytes handed to files::saveFileAtomically. Every
 * refusal fills `error` with a message led by the path and returns false; writeSpcReport is this
 * check with the report mark.
 */
#include "report/report_file.h"

#include "files/atomic_file.h"
#include "report/spc_report.h"
#include "text/byte_escape.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavimo::report {

namespace {

std::string named(const std::filesystem::path& path, std::string_view what)
{
    return text::readableText(path.string()) + ": " + std::string(what);
}

// Whether the regular file at the path starts like a file of this kind
// written by this program: its mark within kMarkWithin bytes.
bool isOwnFile(const std::filesystem::path& path, std::string_view mark, std::string_view what, std::string& error)
{
    // O_NOFOLLOW makes the open fail on a symbolic link put at the path after the lstat check;
    // O_NONBLOCK keeps it from waiting on a special file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = named(path, std::string("cannot be read: ") + std::strerror(errno) + "; it is left as it is");
        return false;
    }
    std::string head(kMarkWithin, '\0');
    std::size_t got = 0;
    // Reads until the buffer is full, the file ends or a read fails, retrying a read interrupted
    // by a signal; a file shorter than kMarkWithin just leaves `got` smaller, and the mark is
    // looked for in whatever was read.
    while (got < head.size()) {
        const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    head.resize(got);
    if (head.find(mark) == std::string::npos) {
        error = named(path, "is not a " + std::string(what) +
                                " written by this program; it is left as it is: choose another file");
        return false;
    }
    return true;
}

} // namespace

bool writeOwnFile(const std::filesystem::path& path, std::string_view bytes, std::string_view mark,
                  std::string_view what, std::string& error)
{
    const std::string kind(what);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            error = named(path, "is a symbolic link; a " + kind + " is not written through one: give the file itself");
            return false;
        }
        if (S_ISDIR(st.st_mode)) {
            error = named(path, "is a folder; give a file name for the " + kind);
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            error = named(path, "is not a regular file; it is left as it is");
            return false;
        }
        if (!isOwnFile(path, mark, what, error)) return false;
    } else if (errno != ENOENT) {
        error = named(path, std::string("cannot be written: ") + std::strerror(errno));
        return false;
    }
    std::string reason;
    if (!files::saveFileAtomically(path, bytes, false, &reason)) {
        error = named(path, "cannot be written: " + reason);
        return false;
    }
    return true;
}

bool writeSpcReport(const std::filesystem::path& path, std::string_view html, std::string& error)
{
    return writeOwnFile(path, html, kReportMark, "report", error);
}

} // namespace tavimo::report
