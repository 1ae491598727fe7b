// A recording read back: what the recorder wrote in every language,
// encoding, separator and decimal character comes back as the same times,
// units, values and gaps; rotated files are one stream; garbled, overlong
// and torn lines are skipped, counted and named with file and line; a file
// that is missing, no recording or of other columns stops the reading; the
// files are never changed. The analysis of a recording equals an SPC engine
// fed the same values directly, and a recording shorter than the baseline
// still gets limits.
#include "../files/temp_folder.h"
#include "recording/record_format.h"
#include "recording/record_reader.h"
#include "recording/record_spc.h"
#include "recording/recorder.h"
#include "spc/chart_sketch.h"
#include "time_zone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using namespace tavimo::sinks;
using tavimo::files::testing::readAll;
using tavimo::files::testing::TempFolder;
using tavimo::files::testing::writeAll;
using tavimo::shell::Language;
using Clock = std::chrono::system_clock;
using tavimo::sinks_testing::TimeZone;

// 2026-12-12 23:59:59.875 UTC plus `ms`.
Clock::time_point at(long long ms = 0)
{
    return Clock::time_point(std::chrono::milliseconds(1797119999875LL + ms));
}

// Ticks of ID2 (mm) and ID5 (V): values, no answer, an alarm.
std::vector<LiveTick> sampleTicks()
{
    // Each row of cases below is one tick: ID2's reading, then ID5's. ID2 always passes false as
    // the last argument and ID5 true, which the test below reads back as each column's volt flag.
    std::vector<LiveTick> out;
    using tavimo::sinks::freshReading;
    using tavimo::sinks::silentReading;
    LiveReading held = freshReading(0.1234, Judgement::Go, false); // ID2 not read again
    held.state = tavimo::sinks::ReadingState::Held;
    // The rows cover a value, no answer, an Alarm, judgement None, the smallest negative
    // four-decimal value and a held reading.
    const LiveReading cases[][2] = {
        {freshReading(0.1234, Judgement::Go, false), freshReading(-1.5, Judgement::Lo, true)},
        {silentReading(false), freshReading(12.3457, Judgement::Hi, true)},
        {freshReading(0.2, Judgement::Alarm, false), freshReading(0, Judgement::None, true)},
        {freshReading(-0.0001, Judgement::Go, false), silentReading(true)},
        {held, freshReading(0.5, Judgement::Go, true)},
    };
    // The increment comes before the first use, so the ticks fall at 200, 400, 600, 800 and 1000
    // ms after at().
    long long ms = 0;
    for (const auto& c : cases) {
        LiveTick k;
        k.time = at(ms += 200);
        k.ids = {2, 5};
        k.readings[2] = c[0];
        k.readings[5] = c[1];
        out.push_back(k);
    }
    return out;
}

// Reads rows until next() stops returning Row, whether at the end or on failure. Callers tell
// these apart through error().
std::vector<RecordRow> readAllRows(RecordReader& reader)
{
    std::vector<RecordRow> rows;
    RecordRow row;
    while (reader.next(row) == RecordReader::Step::Row) rows.push_back(row);
    return rows;
}

