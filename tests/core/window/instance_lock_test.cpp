/*
 * Tests InstanceLock, a per-path lock that one process at a time can hold. Each test gets a fresh
 * temporary folder, and the lock path sits two folders below it that do not exist yet. holdInChild
 * forks a process that takes the lock and reports over a pipe, so the parent only goes on once the
 * lock is really held; the parent then checks refusal, holderPid and re-acquisition after killing
 * the child. The remaining cases cover paths that cannot become a lock file: a file in place of a
 * folder, or a symbolic link in the lock's place.
 */
#include "window/instance_lock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavimo::window {
namespace {

class InstanceLockTest : public ::testing::Test {
protected:
    std::filesystem::path folder;
    std::filesystem::path file;

    void SetUp() override
    {
        // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array, not a
        // string literal.
        char tmpl[] = "/tmp/tavimo-lock-XXXXXX";
        folder = ::mkdtemp(tmpl);
        // The two parent folders are missing at first, so a successful acquire here shows that
        // acquire creates them.
        file = folder / "Orvik" / "Tavimo" / "Tavimo.lock";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // A child process that takes the lock and waits on a pipe until killed.
    pid_t holdInChild()
    {
        int ready[2];
        if (::pipe(ready) != 0) return -1;
        // On fork failure this is -1, the parent branch runs, the read below hits end of file and
        // -1 is returned; callers assert a positive pid.
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            InstanceLock lock;
            const char ok = lock.acquire(file) == LockResult::Acquired ? 'y' : 'n';
            (void)!::write(ready[1], &ok, 1);
            // The child never returns, so it holds the lock until SIGKILL and never runs the test
            // framework's teardown.
            for (;;) ::pause();
        }
        ::close(ready[1]);
        // The parent closed its write end above, so if the child dies before writing, read returns
        // end of file and ok stays 0 instead of blocking forever.
        char ok = 0;
        (void)!::read(ready[0], &ok, 1);
        ::close(ready[0]);
        EXPECT_EQ(ok, 'y');
        return pid;
    }
};

TEST_F(InstanceLockTest, SecondInstanceIsRefusedUntilTheFirstEnds)
{
    const pid_t first = holdInChild();
    ASSERT_GT(first, 0);
    EXPECT_EQ(InstanceLock::holderPid(file), first);
    InstanceLock second;
    EXPECT_EQ(second.acquire(file), LockResult::HeldByOther);
    EXPECT_FALSE(second.held());

    // The first instance dies without cleaning up: its lock file stays, but
    // the lock itself went with the process.
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    // The file outliving its holder, yet being acquirable below, shows the lock is not the file's
    // mere existence.
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(second.acquire(file), LockResult::Acquired);
    EXPECT_EQ(InstanceLock::holderPid(file), ::getpid());
}

TEST_F(InstanceLockTest, ReleaseLetsTheNextInstanceIn)
{
    {
        InstanceLock a;
        ASSERT_EQ(a.acquire(file), LockResult::Acquired);
        EXPECT_EQ(a.acquire(file), LockResult::Acquired); // already held: no change
    }
    // Only possible because destroying a released the lock at the end of the block above.
    const pid_t next = holdInChild();
    ASSERT_GT(next, 0);
    ::kill(next, SIGKILL);
    ::waitpid(next, nullptr, 0);
}

TEST_F(InstanceLockTest, AnUncreatableFileFails)
{
    std::ofstream(folder / "plain") << "x"; // a file where a folder should be
    InstanceLock lock;
    EXPECT_EQ(lock.acquire(folder / "plain" / "Tavimo.lock"), LockResult::Failed);
    // instanceLockPath keeps the folder and swaps the file name's extension for .lock.
    EXPECT_EQ(instanceLockPath("/a/b/Tavimo.INI"), std::filesystem::path("/a/b/Tavimo.lock"));
}

TEST_F(InstanceLockTest, ASymbolicLinkInTheLocksPlaceIsNeverFollowed)
{
    std::filesystem::create_directories(file.parent_path());
    const auto target = folder / "someone-elses-file";
    std::ofstream(target) << "keep me\n";
    std::filesystem::create_symlink(target, file);
    InstanceLock lock;
    EXPECT_EQ(lock.acquire(file), LockResult::Failed);
    EXPECT_EQ(lock.error(), "the lock file " + file.string() + " cannot be opened: it is a symbolic link");
    std::ifstream in(target);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The symlink target is read back to show acquire wrote nothing through the link.
    EXPECT_EQ(text, "keep me\n");
}

TEST_F(InstanceLockTest, AFileWhereAFolderBelongsIsNamed)
{
    std::ofstream(folder / "Orvik") << "not a folder\n";
    InstanceLock lock;
    EXPECT_EQ(lock.acquire(file), LockResult::Failed);
    // The error names the first path component that is not a folder, not the lock file itself.
    EXPECT_EQ(lock.error(), (folder / "Orvik").string() + " is not a folder");
}

} // namespace
} // namespace tavimo::window
