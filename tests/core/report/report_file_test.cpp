// Writing a report: a new file, or a report this program wrote, is replaced;
// any other file, a folder or a symbolic link is refused and left byte for
// byte as it was, and no temporary file stays behind.
#include "report/report_file.h"
#include "report/spc_report.h"

#include "../files/temp_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace tavimo::report {
namespace {

using files::testing::fileNames;
using files::testing::readAll;
using files::testing::TempFolder;
using files::testing::writeAll;

// An empty analysis still yields a full page marked as this program's report. It serves both as
// the text written and as a report found at the path.
std::string newReport()
{
    spc::SpcAnalysis analysis;
    return spcReportHtml(analysis, {shell::Language::English, "9.9"});
}

TEST(ReportFile, WritesANewFileAndReplacesItsOwnReport)
{
    TempFolder folder;
    const auto path = folder / "report.html";
    std::string error;
    // The first write creates a short page that starts the way a report does, with a generator
    // naming another version. The second write replacing it shows that such a page counts as this
    // program's own.
    ASSERT_TRUE(writeSpcReport(path, "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\"/>\n"
                                     "<meta name=\"generator\" content=\"Tavimo 0.0.1\"/>\nold",
                               error))
        << error;
    const std::string html = newReport();
    ASSERT_TRUE(writeSpcReport(path, html, error)) << error;
    EXPECT_EQ(readAll(path), html);
    // Only the report remains, so the write leaves no temporary file beside it.
    EXPECT_EQ(fileNames(folder.path()), std::vector<std::string>{"report.html"});
}

// Each case builds the path fresh in its own folder and records the folder's names. After the
// refused write, the names, the file's bytes, the link target's bytes or the folder's contents
// must be unchanged.
TEST(ReportFile, RefusesWhatItDidNotWriteAndLeavesItAsItWas)
{
    struct Case {
        const char* name;
        std::string bytes; // of the file at the path (or the link's target)
        enum { File, Link, Folder } kind;
        const char* reason;
    } cases[] = {
        {"notes.html", "<html><head><title>mine</title></head></html>\n", Case::File, "is not a report written"},
        // The mark too late in the file: someone's page quoting it.
        {"late.html", std::string(2000, ' ') + std::string(kReportMark) + " 1\"/>", Case::File,
         "is not a report written"},
        {"empty.html", "", Case::File, "is not a report written"},
        {"link.html", newReport(), Case::Link, "is a symbolic link"},
        {"folder.html", "", Case::Folder, "is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const auto path = folder / c.name;
        std::vector<std::string> before;
        if (c.kind == Case::File) writeAll(path, c.bytes);
        if (c.kind == Case::Link) {
            writeAll(folder / "target.html", c.bytes);
            // The link is relative, so it resolves to the target inside the same temporary folder.
            ASSERT_EQ(::symlink("target.html", path.c_str()), 0);
        }
        if (c.kind == Case::Folder) {
            std::filesystem::create_directory(path);
            writeAll(path / "inside.txt", "kept");
        }
        before = fileNames(folder.path());
        std::string error;
        EXPECT_FALSE(writeSpcReport(path, newReport(), error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // The message must start with the full path followed by ": ", so the reason always follows
        // the path.
        EXPECT_EQ(error.find(folder.path().string() + "/" + c.name + ": "), 0u) << error;
        EXPECT_EQ(fileNames(folder.path()), before);
        if (c.kind == Case::File) {
            EXPECT_EQ(readAll(path), c.bytes);
        }
        if (c.kind == Case::Link) {
            EXPECT_TRUE(std::filesystem::is_symlink(path));
            EXPECT_EQ(readAll(folder / "target.html"), c.bytes);
        }
        if (c.kind == Case::Folder) {
            EXPECT_EQ(readAll(path / "inside.txt"), "kept");
        }
    }
}

// A path under a folder that does not exist must fail with the path and "cannot be written". It
// must also create nothing, not even the missing folder.
TEST(ReportFile, AMissingFolderIsAClearError)
{
    TempFolder folder;
    std::string error;
    EXPECT_FALSE(writeSpcReport(folder / "no such folder" / "report.html", newReport(), error));
    EXPECT_NE(error.find("no such folder/report.html: cannot be written"), std::string::npos) << error;
    EXPECT_EQ(fileNames(folder.path()), std::vector<std::string>{});
}

} // namespace
} // namespace tavimo::report