// For every zone, language, encoding, separator and decimal character, the same ticks must come
// back as the same instants, flags and values, and the file must be left byte for byte as written.
TEST(RecordReader, ReadsBackWhatTheRecorderWroteInEveryDialect)
{
    struct Case {
        const char* tz;
        Language language;
        RecordEncoding encoding;
        tavimo::waveform::CsvFormat format;
    } cases[] = {
        {"UTC", Language::English, RecordEncoding::Utf8, {0, 0}},
        {"Asia/Tokyo", Language::English, RecordEncoding::Utf8, {1, 1}},     // ";" and decimal comma
        {"America/New_York", Language::Japanese, RecordEncoding::Cp932, {1, 1}},
        {"Asia/Kolkata", Language::Japanese, RecordEncoding::Utf8, {2, 0}}, // tab
        {"UTC", Language::Japanese, RecordEncoding::Cp932, {2, 1}},
    };
    const auto ticks = sampleTicks();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tz << " " << int(c.language) << int(c.encoding) << " "
                                        << c.format.separatorIndex << c.format.decimalIndex);
        // The zone stays set for the whole case, so the recorder writes local times in it. The
        // rows must still compare equal as instants.
        TimeZone zone(c.tz);
        TempFolder folder;
        const auto file = folder / "rec.csv";
        {
            // The inner block ends the Recorder's life before reading, so the reader sees the
            // finished file.
            Recorder rec({file, c.encoding, c.language, c.format, {}});
            for (const auto& k : ticks) ASSERT_TRUE(rec.record(k)) << rec.error();
            rec.finish();
        }
        // The bytes as recorded, compared after reading to show the reader changes nothing.
        const std::string before = readAll(file);
        RecordReader reader({file});
        const auto rows = readAllRows(reader);
        ASSERT_EQ(reader.error(), "");
        ASSERT_TRUE(reader.header());
        const auto& h = *reader.header();
        EXPECT_EQ(h.language, c.language);
        // The cp932 flag is expected only for a Japanese recording written in Cp932.
        EXPECT_EQ(h.cp932, c.encoding == RecordEncoding::Cp932 && c.language == Language::Japanese);
        ASSERT_EQ(h.controllers.size(), 2u);
        EXPECT_EQ(h.controllers[0].id, 2);
        EXPECT_FALSE(h.controllers[0].volt);
        EXPECT_EQ(h.controllers[1].id, 5);
        EXPECT_TRUE(h.controllers[1].volt);
        ASSERT_EQ(rows.size(), ticks.size());
        EXPECT_EQ(reader.skippedLines(), 0u);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rows[i].time, ticks[i].time);
            ASSERT_EQ(rows[i].cells.size(), 2u);
            for (std::size_t k = 0; k < 2; ++k) {
                const LiveReading& r = ticks[i].at(ticks[i].ids[k]);
                // A fresh reading judged Alarm is expected back as a cell without a value, like no
                // answer.
                const bool fresh = r.fresh() && r.judgement != Judgement::Alarm;
                EXPECT_EQ(rows[i].cells[k].fresh, fresh);
                EXPECT_EQ(rows[i].cells[k].pending, r.state == tavimo::sinks::ReadingState::Held);
                if (fresh) {
                    // An exact comparison holds because every sample value has at most four
                    // decimals. For example, 12.3457 is written and parsed back as the same
                    // double.
                    EXPECT_EQ(rows[i].cells[k].value, r.value);
                }
            }
        }
        EXPECT_EQ(readAll(file), before);
    }
}

TEST(RecordReader, GarbledOverlongAndTornLinesAreSkippedCountedAndNamed)
{
    TempFolder folder;
    const auto file = folder / "hand.csv";
    const std::string header = "time;ID0 value [mm];ID0 judgement\r\n";
    const std::string good1 = "2026-12-13T10:00:00.000+09:00;0,5000;GO\r\n";
    const std::string good2 = "2026-12-13T10:00:00.200+09:00;0.2500;HI\n"; // "." and a bare LF: still read
    const char* garbled[] = {
        "2026-12-13T10:00:00.400+09:00;0,5000\r\n",         // a field short
        "2026-12-13T10:00:00.400+09:00;0,5000;GO;1\r\n",    // a field more
        "2026-12-13T10:00:00.400+09:00;0,5x00;GO\r\n",      // no number
        "2026-12-13T10:00:00.400+09:00;nan;GO\r\n",          // no number
        "2026-12-13T10:00:00.400+09:00;0,5000;OK\r\n",      // no judgement
        "2026-12-13T10:00:00.400+09:00;;GO\r\n",             // a judgement without a value
        "2026-13-13T10:00:00.400+09:00;0,5000;GO\r\n",      // no month 13
        "13.12.2026 10:00;0,5000;GO\r\n",                    // another time format
    };
    // The file's lines in order: the header, good1, eight garbled lines, the overlong line, good2,
    // a blank line and the torn line.
    std::string bytes = header + good1;
    for (const char* g : garbled) bytes += g;
    bytes += std::string(10000, '7') + "\r\n"; // longer than any record
    bytes += good2;
    bytes += "\r\n";                           // a blank line holds nothing
    bytes += "2026-12-13T10:00:00.600+09:00;0,12"; // torn by a power cut
    writeAll(file, bytes);

    RecordReader reader({file});
    const auto rows = readAllRows(reader);
    EXPECT_EQ(reader.error(), "");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].cells[0].value, 0.5);
    EXPECT_EQ(rows[1].cells[0].value, 0.25);
    EXPECT_EQ(rows[1].time - rows[0].time, std::chrono::milliseconds(200));
    EXPECT_EQ(reader.rows(), 2u);
    // The skipped lines are the eight garbled ones plus the overlong and the torn line. The blank
    // line is not counted.
    const std::size_t skipped = std::size(garbled) + 2;
    EXPECT_EQ(reader.skippedLines(), skipped);
    // Notes are capped, while the skip count goes on past the cap.
    ASSERT_EQ(reader.notes().size(), RecordReader::kMaxNotes);
    // The notes name the file and its line: the first garbled line is the file's third.
    EXPECT_EQ(reader.notes()[0], file.string() + ": line 3: not a record of this recording; skipped");
    EXPECT_EQ(reader.notes()[8], file.string() + ": line 11: longer than any record; skipped");
    EXPECT_EQ(readAll(file), bytes);

    // The notes stop at kMaxNotes; the torn line is the last one counted.
    RecordReader again({file});
    // A second reader gives the same count, since the first one left the file unchanged.
    readAllRows(again);
    EXPECT_EQ(again.skippedLines(), skipped);

    // A line of megabytes, over several blocks of reading: dropped as it is read.
    const auto big = folder / "big.csv";
    // 3 << 20 is 3 MiB of 'x' in one line, longer than a single read block.
    writeAll(big, header + std::string(3 << 20, 'x') + "\r\n" + good1);
    RecordReader far({big});
    EXPECT_EQ(readAllRows(far).size(), 1u);
    ASSERT_EQ(far.notes().size(), 1u);
    EXPECT_EQ(far.notes()[0], big.string() + ": line 2: longer than any record; skipped");

    // A torn line told as such when it is the only problem.
    const auto torn = folder / "torn.csv";
    // The last record has no line end and breaks off inside its value, so it is told as torn
    // rather than garbled.
    writeAll(torn, header + good1 + "2026-12-13T10:00:00.600+09:00;0,12");
    RecordReader cut({torn});
    EXPECT_EQ(readAllRows(cut).size(), 1u);
    ASSERT_EQ(cut.notes().size(), 1u);
    EXPECT_EQ(cut.notes()[0], torn.string() + ": line 3: the last line is torn (cut off); skipped");
    // A whole last record without its line end is used.
    writeAll(torn, header + good1 + "2026-12-13T10:00:00.600+09:00;0,1200;LO");
    RecordReader whole({torn});
    EXPECT_EQ(readAllRows(whole).size(), 2u);
    EXPECT_EQ(whole.skippedLines(), 0u);
}

