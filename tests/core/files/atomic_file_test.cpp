/*
 * Checks the save routine that writes a file's new content without losing the old file, keeping
 * the previous version as a backup. Each test works in its own TempFolder, and counting the
 * folder's files afterwards proves that no temporary file is left behind. Failures are caused by
 * real filesystem conditions: a folder where the backup should go, a parent folder that does not
 * exist, a read-only folder and a lowered file size limit. Each failure must report its step as a
 * FileError and leave the old file unchanged. The last tests pin the backup naming and the cleanup
 * of temporaries left by ended processes.
 */
#include "files/atomic_file.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavimo::files {
namespace {

using testing::fileCount;
using testing::readAll;
using testing::TempFolder;
using testing::writeAll;

// Each test gets a fresh folder, so fileCount sees only the files the test itself made.
class AtomicSave : public ::testing::Test {
protected:
    TempFolder dir;
};

TEST_F(AtomicSave, OverwriteKeepsThePreviousFileAsBakReplacingAnOlderOne)
{
    const auto target = dir / "a.TSD";
    // A backup is asked for, but no target exists yet, so the save must not make a.BAK.
    ASSERT_EQ(saveFile(target, "first", true), FileError::None);
    EXPECT_FALSE(std::filesystem::exists(dir / "a.BAK")); // nothing to back up yet
    // An older backup is planted so the next save must replace an existing a.BAK rather than fail
    // on it.
    writeAll(dir / "a.BAK", "an older backup");

    ASSERT_EQ(saveFile(target, "second", true), FileError::None);
    EXPECT_EQ(readAll(target), "second");
    EXPECT_EQ(readAll(dir / "a.BAK"), "first");

    ASSERT_EQ(saveFile(target, "third", true), FileError::None);
    EXPECT_EQ(readAll(dir / "a.BAK"), "second");
    // Only a.TSD and a.BAK should remain; a temporary left behind would make the count 3.
    EXPECT_EQ(fileCount(dir.path()), 2); // no temporary file left behind
}

TEST_F(AtomicSave, NoBackupWhenNotAskedOrWhenTheTargetIsItselfABakFile)
{
    writeAll(dir / "b.txt", "old");
    ASSERT_EQ(saveFile(dir / "b.txt", "new", false), FileError::None);
    EXPECT_FALSE(std::filesystem::exists(dir / "b.BAK"));

    // Making the backup of x.bak would delete the target itself.
    writeAll(dir / "x.bak", "old");
    // The name ends in .bak, and isBackupPath ignores case (see "/x/a.Bak" below), so no backup is
    // made even though one is asked for. The count of 2 is b.txt plus x.bak.
    ASSERT_EQ(saveFile(dir / "x.bak", "new", true), FileError::None);
    EXPECT_EQ(readAll(dir / "x.bak"), "new");
    EXPECT_EQ(fileCount(dir.path()), 2);
}

TEST_F(AtomicSave, KeepsThePermissionsOfTheFileItReplaces)
{
    const auto target = dir / "c.INI";
    writeAll(target, "old");
    // perms::mask keeps all twelve mode bits, so the replaced file must carry exactly 0640, with
    // no extra bits set.
    std::filesystem::permissions(target, std::filesystem::perms(0640));
    ASSERT_EQ(saveFile(target, "new", true), FileError::None);
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::mask,
              std::filesystem::perms(0640));
}

TEST_F(AtomicSave, FailuresReportTheStepAndLeaveTheOldFileAlone)
{
    const auto target = dir / "d.TSD";
    writeAll(target, "precious");

    // The backup name is taken by a folder that cannot be replaced.
    std::filesystem::create_directory(dir / "d.BAK");
    // The folder is not empty, so a file cannot be renamed onto it, and the backup step fails. The
    // count of 2 is d.TSD plus the d.BAK folder, which shows the temporary was removed.
    writeAll(dir / "d.BAK" / "inside", "x");
    std::string why;
    FileError kind = FileError::None;
    // saveFileAtomically reports failure as false and fills both the reason text and the kind;
    // saveFile returns only the kind.
    EXPECT_FALSE(saveFileAtomically(target, "new", true, &why, &kind));
    EXPECT_EQ(kind, FileError::CannotBackup);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(readAll(target), "precious");
    EXPECT_EQ(fileCount(dir.path()), 2);

    // A folder that does not exist, and a target that is a folder.
    EXPECT_EQ(saveFile(dir / "nowhere" / "e.TSD", "x", true), FileError::CannotCreate);
    // Here the target itself is the non-empty folder; the save fails at creation, and the folder's
    // content is checked afterwards.
    EXPECT_EQ(saveFile(dir / "d.BAK", "x", false), FileError::CannotCreate);
    EXPECT_EQ(readAll(dir / "d.BAK" / "inside"), "x");
}

TEST_F(AtomicSave, AFullDiskLeavesTheOldFileAndNoTemporaryFile)
{
    const auto target = dir / "f.TSD";
    writeAll(target, "precious");
    // A file size limit makes the write fail the way a full disk does.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered, to 1024 bytes, so it can be raised back without privileges.
    // The 100000-byte payload then fails partway through the write.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const FileError e = saveFile(target, std::string(100000, 'x'), true);
    // The old limit and handler are restored before any check, so readAll and later tests can
    // write freely.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(e, FileError::CannotWrite);
    EXPECT_EQ(readAll(target), "precious");
    // The write failed before the backup step, so no backup exists and f.TSD is the only file
    // (count 1).
    EXPECT_FALSE(std::filesystem::exists(dir / "f.BAK"));
    EXPECT_EQ(fileCount(dir.path()), 1);
}

