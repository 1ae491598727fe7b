/*
 * Writes a file by first putting the bytes in a hidden sibling temporary and flushing it to disk.
 * The current target is then hard-linked or copied to a staged backup, which is renamed over the
 * .BAK. Finally the temporary is renamed over the target and the folder is synced. siblingName
 * makes the temporary and staged names, and temporaryOwner reads them back, so
 * removeStaleTemporaries can delete those of dead processes before each save. A failure travels as
 * a Failure (step kind plus a reason with the system's message) up to saveFileAtomically, which
 * splits it into its optional outputs.
 */
#include "files/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tavimo::files {

namespace fs = std::filesystem;

namespace {

struct Failure {
    FileError kind;
    std::string reason;
};

Failure sysFailure(FileError kind, std::string_view step)
{
    // Every caller calls this right after the failing system call, so errno still holds that
    // call's cause.
    return {kind, std::string(step) + ": " + std::strerror(errno)};
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds only ASCII A-Z, so other bytes, non-ASCII letters included, must match exactly.
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// A name in the target's folder that no other writer uses: hidden, with the
// process ID and a counter.
fs::path siblingName(const fs::path& target, std::string_view tag)
{
    // Shared by every call in the process, so two saves of one target get distinct names, for
    // example ".Tavimo.INI.4312.0.tmp" and then ".Tavimo.INI.4312.1.tmp".
    static std::atomic<unsigned> counter{0};
    std::string name = "." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                       std::to_string(counter.fetch_add(1)) + "." + std::string(tag);
    return target.parent_path() / name;
}

bool allDigits(std::string_view s)
{
    // More than 10 digits is refused, so std::stoll in temporaryOwner cannot overflow; the
    // unsigned counter never needs more than 10.
    if (s.empty() || s.size() > 10) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The process ID in a temporary name siblingName gave `target`
// (".NAME.PID.N.tmp" or ".NAME.PID.N.bak"), or 0 when `name` is not one.
pid_t temporaryOwner(std::string_view name, const fs::path& target)
{
    const std::string prefix = "." + target.filename().string() + ".";
    // The prefix is matched literally, so dots inside the target's own name do not confuse the
    // split below.
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return 0;
    std::string_view rest = name.substr(prefix.size());
    // For example ".Tavimo.INI.4312.7.tmp": rest is "4312.7.tmp", the tag ".tmp" is cut off, and
    // "4312.7" splits at its one dot into PID 4312 and counter 7.
    const std::size_t tag = rest.rfind('.');
    if (tag == std::string_view::npos || (rest.substr(tag) != ".tmp" && rest.substr(tag) != ".bak")) return 0;
    rest = rest.substr(0, tag);
    const std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos || !allDigits(rest.substr(0, dot)) || !allDigits(rest.substr(dot + 1)))
        return 0;
    const long long pid = std::stoll(std::string(rest.substr(0, dot)));
    // Zero means "not a temporary", so a PID of 0 or one beyond the pid_t range is treated the
    // same way.
    return pid > 0 && pid <= 0x7fffffff ? static_cast<pid_t>(pid) : 0;
}

// Removes the temporaries of `target` whose process has ended (killed during
// a save): a living process, this one included, may still be using its own.
void removeStaleTemporaries(const fs::path& target)
{
    std::error_code ec;
    // A bare file name has an empty parent, which stands for the current folder.
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    // An error while listing the folder just ends the sweep, and the save goes on.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const pid_t pid = temporaryOwner(it->path().filename().string(), target);
        if (pid == 0) continue;
        // Signal 0 only tests whether the process exists. EPERM means it exists under another
        // user, so only ESRCH marks the file as left by a dead process.
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue; // alive, or not ours to judge
        ::unlink(it->path().c_str());
    }
}

bool writeAll(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    // write may take fewer bytes than asked, so the loop continues from where it stopped until
    // every byte is written.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void syncFolder(const fs::path& folder)
{
    // Opening the folder and syncing it makes the rename just done persist on disk; if the open
    // fails, this step is skipped.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd); // best effort: some file systems refuse it for folders
        ::close(fd);
    }
}

// Creates the temporary file with the bytes, flushed. Permission bits: those
// of the existing target, else the usual 0666 less the umask (applied by open).
bool writeTemporary(const fs::path& temp, std::string_view bytes, const struct stat* existing, Failure& f)
{
    // O_EXCL makes creation fail rather than write into an existing file of the same name.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        f = sysFailure(FileError::CannotCreate, "create temporary file");
        return false;
    }
    bool ok = true;
    // The new file takes the permission bits of the file it replaces, so a save does not change
    // who may read it.
    if (existing)
        ::fchmod(fd, existing->st_mode & 07777);
    if (!writeAll(fd, bytes)) {
        f = sysFailure(FileError::CannotWrite, "write");
        ok = false;
    } else if (::fsync(fd) != 0) {
        f = sysFailure(FileError::CannotWrite, "flush");
        ok = false;
    }
    // A close error is reported only when nothing failed earlier, so the first reason is the one
    // kept.
    if (::close(fd) != 0 && ok) {
        f = sysFailure(FileError::CannotWrite, "close");
        ok = false;
    }
    return ok;
}