// Only the recorder's own forms are records: its number form (optional "-",
// integer digits without a leading zero, the decimal character, exactly four
// decimals) and real times of a clock. Anything else is skipped and counted;
// a time going back is used, counted and noted.
TEST(RecordReader, OnlyWhatTheRecorderWritesIsARecord)
{
    // The shown rules: a value may use "," or "." as its decimal character. Nine integer digits
    // are read while ten are refused, and exactly four decimals are needed. The date must exist:
    // 31 February, 29 February of a non-leap year, 31 April, year 0000 and year 9999 are refused,
    // and so is second 60. Offsets go up to 14:00, so -14:00 passes while +15:00 and +14:30 are
    // refused.
    const std::string header = "time;ID0 value [mm];ID0 judgement\r\n";
    struct Case {
        const char* line; // after the header
        bool record;
        double value;
    } cases[] = {
        {"2026-12-13T10:00:00.000+09:00;0,1500;GO", true, 0.15},
        {"2026-12-13T10:00:00.000+09:00;-0.0001;LO", true, -0.0001},
        {"2026-12-13T10:00:00.000+09:00;123456789,1234;HI", true, 123456789.1234},
        {"2024-02-29T23:59:59.999-14:00;0,1500;GO", true, 0.15}, // a leap day, the farthest offset
        {"2026-12-13T10:00:00.000+09:00;1e308;GO", false, 0},
        {"2026-12-13T10:00:00.000+09:00;0,0000000000000001;GO", false, 0},
        {"2026-12-13T10:00:00.000+09:00;,3000;GO", false, 0},
        {"2026-12-13T10:00:00.000+09:00;3,;GO", false, 0},
        {"2026-12-13T10:00:00.000+09:00;+0,3000;GO", false, 0},
        {"2026-12-13T10:00:00.000+09:00;0,300;GO", false, 0},
        {"2026-12-13T10:00:00.000+09:00;0,30000;GO", false, 0},
        {"2026-12-13T10:00:00.000+09:00;00,3000;GO", false, 0},
        {"2026-12-13T10:00:00.000+09:00;1234567890,0000;GO", false, 0},
        {"2026-12-13T10:00:00.000+09:00;0x1,0000;GO", false, 0},
        {"2026-12-13T10:00:00.000+09:00;inf;GO", false, 0},
        {"2026-12-13T10:00:00.000+09:00;-;GO", false, 0},
        {"2026-02-31T10:00:00.000+09:00;0,1500;GO", false, 0},
        {"2025-02-29T10:00:00.000+09:00;0,1500;GO", false, 0},
        {"2026-04-31T10:00:00.000+09:00;0,1500;GO", false, 0},
        {"0000-12-13T10:00:00.000+09:00;0,1500;GO", false, 0},
        {"9999-12-13T10:00:00.000+09:00;0,1500;GO", false, 0},
        {"2026-12-13T10:00:60.000+09:00;0,1500;GO", false, 0},
        {"2026-12-13T10:00:00.000+15:00;0,1500;GO", false, 0},
        {"2026-12-13T10:00:00.000+14:30;0,1500;GO", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TempFolder folder;
        const auto file = folder / "one.csv";
        // Each case is a fresh file holding the header and its one line.
        writeAll(file, header + c.line + "\r\n");
        RecordReader reader({file});
        const auto rows = readAllRows(reader);
        EXPECT_EQ(reader.error(), "");
        EXPECT_EQ(rows.size(), c.record ? 1u : 0u);
        // A refused line is skipped, counted once, and raises no error.
        EXPECT_EQ(reader.skippedLines(), c.record ? 0u : 1u);
        if (c.record && rows.size() == 1) {
            EXPECT_TRUE(rows[0].cells[0].fresh);
            EXPECT_EQ(rows[0].cells[0].value, c.value);
        }
    }

    // Time going back (a clock set back) is used, counted and told.
    TempFolder folder;
    const auto file = folder / "back.csv";
    // The second record is 1.250 s earlier than the first (05.000 to 03.750). The third is later
    // than the second, so only one step back is counted and noted.
    writeAll(file, header + "2026-12-13T10:00:05.000+09:00;0,1000;GO\r\n2026-12-13T10:00:03.750+09:00;0,2000;GO\r\n"
                            "2026-12-13T10:00:04.000+09:00;0,3000;GO\r\n");
    RecordReader reader({file});
    const auto rows = readAllRows(reader);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(reader.skippedLines(), 0u);
    EXPECT_EQ(reader.timeBackwards(), 1u);
    ASSERT_EQ(reader.notes().size(), 1u);
    EXPECT_EQ(reader.notes()[0],
              file.string() + ": line 3: the time goes back 1.250 s from the record before (the clock was set back?); used");
}

// A first line longer than any header is no recording: refused, never its
// second line taken as the header, also when the file holds no line feed at
// all (a stand-in of megabytes for a file of gigabytes: the same path).
TEST(RecordReader, AFirstLineLongerThanAnyHeaderIsRefused)
{
    const std::string header = "time,ID1 value [mm],ID1 judgement\r\n";
    const std::string line = "2026-12-13T10:00:00.000+00:00,0.1000,GO\r\n";
    // In the first case, an overlong first line comes before a real header. The second is 3 MiB
    // without any line feed. The third is a real header padded with 5000 spaces. Each must fail at
    // the first next() with the same error.
    const std::string cases[] = {
        std::string(RecordReader::kMaxLine + 1, 'x') + "\r\n" + header + line,
        std::string(3 << 20, 'x'),
        header.substr(0, header.size() - 2) + std::string(5000, ' ') + "\r\n" + line,
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        TempFolder folder;
        const auto file = folder / "long.csv";
        writeAll(file, bytes);
        RecordReader reader({file});
        RecordRow row;
        EXPECT_EQ(reader.next(row), RecordReader::Step::Failed);
        EXPECT_EQ(reader.error(),
                  file.string() + ": is not a recording of this program (its first line is no recording header)");
        // Even a refused file is left untouched.
        EXPECT_EQ(readAll(file), bytes);
    }
}

TEST(RecordReader, RotatedFilesAreOneStreamAndAFileThatIsNoPartOfItStopsTheReading)
{
    TempFolder folder;
    const std::string header = "time,ID1 value [mm],ID1 judgement\r\n";
    const std::string line1 = "2026-12-13T10:00:00.000+00:00,0.1000,GO\r\n";
    const std::string line2 = "2026-12-13T10:00:01.000+00:00,0.2000,GO\r\n";
    writeAll(folder / "a.csv", header + line1);
    writeAll(folder / "b.csv", header + line2);
    writeAll(folder / "header-only.csv", header);
    writeAll(folder / "other.csv", "time,ID1 value [V],ID1 judgement\r\n" + line2);
    writeAll(folder / "notes.csv", "a,b,c\r\n1,2,3\r\n");
    writeAll(folder / "empty.csv", "");
    {
        // The header-only file adds no rows and no error between the other two.
        RecordReader reader({folder / "a.csv", folder / "header-only.csv", folder / "b.csv"});
        const auto rows = readAllRows(reader);
        EXPECT_EQ(reader.error(), "");
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].cells[0].value, 0.1);
        EXPECT_EQ(rows[1].cells[0].value, 0.2);
    }
    struct Case {
        const char* second;
        std::string error;
    } cases[] = {
        {"other.csv", (folder / "other.csv").string() + ": its columns differ from those of " +
                          (folder / "a.csv").string() + ": give the files of one recording"},
        {"notes.csv",
         (folder / "notes.csv").string() + ": is not a recording of this program (its first line is no recording header)"},
        {"empty.csv", (folder / "empty.csv").string() + ": is empty: no recording"},
        {"missing.csv", (folder / "missing.csv").string() + ": cannot open: No such file or directory"},
        {"", (folder / "").string() + ": is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        RecordReader reader({folder / "a.csv", folder / c.second});
        RecordRow row;
        EXPECT_EQ(reader.next(row), RecordReader::Step::Row);
        EXPECT_EQ(reader.next(row), RecordReader::Step::Failed);
        EXPECT_EQ(reader.error(), c.error);
        // Once failed, the reader stays failed on later calls.
        EXPECT_EQ(reader.next(row), RecordReader::Step::Failed);
    }
    // The files read and the file refused are both unchanged.
    EXPECT_EQ(readAll(folder / "a.csv"), header + line1);
    EXPECT_EQ(readAll(folder / "other.csv"), "time,ID1 value [V],ID1 judgement\r\n" + line2);
}

