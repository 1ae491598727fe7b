// The recording's text and files: local timestamps with their UTC offset,
// the header's units, lines for controllers that did not answer, daily and
// hourly file names, appending only to a recording of the same columns (a
// torn record cut, anything else left byte for byte), names the recorder
// makes that sort in time order and never go through a planted link, and a
// file that cannot grow: lines lost and counted, none torn, one file name,
// told at once and then at most once a minute.
#include "../files/file_size_limit.h"
#include "../files/temp_folder.h"
#include "recording/record_format.h"
#include "recording/record_target.h"
#include "recording/recorder.h"
#include "time_zone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace {

using namespace tavimo::sinks;
using tavimo::files::testing::fileNames;
using tavimo::files::testing::FileSizeLimit;
using tavimo::files::testing::readAll;
using tavimo::files::testing::TempFolder;
using tavimo::files::testing::writeAll;
using Clock = std::chrono::system_clock;
using tavimo::sinks_testing::TimeZone;

// 2026-12-12 23:59:59.875 UTC plus `ms`.
Clock::time_point at(long long ms = 0)
{
    // Adding ms moves the fixed instant forward; at(125) adds 125 ms to .875 and lands exactly on
    // 00:00:00.000 UTC, the boundary that the offset and rotation cases cross.
    return Clock::time_point(std::chrono::milliseconds(1797119999875LL + ms));
}

// Builds a two-controller tick with ID1 reading -0.25 judged LO and ID4 reading 2.5 judged GO; the
// header test shows ID1 labelled [mm] and ID4 labelled [V], so the last freshReading argument is
// what picks the unit.
LiveTick tick(Clock::time_point t)
{
    LiveTick k;
    k.time = t;
    // ids gives the column order, and readings is keyed by the same IDs, so the header and each
    // line come out as ID1 then ID4.
    k.ids = {1, 4};
    k.readings[1] = tavimo::sinks::freshReading(-0.25, Judgement::Lo, false);
    k.readings[4] = tavimo::sinks::freshReading(2.5, Judgement::Go, true);
    return k;
}