TEST_F(AtomicSave, AReadOnlyFolderLeavesTheOldFile)
{
    const auto target = dir / "g.TSD";
    writeAll(target, "precious");
    ::chmod(dir.path().c_str(), 0555);
    // Root bypasses mode bits, so the folder stays writable; it is made writable again before
    // skipping so TempFolder can delete it.
    if (::access(dir.path().c_str(), W_OK) == 0) { // root writes anyway
        ::chmod(dir.path().c_str(), 0755);
        GTEST_SKIP() << "the folder stays writable for this user";
    }
    EXPECT_EQ(saveFile(target, "new", true), FileError::CannotCreate);
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(readAll(target), "precious");
    EXPECT_EQ(fileCount(dir.path()), 1);
}

TEST_F(AtomicSave, BackupKeepsTheExtensionWhenAFileOfTheSameStemIsBeside)
{
    // Backup naming rule pinned here: stem.BAK normally, but name.ext.BAK when another file with
    // the same stem and a different extension is in the folder. An existing a.TSD.BAK alone does
    // not force the long form (last case: ab.TXT has a different stem).
    struct Case {
        const char* what;
        std::vector<std::string> beside; // files in the folder before the save
        const char* backup;              // where the old a.TSD lands
    } cases[] = {
        {"alone", {}, "a.BAK"},
        {"with its own older backup", {"a.BAK"}, "a.BAK"},
        {"beside a.TXT", {"a.TXT"}, "a.TSD.BAK"},
        {"beside a.TXT and an older a.BAK", {"a.TXT", "a.BAK"}, "a.TSD.BAK"},
        {"beside ab.TXT and a.TSD.BAK", {"ab.TXT", "a.TSD.BAK"}, "a.BAK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder per case, so files from one case cannot change the naming in the next.
        TempFolder folder;
        for (const auto& name : c.beside) writeAll(folder / name, "beside " + name);
        writeAll(folder / "a.TSD", "old");
        ASSERT_EQ(saveFile(folder / "a.TSD", "new", true), FileError::None);
        EXPECT_EQ(readAll(folder / "a.TSD"), "new");
        EXPECT_EQ(readAll(folder / c.backup), "old");
        for (const auto& name : c.beside) {
            // The file that sits at the backup's path is overwritten with "old", so only the other
            // neighbours must keep their content.
            if (name != c.backup) {
                EXPECT_EQ(readAll(folder / name), "beside " + name);
            }
        }
    }
}

TEST_F(AtomicSave, TwoFilesOfOneStemSavedTwiceKeepBothPreviousVersions)
{
    // x.TMD and x.CSV share the stem x, so from round 2 on each backup uses the long form. After
    // round 3, each .BAK holds the round-2 content.
    for (const char* round : {"1", "2", "3"}) {
        ASSERT_EQ(saveFile(dir / "x.TMD", std::string("tmd ") + round, true), FileError::None);
        ASSERT_EQ(saveFile(dir / "x.CSV", std::string("csv ") + round, true), FileError::None);
    }
    EXPECT_EQ(readAll(dir / "x.TMD.BAK"), "tmd 2");
    EXPECT_EQ(readAll(dir / "x.CSV.BAK"), "csv 2");
    // In round 1 neither target existed yet, so no backup was made in the short form.
    EXPECT_FALSE(std::filesystem::exists(dir / "x.BAK"));
}

// The process ID of a process that has ended.
pid_t deadProcess()
{
    // The child exits at once and waitpid reaps it, so pid names a process that has ended.
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

TEST_F(AtomicSave, ASaveRemovesTheTemporariesOfItsTargetLeftByADeadProcess)
{
    // Temporaries are named ".<target name>.<pid>.<number>.tmp" or ".bak". Only exact matches for
    // this target whose pid belongs to an ended process are removed.
    const std::string dead = std::to_string(deadProcess()), self = std::to_string(::getpid());
    struct Case {
        std::string name;
        bool removed;
    } cases[] = {
        {".a.TSD." + dead + ".0.tmp", true},
        {".a.TSD." + dead + ".7.bak", true},
        {".a.TSD." + self + ".99.tmp", false},    // a living process's
        {".b.TSD." + dead + ".0.tmp", false},     // another target's
        {".a.TSD.x" + dead + ".0.tmp", false},    // not a name a save gives
        {".a.TSD." + dead + ".0.tmp.keep", false},
        {"a.TSD." + dead + ".0.tmp", false},
    };
    for (const Case& c : cases) writeAll(dir / c.name, "left behind");
    writeAll(dir / "a.TSD", "old");
    ASSERT_EQ(saveFile(dir / "a.TSD", "new", true), FileError::None);
    // Each name must exist exactly when its case says it is kept.
    for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(dir / c.name), !c.removed) << c.name;
    // The cleanup must not disturb the ordinary backup of the target.
    EXPECT_EQ(readAll(dir / "a.BAK"), "old");
}

TEST(BackupPath, ExtensionIsReplacedByBak)
{
    // Only the last extension is replaced; a name without an extension gets .BAK appended.
    EXPECT_EQ(backupPathFor("/x/a.TSD"), std::filesystem::path("/x/a.BAK"));
    EXPECT_EQ(backupPathFor("/x/noext"), std::filesystem::path("/x/noext.BAK"));
    EXPECT_EQ(backupPathFor("/x/two.dots.txt"), std::filesystem::path("/x/two.dots.BAK"));
    // The extension comparison ignores case, and a bare name "bak" has no extension, so it is not
    // a backup path.
    EXPECT_TRUE(isBackupPath("/x/a.Bak"));
    EXPECT_FALSE(isBackupPath("/x/bak"));
}

} // namespace
} // namespace tavimo::files