// A recording of ID0 and ID6 long enough to cross the reader's blocks: a
// noisy, slowly drifting value with gaps and alarms.
struct Recorded {
    // The files written, sorted by name, and the ticks as recorded.
    std::vector<std::filesystem::path> files;
    // Each value is rounded to four decimals, as a reader returns it.
    std::vector<LiveTick> ticks;
};

// Writes count ticks of ID0 and ID6 at 200 ms steps, with ";" as separator and a decimal comma.
// The rotation, if given, splits the recording into several files.
Recorded record(const TempFolder& folder, std::size_t count, Rotation rotation = {})
{
    TimeZone zone("Asia/Tokyo");
    Recorded out;
    Recorder rec({folder / "long.csv", RecordEncoding::Utf8, Language::English, {1, 1}, rotation});
    for (std::size_t i = 0; i < count; ++i) {
        LiveTick k;
        k.time = at(static_cast<long long>(i) * 200);
        k.ids = {0, 6};
        // A sine of amplitude 0.01 plus a step of 0.001 for each of i % 7, ranging from 0 to
        // 0.006.
        const double wobble = std::sin(static_cast<double>(i) * 0.7) * 0.01 + static_cast<double>(i % 7) * 0.001;
        // ID0 gives no answer when i % 97 == 5 (i = 5, 102, 199, ...). It also drifts upward by
        // 1e-7 per tick.
        k.readings[0] = i % 97 != 5 ? tavimo::sinks::freshReading(0.3 + wobble + static_cast<double>(i) * 1e-7, Judgement::Go, false) : tavimo::sinks::silentReading(false);
        // ID6 is judged Alarm when i % 211 == 3.
        k.readings[6] = tavimo::sinks::freshReading(2 - wobble, i % 211 == 3 ? Judgement::Alarm : Judgement::Go, true);
        // The value as recorded: four decimals.
        for (int id : k.ids) k.readings[static_cast<std::size_t>(id)].value =
            std::round(k.readings[static_cast<std::size_t>(id)].value * 10000) / 10000;
        out.ticks.push_back(k);
        EXPECT_TRUE(rec.record(k)) << rec.error();
    }
    rec.finish();
    for (const auto& e : std::filesystem::directory_iterator(folder.path())) out.files.push_back(e.path());
    // Sorted by name so that rotated files are passed on in that order.
    std::sort(out.files.begin(), out.files.end());
    return out;
}