// TimeZone sets the zone only for one loop pass; isoLocalTime must use that zone's offset,
// half-hour ones too: for Kolkata, 23:59:59.876 UTC plus 5:30 gives 05:29:59.876 with "+05:30".
TEST(RecordFormat, LocalTimeWithMillisecondsAndOffset)
{
    struct Case {
        const char* tz;
        long long ms;
        const char* text;
    } cases[] = {
        {"UTC", 0, "2026-12-12T23:59:59.875+00:00"},
        {"Asia/Tokyo", 0, "2026-12-13T08:59:59.875+09:00"},
        {"America/New_York", 125, "2026-12-12T19:00:00.000-05:00"},
        {"Asia/Kolkata", 1, "2026-12-13T05:29:59.876+05:30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tz);
        TimeZone zone(c.tz);
        // The New York case checks the millisecond carry: .875 + 125 ms is a whole second,
        // 00:00:00.000 UTC, and minus five hours that is 19:00:00.000.
        EXPECT_EQ(isoLocalTime(at(c.ms)), c.text);
    }
}

TEST(RecordFormat, HeaderUnitsAndLines)
{
    TimeZone zone("UTC");
    LiveTick k = tick(at());
    // As the expected lines show, {0, 0} gives a comma separator with a decimal point, and {1, 1}
    // gives a semicolon with a decimal comma.
    const tavimo::waveform::CsvFormat plain{0, 0}, european{1, 1};
    EXPECT_EQ(recordHeader(k, tavimo::shell::Language::English, plain),
              "time,ID1 value [mm],ID1 judgement,ID4 value [V],ID4 judgement\r\n");
    // Values have four decimals, judgements are upper case, and every line, the header too, ends
    // in CR LF.
    EXPECT_EQ(recordLine(k, plain), "2026-12-12T23:59:59.875+00:00,-0.2500,LO,2.5000,GO\r\n");
    // A Silent controller is written as an empty value and a "-" judgement, so the line shows it
    // did not answer.
    k.readings[1].state = ReadingState::Silent;
    k.readings[4].judgement = Judgement::Alarm;
    EXPECT_EQ(recordLine(k, european), "2026-12-12T23:59:59.875+00:00;;-;2,5000;ALARM\r\n");
    // Not read again since the line before: neither a value (its newest is
    // still held) nor "-".
    k.readings[1].state = ReadingState::Held;
    EXPECT_EQ(recordLine(k, plain), "2026-12-12T23:59:59.875+00:00,,,2.5000,ALARM\r\n");
    // The line lost, a controller no longer listed: no answer.
    k.readings[1].state = ReadingState::Lost;
    k.readings[4].state = ReadingState::Off;
    // Lost and Off are written the same way as Silent: no value and "-".
    EXPECT_EQ(recordLine(k, plain), "2026-12-12T23:59:59.875+00:00,,-,,-\r\n");
}

// A file name carries the start of the period its first record falls in: the date for daily, and
// the date plus hour for hourly, each followed by a sequence number.
TEST(Recorder, DailyAndHourlyFilesNamedByThePeriodStart)
{
    TimeZone zone("UTC");
    TempFolder folder;
    struct Case {
        const char* rotate;
        std::vector<std::string> names;
    } cases[] = {
        {"daily", {"rec-20261212-0001.csv", "rec-20261213-0001.csv"}},
        {"hourly", {"rec-20261212T23-0001.csv", "rec-20261213T00-0001.csv"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotate);
        // The path names rec.csv, but rotated files are named from its stem,
        // rec-<period>-NNNN.csv, in the same folder.
        Recorder rec({folder / "rec.csv", RecordEncoding::Utf8, tavimo::shell::Language::English, {}, *parseRotation(c.rotate)});
        ASSERT_TRUE(rec.record(tick(at(0))));
        ASSERT_TRUE(rec.record(tick(at(100))));  // 23:59:59.975
        // 875 + 125 ms crosses midnight, so daily and hourly both begin a new file here, while
        // at(100) is still 23:59:59.975 and stays in the first file.
        ASSERT_TRUE(rec.record(tick(at(125))));  // 00:00:00.000: the next period
        ASSERT_TRUE(rec.record(tick(at(3000))));
        rec.close();
        const std::string header = "time,ID1 value [mm],ID1 judgement,ID4 value [V],ID4 judgement\r\n";
        // Each rotated file starts with its own header.
        EXPECT_EQ(readAll(folder / c.names[0]),
                  header + recordLine(tick(at(0)), {}) + recordLine(tick(at(100)), {}));
        EXPECT_EQ(readAll(folder / c.names[1]),
                  header + recordLine(tick(at(125)), {}) + recordLine(tick(at(3000)), {}));
        // linesWritten counts records across all files; headers are not counted.
        EXPECT_EQ(rec.linesWritten(), 4u);
    }
}

const std::string kHeader14 = "time,ID1 value [mm],ID1 judgement,ID4 value [V],ID4 judgement\r\n";

// An existing file is appended to only if it starts with this recorder's exact header, CR LF
// included, followed by whole records. One trailing partial record is cut first. Anything else is
// refused, with the bytes left as they were and no other file made.
TEST(Recorder, AppendsOnlyToARecordingCuttingOnlyItsOwnTornRecord)
{
    TimeZone zone("UTC");
    const std::string whole = kHeader14 + "2026-12-12T23:59:58.000+00:00,0.1000,GO,1.0000,GO\r\n";
    struct Case {
        const char* what;
        std::string before;
        std::string kept; // what stays before the new line; refused when "-"
    } cases[] = {
        {"whole lines", whole, whole},
        {"the header alone", kHeader14, kHeader14},
        {"a torn time", whole + "2026-12-12T23:59:5", whole},
        {"a torn value", whole + "2026-12-12T23:59:59.000+00:00,-0.25", whole},
        {"a torn judgement", whole + "2026-12-12T23:59:59.000+00:00,,-,1.0000,AL", whole},
        {"a torn line end", whole + "2026-12-12T23:59:59.000+00:00,0.1000,GO,1.0000,GO\r", whole},
        {"a torn record of one not read again", whole + "2026-12-12T23:59:59.000+00:00,,,1.0000,G", whole},
        {"empty", "", ""},
        {"a table of someone's", "name,value\nimportant,42", "-"},
        {"a note without a line feed", "remember to calibrate ID4", "-"},
        {"a torn header", "time,ID1 val", "-"},
        {"a header without CR", "time,ID1 value [mm],ID1 judgement,ID4 value [V],ID4 judgement\n", "-"},
        {"a note after the records", whole + "checked by K.", "-"},
        {"a record with a fifth column", whole + "2026-12-12T23:59:59.000+00:00,0.1000,GO,1.0000,GO,", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const auto file = folder / "rec.csv";
        writeAll(file, c.before);
        Recorder rec({file, RecordEncoding::Utf8, tavimo::shell::Language::English, {}, {}});
        const bool refused = c.kept == "-";
        // record returns false when the target is refused, and the line is not written anywhere.
        EXPECT_EQ(rec.record(tick(at())), !refused);
        rec.close();
        if (refused) {
            EXPECT_EQ(readAll(file), c.before);
            EXPECT_NE(rec.error().find(file.string()), std::string::npos) << rec.error();
            // checkRecordTarget gives the same verdict without opening a Recorder.
            EXPECT_EQ(checkRecordTarget(file).kind, RecordTarget::Kind::Refused);
            // A refusal makes no file under another name; a header with other columns, as in the
            // next tests, is handled differently.
            EXPECT_EQ(fileNames(folder.path()), std::vector<std::string>{"rec.csv"});
            continue;
        }
        // An empty file gets the header first, like a new file; a kept file already has its
        // header.
        const std::string header = c.kept.empty() ? kHeader14 : "";
        EXPECT_EQ(readAll(file), c.kept + header + recordLine(tick(at()), {}));
    }
}

// Cutting the torn record and appending must work for every language, encoding and separator, not
// only the English UTF-8 comma form.
TEST(Recorder, AppendsToItsOwnRecordingInEveryLanguageEncodingAndSeparator)
{
    TimeZone zone("UTC");
    using tavimo::shell::Language;
    struct Case {
        Language language;
        RecordEncoding encoding;
        tavimo::waveform::CsvFormat format;
    } cases[] = {
        {Language::English, RecordEncoding::Utf8, {0, 0}},  {Language::English, RecordEncoding::Utf8, {1, 1}},
        {Language::English, RecordEncoding::Cp932, {2, 0}}, {Language::Japanese, RecordEncoding::Utf8, {0, 0}},
        {Language::Japanese, RecordEncoding::Cp932, {1, 1}},
    };
    for (const Case& c : cases) {
        // The trace shows the case's language, encoding and separator index as numbers, so a
        // failing case can be found.
        SCOPED_TRACE(testing::Message() << int(c.language) << int(c.encoding) << c.format.separatorIndex);
        TempFolder folder;
        const RecorderOptions options{folder / "rec.csv", c.encoding, c.language, c.format, {}};
        for (long long ms : {0, 1000}) {
            Recorder rec(options);
            LiveTick k = tick(at(ms));
            k.readings[4].state = ReadingState::Silent; // a torn record of the first run ends in an empty value
            ASSERT_TRUE(rec.record(k)) << rec.error();
            rec.close();
            // After the first run, the first 42 bytes of a record are added as a torn tail. With
            // {0, 0} that is the 29-byte time, ",-0.2500,LO," and the empty ID4 value's separator.
            if (ms == 0) writeAll(folder / "rec.csv", readAll(folder / "rec.csv") + recordLine(k, c.format).substr(0, 42));
        }
        EXPECT_EQ(fileNames(folder.path()), std::vector<std::string>{"rec.csv"});
        const std::string bytes = readAll(folder / "rec.csv");
        // Three line feeds means the header plus one record from each run; with the single name
        // checked above, this shows the second run appended instead of being refused.
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 3);
    }
}

// When the existing file has other columns, it is kept as it is, and the recording goes to a new
// file named by the tick's local second.
TEST(Recorder, OtherColumnsGoToANewFileThatIsNamed)
{
    TimeZone zone("UTC");
    TempFolder folder;
    const auto file = folder / "rec.csv";
    // Another set of controllers (ID1 and ID2) recorded earlier: left as it is.
    const std::string other = "time,ID1 value [mm],ID1 judgement,ID2 value [mm],ID2 judgement\r\n"
                              "2026-12-12T23:00:00.000+00:00,0.1000,GO,0.2000,GO\r\n";
    writeAll(file, other);
    Recorder rec({file, RecordEncoding::Utf8, tavimo::shell::Language::English, {}, {}});
    ASSERT_TRUE(rec.record(tick(at())));
    // 23:59:59.875 cut to the second gives T235959, with sequence number 0001.
    const auto first = folder / "rec-20261212T235959-0001.csv";
    EXPECT_EQ(rec.currentFile(), first);
    // takeNotice hands out the pending notice, which here must name the new file.
    const auto notice = rec.takeNotice(std::chrono::steady_clock::now());
    ASSERT_TRUE(notice);
    EXPECT_NE(notice->find(first.string()), std::string::npos) << *notice;
    EXPECT_EQ(readAll(file), other);
    EXPECT_EQ(readAll(first), kHeader14 + recordLine(tick(at()), {}));

    // During the recording: a controller gone, a unit switched.
    LiveTick fewer = tick(at(1000));
    // Dropping a controller changes the columns, so this tick starts a new file: 1000 ms after the
    // start is 00:00:00.875, hence T000000.
    fewer.ids = {4};
    LiveTick volts = tick(at(2000));
    // Switching ID1 to volts changes only the unit in the header, and that also starts a new file:
    // 00:00:01.875 gives T000001.
    volts.readings[1].volt = true;
    for (const LiveTick& k : {fewer, volts}) ASSERT_TRUE(rec.record(k));
    rec.close();
    EXPECT_EQ(fileNames(folder.path()), (std::vector<std::string>{"rec-20261212T235959-0001.csv",
                                                                "rec-20261213T000000-0001.csv",
                                                                "rec-20261213T000001-0001.csv", "rec.csv"}));
    EXPECT_EQ(readAll(folder / "rec-20261213T000000-0001.csv"),
              "time,ID4 value [V],ID4 judgement\r\n" + recordLine(fewer, {}));
    // Files that have been rotated away from are not touched again.
    EXPECT_EQ(readAll(first), kHeader14 + recordLine(tick(at()), {}));
}

TEST(Recorder, NeverWritesThroughASymbolicLink)
{
    TimeZone zone("UTC");
    TempFolder folder;
    const std::string precious = "root's file\nits last line";
    writeAll(folder / "target.txt", precious);

    // Given by name: refused.
    std::filesystem::create_symlink(folder / "target.txt", folder / "given.csv");
    // When the given path is itself a symbolic link, nothing is written and the error says it is a
    // link.
    Recorder given({folder / "given.csv", RecordEncoding::Utf8, tavimo::shell::Language::English, {}, {}});
    EXPECT_FALSE(given.record(tick(at())));
    EXPECT_NE(given.error().find("symbolic link"), std::string::npos) << given.error();
    EXPECT_EQ(checkRecordTarget(folder / "given.csv").kind, RecordTarget::Kind::Refused);

    // Planted under the names of the next files: those names are passed over.
    for (const char* name : {"rec-20261212T235959-0001.csv", "rec-20261213T000000-0001.csv",
                             "rec-20261213T000000-0002.csv"})
        std::filesystem::create_symlink(folder / "target.txt", folder / name);
    // The 1-byte size limit is set directly rather than parsed, so each record rotates to a new
    // name and the planted links are met.
    Recorder rec({folder / "rec.csv", RecordEncoding::Utf8, tavimo::shell::Language::English, {},
                  {Rotation::Kind::Size, 1}});
    ASSERT_TRUE(rec.record(tick(at())));
    // 0001 for this second is a planted link, so it is skipped and 0002 is used.
    EXPECT_EQ(rec.currentFile(), folder / "rec-20261212T235959-0002.csv");
    ASSERT_TRUE(rec.record(tick(at(125))));
    // In the next second, 0001 and 0002 are links, so numbering goes on to 0003.
    EXPECT_EQ(rec.currentFile(), folder / "rec-20261213T000000-0003.csv");
    rec.close();
    // The links' target keeps its bytes, whichever name was skipped.
    EXPECT_EQ(readAll(folder / "target.txt"), precious);
    EXPECT_EQ(readAll(folder / "rec-20261213T000000-0003.csv"), kHeader14 + recordLine(tick(at(125)), {}));
}

// Several files begun in one second differ only by sequence number, which must keep text order the
// same as time order.
TEST(Recorder, SizeRotationNamesSortAsTextInTheOrderTheFilesWereBegun)
{
    TimeZone zone("UTC");
    TempFolder folder;
    // About three lines a file; ticks 100 ms apart: several files in one second.
    Recorder rec({folder / "rec.csv", RecordEncoding::Utf8, tavimo::shell::Language::English, {},
                  {Rotation::Kind::Size, 200}});
    std::vector<std::string> begun;
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(rec.record(tick(at(100LL * i))));
        const std::string name = rec.currentFile().filename().string();
        // Only changes of name are kept, so begun holds each file once, in the order it was
        // started.
        if (begun.empty() || begun.back() != name) begun.push_back(name);
    }
    rec.close();
    // 60 ticks cover six seconds, so more than 12 files means more than one file per second.
    ASSERT_GT(begun.size(), 12u);
    EXPECT_EQ(fileNames(folder.path()), [&] {
        auto sorted = begun;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }());
    EXPECT_TRUE(std::is_sorted(begun.begin(), begun.end()));
    std::string all;
    for (const auto& name : begun) {
        const std::string bytes = readAll(folder / name);
        ASSERT_EQ(bytes.substr(0, kHeader14.size()), kHeader14) << name;
        // Joining the files without their headers must give every record exactly once, in order,
        // none split between two files.
        all += bytes.substr(kHeader14.size());
    }
    std::string expected;
    for (int i = 0; i < 60; ++i) expected += recordLine(tick(at(100LL * i)), {});
    EXPECT_EQ(all, expected);
}

TEST(Recorder, AFullDiskLosesAndCountsLinesKeepsOneNameAndTellsAtMostOnceAMinute)
{
    TimeZone zone("UTC");
    // Every tick differs only in its time, whose width and offset stay the same, so all records
    // are this long.
    const std::size_t line = recordLine(tick(at()), {}).size();
    struct Case {
        const char* what;
        std::size_t room; // bytes a file can hold
        std::size_t kept; // whole lines that fit
    } cases[] = {
        {"the header does not fit", 20, 0},
        {"the fourth line is torn", kHeader14.size() + 3 * line + line / 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        Recorder rec({folder / "rec.csv", RecordEncoding::Utf8, tavimo::shell::Language::English, {},
                      {Rotation::Kind::Size, kMinRotationBytes}});
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<bool> told;
        {
            // The limit applies only inside this block; once it ends, the next record can be
            // written again.
            FileSizeLimit limit(c.room);
            // A tick every 1.5 s for 2 minutes: a new second (and minute) each time.
            for (int i = 0; i < 80; ++i) {
                // The result of record is not checked here; losses are counted through linesLost.
                rec.record(tick(at(1500LL * i)));
                // Notice times come from the clock value passed in, so 40 ticks of 1.5 s are
                // exactly 60 s.
                told.push_back(rec.takeNotice(t0 + std::chrono::milliseconds(1500LL * i)).has_value());
            }
        }
        EXPECT_EQ(rec.linesWritten(), c.kept);
        EXPECT_EQ(rec.linesLost(), 80 - c.kept);
        // Told when it began, then once a minute: at 0 (or the 4th tick), +60 s, +120 s.
        const std::size_t first = c.kept;
        for (std::size_t i = 0; i < told.size(); ++i)
            EXPECT_EQ(told[i], i == first || i == first + 40 || i == first + 80) << i;
        // The error carries the system's message for a write past the file size limit.
        EXPECT_NE(rec.error().find("File too large"), std::string::npos) << rec.error();
        // The disk has room again: the same file goes on, whole lines only.
        ASSERT_TRUE(rec.record(tick(at(200000))));
        rec.close();
        const auto names = fileNames(folder.path());
        ASSERT_EQ(names.size(), 1u);
        std::string expected = kHeader14;
        for (std::size_t i = 0; i < c.kept; ++i) expected += recordLine(tick(at(1500LL * i)), {});
        EXPECT_EQ(readAll(folder / names[0]), expected + recordLine(tick(at(200000)), {}));
    }
}

TEST(Recorder, AFailedOpenLosesTheLineAndSaysWhere)
{
    TempFolder folder;
    // The parent folder does not exist, so every attempt to open fails.
    Recorder rec({folder / "missing" / "rec.csv", RecordEncoding::Utf8, tavimo::shell::Language::English, {}, {}});
    EXPECT_FALSE(rec.record(tick(at())));
    EXPECT_FALSE(rec.record(tick(at(200))));
    EXPECT_EQ(rec.linesWritten(), 0u);
    // Each failed record is counted as lost, and the next tick is tried again rather than given up
    // on.
    EXPECT_EQ(rec.linesLost(), 2u);
    EXPECT_NE(rec.error().find("missing/rec.csv"), std::string::npos) << rec.error();
}

// What the recorder tells is in the language it is given: the English
// sentences exactly as the command-line tool prints them, the Japanese ones
// from the catalog, each naming the file.
TEST(Recorder, TellsInTheLanguageItIsGiven)
{
    using tavimo::shell::Language;
    TempFolder folder;
    const std::string missing = (folder / "missing" / "rec.csv").string();
    const std::string linked = (folder / "linked.csv").string();
    // The link points to a file that does not exist, and it is still refused as a link.
    std::filesystem::create_symlink(folder / "nowhere.txt", folder / "linked.csv");
    struct Case {
        Language language;
        std::string path;
        std::string error;
        std::string notice;
    } cases[] = {
        {Language::English, missing, "cannot create " + missing + ": No such file or directory",
         "cannot create " + missing + ": No such file or directory (2 lines lost so far; every new line is tried again)"},
        {Language::Japanese, missing, missing + " を作成できません: No such file or directory",
         missing + " を作成できません: No such file or directory（これまでに 2 行を失いました。新しい行はそのつど書き直します）"},
        {Language::English, linked,
         linked + ": is a symbolic link; a recording is not written through one: give the file itself",
         linked + ": is a symbolic link; a recording is not written through one: give the file itself (2 lines lost so "
                  "far; every new line is tried again)"},
        {Language::Japanese, linked,
         linked + ": シンボリックリンクです。記録はリンク越しには書きません。ファイルそのものを指定してください",
         linked + ": シンボリックリンクです。記録はリンク越しには書きません。ファイルそのものを指定してください"
                  "（これまでに 2 行を失いました。新しい行はそのつど書き直します）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // The header language and the message language are separate options; only noticeLanguage
        // changes the text.
        RecorderOptions o{c.path, RecordEncoding::Utf8, Language::English, {}, {}};
        o.noticeLanguage = c.language;
        Recorder rec(o);
        EXPECT_FALSE(rec.record(tick(at())));
        EXPECT_FALSE(rec.record(tick(at(200))));
        EXPECT_EQ(rec.error(), c.error);
        // The notice is the error plus the running count of lost lines (two here) and the note
        // that each new line is tried again.
        EXPECT_EQ(rec.takeNotice(std::chrono::steady_clock::now()), c.notice);
    }
}

TEST(Recorder, RotationOptions)
{
    EXPECT_EQ(parseRotation("hourly")->kind, Rotation::Kind::Hourly);
    EXPECT_EQ(parseRotation("daily")->kind, Rotation::Kind::Daily);
    // A number is read as MiB: 100 becomes 100 × 1024 × 1024 bytes, and 0.5 becomes 512 KiB.
    EXPECT_EQ(parseRotation("100")->maxBytes, 100u * 1024 * 1024);
    EXPECT_EQ(parseRotation("0.5")->maxBytes, 512u * 1024);
    // 0.1 MiB gives exactly kMinRotationBytes, while 0.09 below it is rejected.
    EXPECT_EQ(parseRotation("0.1")->maxBytes, kMinRotationBytes);
    // Empty input, zero, negatives, unit suffixes, exponent form, too-small fractions and
    // non-finite values all give an empty result.
    for (const char* bad : {"", "0", "-1", "weekly", "10MB", "1e9", "0.09", "0.0005", "nan", "inf"})
        EXPECT_FALSE(parseRotation(bad)) << bad;
}

} // namespace