// Copies the target to the backup name without ever removing the target:
// a hard link when the file system has them, a flushed copy otherwise; the
// new backup then replaces an older one in one rename.
bool makeBackup(const fs::path& target, const fs::path& backup, const struct stat& st, Failure& f)
{
    // The "bak" tag lets removeStaleTemporaries clear this staged name if the process dies before
    // the rename.
    const fs::path staged = siblingName(target, "bak");
    // A hard link makes the old file itself the backup; its inode survives under the backup name
    // once the temporary is renamed over the target. When linking fails, the bytes are copied
    // instead.
    if (::link(target.c_str(), staged.c_str()) != 0) {
        std::string copy;
        const int in = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) {
            f = sysFailure(FileError::CannotBackup, "open for backup");
            return false;
        }
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(in, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                f = sysFailure(FileError::CannotBackup, "read for backup");
                ::close(in);
                return false;
            }
            if (n == 0)
                break;
            copy.append(buf, static_cast<std::size_t>(n));
        }
        ::close(in);
        Failure w;
        // Passing the target's stat gives the copy the target's permission bits; a write failure
        // is reported as CannotBackup, with the write's reason kept.
        if (!writeTemporary(staged, copy, &st, w)) {
            ::unlink(staged.c_str());
            f = {FileError::CannotBackup, w.reason};
            return false;
        }
    }
    // A single rename replaces any older backup, so the previous backup stays in place until the
    // new one is complete.
    if (::rename(staged.c_str(), backup.c_str()) != 0) {
        f = sysFailure(FileError::CannotBackup, "rename backup");
        ::unlink(staged.c_str());
        return false;
    }
    return true;
}

// The order is: temporary written, then backup, then rename. A failure at any step before the
// final rename leaves the target untouched and removes this save's temporary.
bool save(const fs::path& path, std::string_view bytes, bool backup, Failure& f)
{
    if (path.empty() || path.filename().empty()) {
        f = {FileError::CannotCreate, "no file name"};
        return false;
    }
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    // Folders, devices and pipes are refused before anything is created.
    if (exists && !S_ISREG(st.st_mode)) {
        f = {FileError::CannotCreate, "target is not a regular file"};
        return false;
    }

    removeStaleTemporaries(path);
    const fs::path temp = siblingName(path, "tmp");
    if (!writeTemporary(temp, bytes, exists ? &st : nullptr, f)) {
        ::unlink(temp.c_str());
        return false;
    }
    // When the target itself ends in .BAK, no backup is made. backupPathUsed is worked out anew on
    // each save, from the folder's contents at that moment.
    if (exists && backup && !isBackupPath(path) && !makeBackup(path, backupPathUsed(path), st, f)) {
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        f = sysFailure(FileError::CannotWrite, "rename");
        ::unlink(temp.c_str());
        return false;
    }
    syncFolder(path.parent_path());
    return true;
}

} // namespace

// replace_extension turns "A.TMD" into "A.BAK"; a name without an extension, such as "A", also
// becomes "A.BAK".
fs::path backupPathFor(const fs::path& path)
{
    fs::path p = path;
    p.replace_extension(".BAK");
    return p;
}

fs::path backupPathUsed(const fs::path& path)
{
    const fs::path plain = backupPathFor(path);
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    const std::string stem = path.stem().string();
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path name = it->path().filename();
        // With "A.TMD" as the target and "A.CSV" beside it, "A.CSV" has stem "A" and is neither
        // the target nor "A.BAK", so the result is "A.TMD.BAK". That long backup has stem "A.TMD",
        // so it never triggers this case itself. Folders with the stem are skipped by the
        // regular-file test.
        if (name == path.filename() || name == plain.filename() || name.stem().string() != stem) continue;
        if (it->is_regular_file(ec)) return fs::path(path.string() + ".BAK");
    }
    return plain;
}

bool isBackupPath(const fs::path& path)
{
    return equalsIgnoringCase(path.extension().string(), ".BAK");
}

bool saveFileAtomically(const fs::path& path, std::string_view bytes, bool backup, std::string* error,
                        FileError* kind)
{
    Failure f{FileError::None, {}};
    const bool ok = save(path, bytes, backup, f);
    if (error)
        *error = ok ? std::string() : f.reason;
    if (kind)
        *kind = ok ? FileError::None : f.kind;
    return ok;
}

FileError saveFile(const fs::path& path, std::string_view bytes, bool backup, std::string* error)
{
    FileError kind = FileError::None;
    // kind starts as None and is always overwritten, so the result mirrors the boolean.
    saveFileAtomically(path, bytes, backup, error, &kind);
    return kind;
}

} // namespace tavimo::files