// Exact equality is required, because the analysis and the engine see the same values at the same
// resolution.
void expectSame(const tavimo::spc::ControllerAnalysis& got, tavimo::spc::SpcEngine& want)
{
    ASSERT_TRUE(got.limits.has_value());
    ASSERT_TRUE(want.limits().has_value());
    EXPECT_EQ(got.limits->location.lower, want.limits()->location.lower);
    EXPECT_EQ(got.limits->location.centre, want.limits()->location.centre);
    EXPECT_EQ(got.limits->location.upper, want.limits()->location.upper);
    EXPECT_EQ(got.limits->dispersion.upper, want.limits()->dispersion.upper);
    const auto cap = want.capability();
    EXPECT_EQ(got.capability.values, cap.values);
    EXPECT_EQ(got.capability.mean, cap.mean);
    EXPECT_EQ(got.capability.sigmaWithin, cap.sigmaWithin);
    EXPECT_EQ(got.capability.sigmaOverall, cap.sigmaOverall);
    ASSERT_TRUE(got.capability.within && cap.within);
    EXPECT_EQ(got.capability.within->centred, cap.within->centred);
    EXPECT_EQ(got.capability.overall->centred, cap.overall->centred);
    EXPECT_EQ(got.subgroups, want.subgroups());
    EXPECT_EQ(got.skipped, want.skipped());
    // The first ones listed, every one counted.
    const auto violations = want.takeViolations();
    EXPECT_EQ(got.violationCounts.total, violations.size());
    // At most 1000 violations are listed, though the total counts every one.
    ASSERT_EQ(got.violations.size(), std::min<std::size_t>(violations.size(), 1000));
    for (std::size_t i = 0; i < got.violations.size(); ++i) {
        EXPECT_EQ(got.violations[i].rule, violations[i].rule);
        EXPECT_EQ(got.violations[i].index, violations[i].index);
        EXPECT_EQ(got.violations[i].time, violations[i].time);
    }
}

