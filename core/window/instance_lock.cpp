/*
 * Takes the single-instance lock. The folder is created if needed, the lock file is opened without
 * following links, and an exclusive non-blocking flock is tried. On success the file is rewritten
 * with this process's PID. fd_ stays open for as long as the lock is held. error_ describes the
 * last Failed result, and release clears the PID and unlocks.
 */
#include "window/instance_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace tavimo::window {

InstanceLock::~InstanceLock() { release(); }

LockResult InstanceLock::acquire(const std::filesystem::path& lockFile)
{
    // A second acquire while held returns Acquired without opening anything, even for another
    // path.
    if (held()) return LockResult::Acquired;
    error_.clear();
    std::error_code ec;
    // create_directories returns false both when the folder already exists and on failure, so only
    // a set error code counts as failure.
    if (lockFile.has_parent_path() && !std::filesystem::create_directories(lockFile.parent_path(), ec) && ec) {
        error_ = "the folder " + lockFile.parent_path().string() + " cannot be created: " + ec.message();
        // Name the part in the way (~/.config as a file).
        for (auto p = lockFile.parent_path(); p.has_relative_path(); p = p.parent_path()) {
            std::error_code statError;
            if (std::filesystem::exists(p, statError) && !std::filesystem::is_directory(p, statError)) {
                error_ = p.string() + " is not a folder";
                break;
            }
        }
        return LockResult::Failed;
    }
    // O_NOFOLLOW makes a symbolic link fail with ELOOP. The 0600 mode keeps the file private to
    // its owner, and O_CLOEXEC keeps child processes from inheriting the descriptor.
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        const int err = errno;
        error_ = "the lock file " + lockFile.string() + " cannot be opened: " +
                 (err == ELOOP ? std::string("it is a symbolic link") : std::string(std::strerror(err)));
        return LockResult::Failed;
    }
    // LOCK_NB returns at once instead of waiting. The descriptor is closed on every failure path,
    // and EWOULDBLOCK alone means another holder.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return LockResult::HeldByOther;
        error_ = "the lock file " + lockFile.string() + " cannot be locked: " + std::strerror(err);
        return LockResult::Failed;
    }
    // The previous holder's PID, if any, is stale: this process holds the
    // lock now.
    const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
    // A failure to write the PID is ignored; the lock is held regardless.
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    fd_ = fd;
    path_ = lockFile;
    return LockResult::Acquired;
}

void InstanceLock::release()
{
    // fd_ = -1 below makes a repeated release, such as the destructor's, a no-op.
    if (fd_ < 0) return;
    (void)!::ftruncate(fd_, 0);
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

long InstanceLock::holderPid(const std::filesystem::path& lockFile)
{
    std::ifstream in(lockFile);
    long pid = 0;
    // A missing, empty or non-numeric file gives 0; after a release the file is empty.
    if (!(in >> pid)) return 0;
    return pid;
}

std::filesystem::path instanceLockPath(const std::filesystem::path& configFile)
{
    std::filesystem::path p = configFile;
    // A configuration file dir/tavimo.conf gives dir/tavimo.lock.
    p.replace_extension(".lock");
    return p;
}

} // namespace tavimo::window