TEST(RecordSpc, TheAnalysisOfARecordingEqualsTheEngineFedTheSameValues)
{
    TempFolder folder;
    // 40000 ticks, so lines cross the reader's block boundaries.
    const auto rec = record(folder, 40000); // about 1.6 MB: lines across blocks
    ASSERT_EQ(rec.files.size(), 1u);
    const std::string before = readAll(rec.files[0]);
    for (int n : {1, 5}) {
        SCOPED_TRACE(n);
        RecordSpcOptions o;
        o.spc.subgroupSize = n;
        o.spc.spec = tavimo::spc::SpecLimits{0.25, 0.35, 0.3};
        const auto r = analyseRecording(rec.files, o);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.rows, rec.ticks.size());
        ASSERT_EQ(r.analysis.controllers.size(), 2u);
        EXPECT_EQ(r.analysis.first, rec.ticks.front().time);
        EXPECT_EQ(r.analysis.last, rec.ticks.back().time);
        for (std::size_t c = 0; c < 2; ++c) {
            const int id = c == 0 ? 0 : 6;
            SCOPED_TRACE(id);
            const auto& got = r.analysis.controllers[c];
            EXPECT_EQ(got.id, id);
            EXPECT_EQ(got.volt, id == 6);
            // At the recording's resolution: four decimals.
            tavimo::spc::SpcOptions direct = o.spc;
            // The engine is given the recording's resolution of four decimals, 1e-4.
            direct.resolution = 1e-4;
            tavimo::spc::SpcEngine want(direct);
            for (const auto& k : rec.ticks) {
                const auto& rd = k.at(id);
                // The same rule as the reader's fresh flag: a fresh value that is not an Alarm is
                // added, and anything else is a gap.
                if (rd.fresh() && rd.judgement != Judgement::Alarm) want.add(rd.value, k.time);
                else want.gap();
            }
            expectSame(got, want);
            // keepPoints is not set, so no points or values are kept.
            EXPECT_TRUE(got.points.empty());
            EXPECT_TRUE(got.values.empty());
        }
    }
    EXPECT_EQ(readAll(rec.files[0]), before);
}

TEST(RecordSpc, RotatedFilesGivenInOrderEqualOneFileAndPointsOnlyWhenAsked)
{
    TempFolder one, rotated;
    const auto whole = record(one, 6000);
    // Rotating at kMinRotationBytes splits the 6000 ticks over several files.
    const auto parts = record(rotated, 6000, {Rotation::Kind::Size, kMinRotationBytes});
    ASSERT_GT(parts.files.size(), 1u);
    RecordSpcOptions o;
    o.spc.subgroupSize = 3;
    // The id limits the analysis to one controller, ID6.
    o.id = 6;
    o.keepPoints = true;
    const auto a = analyseRecording(whole.files, o), b = analyseRecording(parts.files, o);
    ASSERT_TRUE(a.ok && b.ok) << a.error << b.error;
    ASSERT_EQ(a.analysis.controllers.size(), 1u);
    ASSERT_EQ(b.analysis.controllers.size(), 1u);
    const auto& x = a.analysis.controllers[0];
    const auto& y = b.analysis.controllers[0];
    EXPECT_EQ(x.id, 6);
    EXPECT_EQ(x.capability.mean, y.capability.mean);
    EXPECT_EQ(x.capability.sigmaOverall, y.capability.sigmaOverall);
    EXPECT_EQ(x.capability.sigmaWithin, y.capability.sigmaWithin);
    EXPECT_EQ(x.violations.size(), y.violations.size());
    EXPECT_EQ(x.valueCounts, y.valueCounts);
    // The points and the values of the subgroups used (as counts).
    EXPECT_EQ(x.points.size(), x.subgroups);
    std::uint64_t count = 0;
    double sum = 0;
    for (const auto& [v, n] : x.valueCounts) {
        count += n;
        sum += v * static_cast<double>(n);
    }
    // The value counts hold only the values of subgroups used. With subgroupSize 3, that is three
    // per subgroup.
    EXPECT_EQ(count, x.subgroups * 3);
    EXPECT_EQ(count, x.capability.values);
    // The mean taken from the value counts equals the capability mean.
    EXPECT_NEAR(sum / static_cast<double>(count), x.capability.mean, 1e-12);

    // An ID the recording does not hold.
    o.id = 3;
    // A controller the recording lacks is an error that names the first file.
    const auto none = analyseRecording(whole.files, o);
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.error, whole.files[0].string() + ": holds no values of ID3");
}

TEST(RecordSpc, ARecordingShorterThanTheBaselineStillGetsLimits)
{
    TempFolder folder;
    // 12 ticks, well below a baseline of 25 subgroups.
    const auto rec = record(folder, 12);
    RecordSpcOptions o;
    o.spc.baseline = 25;
    const auto r = analyseRecording(rec.files, o);
    ASSERT_TRUE(r.ok);
    for (std::size_t c = 0; c < 2; ++c) {
        const auto& got = r.analysis.controllers[c];
        ASSERT_TRUE(got.limits.has_value());
        const int id = got.id;
        tavimo::spc::SpcOptions all = o.spc;
        all.baseline = got.subgroups; // the whole recording as the baseline
        tavimo::spc::SpcEngine want(all);
        for (const auto& k : rec.ticks) {
            const auto& rd = k.at(id);
            if (rd.fresh() && rd.judgement != Judgement::Alarm) want.add(rd.value, k.time);
            else want.gap();
        }
        EXPECT_EQ(got.limits->location.upper, want.limits()->location.upper);
        EXPECT_EQ(got.limits->dispersion.upper, want.limits()->dispersion.upper);
        EXPECT_FALSE(got.capability.within.has_value()); // no specification limits
    }
}

} // namespace

namespace {

// ID0's values, one record each at 200 ms steps, `garbled` lines in place of
// the records at those positions.
std::string recordingOf(const std::vector<double>& values, const std::vector<std::size_t>& garbled = {})
{
    // Times are written in UTC from at(), 200 ms apart.
    TimeZone zone("UTC");
    std::string out = "time,ID0 value [mm],ID0 judgement\r\n";
    for (std::size_t i = 0; i < values.size(); ++i) {
        // A garbled line takes the place of a record, so later records keep their own 200 ms
        // positions.
        if (std::find(garbled.begin(), garbled.end(), i) != garbled.end()) {
            out += "garbled by hand\r\n";
            continue;
        }
        // Four-decimal text, written as recordValue writes it.
        out += isoLocalTime(at(static_cast<long long>(i) * 200)) + "," +
               recordValue(values[i], tavimo::waveform::CsvFormat{0, 0}) + ",GO\r\n";
    }
    return out;
}

} // namespace

// A line that is no record between two records stood for a tick: like a
// missed reading it breaks the moving range and spoils its subgroup.
TEST(RecordSpc, ASkippedLineBetweenRecordsIsAGap)
{
    const std::vector<double> values{0.1, 0.3, 0.2, 0.5, 0.1, 0.4, 0.2, 0.3, 0.6, 0.1, 0.2, 0.3};
    const std::vector<std::size_t> garbled{3, 7};
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        TempFolder folder;
        writeAll(folder / "g.csv", recordingOf(values, garbled));
        RecordSpcOptions o;
        o.spc.subgroupSize = n;
        o.spc.baseline = 2;
        const auto r = analyseRecording({folder / "g.csv"}, o);
        ASSERT_TRUE(r.ok) << r.error;
        // Both replaced lines are counted as skipped.
        EXPECT_EQ(r.skippedLines, 2u);
        tavimo::spc::SpcEngine want(o.spc);
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (std::find(garbled.begin(), garbled.end(), i) != garbled.end()) want.gap();
            else want.add(values[i], at(static_cast<long long>(i) * 200));
        }
        // Called before comparing, so the engine's figures are taken in a fixed state.
        want.freezeNow();
        const auto& got = r.analysis.controllers.at(0);
        EXPECT_EQ(got.subgroups, want.subgroups());
        EXPECT_EQ(got.skipped, want.skipped());
        EXPECT_EQ(got.capability.sigmaWithin, want.capability().sigmaWithin);
        EXPECT_EQ(got.capability.values, want.capability().values);
    }
}

// A process that shifts after its baseline breaks a rule at nearly every
// point: the first violations are kept, every one is counted per rule and
// chart and passed on as found, and what a report draws stays bounded.
TEST(RecordSpc, ViolationsBeyondTheKeptOnesAreCountedAndPassedOn)
{
    std::vector<double> values;
    // The level shifts from 0.3 to 0.33 after 100 values, fifteen times the sine's amplitude of
    // 0.002.
    for (std::size_t i = 0; i < 30000; ++i)
        values.push_back((i < 100 ? 0.3 : 0.33) + 0.002 * std::sin(static_cast<double>(i) * 1.3));
    TempFolder folder;
    writeAll(folder / "shift.csv", recordingOf(values));
    RecordSpcOptions o;
    o.spc.baseline = 100;
    // 1000 violations are kept. The callback still receives every one.
    o.keptViolations = 1000;
    o.keepPoints = true;
    std::vector<tavimo::spc::Violation> passed;
    o.onViolation = [&](int id, const tavimo::spc::Violation& v) {
        EXPECT_EQ(id, 0);
        passed.push_back(v);
    };
    const auto r = analyseRecording({folder / "shift.csv"}, o);
    ASSERT_TRUE(r.ok) << r.error;
    const auto& got = r.analysis.controllers.at(0);

    tavimo::spc::SpcOptions direct = o.spc;
    direct.resolution = 1e-4;
    tavimo::spc::SpcEngine want(direct);
    for (std::size_t i = 0; i < values.size(); ++i)
        want.add(std::stod(recordValue(values[i], tavimo::waveform::CsvFormat{0, 0})), at(static_cast<long long>(i) * 200));
    const auto all = want.takeViolations();
    // More than four violations per value after the shift, on average.
    ASSERT_GT(all.size(), 4 * 29000u);
    EXPECT_EQ(got.violationCounts.total, all.size());
    tavimo::spc::ViolationCounts counts;
    for (const auto& v : all) counts.add(v);
    EXPECT_EQ(got.violationCounts.location, counts.location);
    EXPECT_EQ(got.violationCounts.dispersion, counts.dispersion);
    ASSERT_EQ(got.violations.size(), 1000u);
    ASSERT_EQ(passed.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto& v = passed[i];
        // The loop stops at the first difference, so a mismatch does not flood the output with
        // thousands of failures.
        if (v.rule != all[i].rule || v.index != all[i].index || v.chart != all[i].chart || v.time != all[i].time) {
            ADD_FAILURE() << "violation " << i << " differs";
            break;
        }
        if (i < 1000) {
            EXPECT_EQ(got.violations[i].index, v.index);
            EXPECT_EQ(got.violations[i].rule, v.rule);
        }
    }
    // Bounded: a few points and marks per bucket, the values as counts.
    EXPECT_LE(got.points.size(), 4 * tavimo::spc::ChartSketch::kBuckets);
    EXPECT_LE(got.marks.size(), 4 * tavimo::spc::ChartSketch::kBuckets);
    EXPECT_TRUE(got.values.empty());
    std::uint64_t counted = 0;
    for (const auto& [v, k] : got.valueCounts) counted += k;
    // The value counts still cover every value in the recording.
    EXPECT_EQ(counted, values.size());
}
