// The recording's text and files: local timestamps with their UTC offset,
// the header's units, lines for controllers that did not answer, daily and
// hourly file names, a torn last line cut before appending, and a failed
// write that loses the line, not the file.
#include "../files/temp_folder.h"
#include "sinks/record_format.h"
#include "sinks/recorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

using namespace tavimo::sinks;
using tavimo::files::testing::readAll;
using tavimo::files::testing::TempFolder;
using tavimo::files::testing::writeAll;
using Clock = std::chrono::system_clock;

// Sets the local time zone for one test.
class TimeZone {
public:
    explicit TimeZone(const char* tz)
    {
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~TimeZone()
    {
        if (old_.empty()) ::unsetenv("TZ");
        else ::setenv("TZ", old_.c_str(), 1);
        ::tzset();
    }

private:
    std::string old_;
};

// 2026-12-12 23:59:59.875 UTC plus `ms`.
Clock::time_point at(long long ms = 0)
{
    return Clock::time_point(std::chrono::milliseconds(1797119999875LL + ms));
}

LiveTick tick(Clock::time_point t)
{
    LiveTick k;
    k.time = t;
    k.ids = {1, 4};
    k.readings[1] = {true, -0.25, Judgement::Lo, false};
    k.readings[4] = {true, 2.5, Judgement::Go, true};
    return k;
}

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
        EXPECT_EQ(isoLocalTime(at(c.ms)), c.text);
    }
}

TEST(RecordFormat, HeaderUnitsAndLines)
{
    TimeZone zone("UTC");
    LiveTick k = tick(at());
    const tavimo::waveform::CsvFormat plain{0, 0}, european{1, 1};
    EXPECT_EQ(recordHeader(k, tavimo::shell::Language::English, plain),
              "time,ID1 value [mm],ID1 judgement,ID4 value [V],ID4 judgement\r\n");
    EXPECT_EQ(recordLine(k, plain), "2026-12-12T23:59:59.875+00:00,-0.2500,LO,2.5000,GO\r\n");
    k.readings[1].answered = false;
    k.readings[4].judgement = Judgement::Alarm;
    EXPECT_EQ(recordLine(k, european), "2026-12-12T23:59:59.875+00:00;;-;2,5000;ALARM\r\n");
}

TEST(Recorder, DailyAndHourlyFilesNamedByThePeriodStart)
{
    TimeZone zone("UTC");
    TempFolder folder;
    struct Case {
        const char* rotate;
        std::vector<std::string> names;
    } cases[] = {
        {"daily", {"rec-2026-12-12.csv", "rec-2026-12-13.csv"}},
        {"hourly", {"rec-2026-12-12-23.csv", "rec-2026-12-13-00.csv"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotate);
        Recorder rec({folder / "rec.csv", RecordEncoding::Utf8, tavimo::shell::Language::English, {}, *parseRotation(c.rotate)});
        ASSERT_TRUE(rec.record(tick(at(0))));
        ASSERT_TRUE(rec.record(tick(at(100))));  // 23:59:59.975
        ASSERT_TRUE(rec.record(tick(at(125))));  // 00:00:00.000: the next period
        ASSERT_TRUE(rec.record(tick(at(3000))));
        rec.close();
        const std::string header = "time,ID1 value [mm],ID1 judgement,ID4 value [V],ID4 judgement\r\n";
        EXPECT_EQ(readAll(folder / c.names[0]),
                  header + recordLine(tick(at(0)), {}) + recordLine(tick(at(100)), {}));
        EXPECT_EQ(readAll(folder / c.names[1]),
                  header + recordLine(tick(at(125)), {}) + recordLine(tick(at(3000)), {}));
        EXPECT_EQ(rec.linesWritten(), 4u);
    }
}

TEST(Recorder, AppendsAfterCuttingATornLine)
{
    TimeZone zone("UTC");
    TempFolder folder;
    const std::string whole = "time,ID1 value [mm],ID1 judgement,ID4 value [V],ID4 judgement\r\n"
                              "2026-12-12T23:59:58.000+00:00,0.1000,GO,1.0000,GO\r\n";
    struct Case {
        const char* what;
        std::string before;
        std::string kept;
    } cases[] = {
        {"whole lines", whole, whole},
        {"a torn line", whole + "2026-12-12T23:59:5", whole},
        {"a torn header", "time,ID1 val", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = folder / "rec.csv";
        writeAll(file, c.before);
        Recorder rec({file, RecordEncoding::Utf8, tavimo::shell::Language::English, {}, {}});
        ASSERT_TRUE(rec.record(tick(at())));
        rec.close();
        const std::string header = c.kept.empty() ? recordHeader(tick(at()), tavimo::shell::Language::English, {}) : "";
        EXPECT_EQ(readAll(file), c.kept + header + recordLine(tick(at()), {}));
    }
}

TEST(Recorder, AFailedOpenLosesTheLineAndSaysWhere)
{
    TempFolder folder;
    Recorder rec({folder / "missing" / "rec.csv", RecordEncoding::Utf8, tavimo::shell::Language::English, {}, {}});
    EXPECT_FALSE(rec.record(tick(at())));
    EXPECT_FALSE(rec.record(tick(at(200))));
    EXPECT_EQ(rec.linesWritten(), 0u);
    EXPECT_EQ(rec.linesLost(), 2u);
    EXPECT_NE(rec.error().find("missing/rec.csv"), std::string::npos) << rec.error();
}

TEST(Recorder, RotationOptions)
{
    EXPECT_EQ(parseRotation("hourly")->kind, Rotation::Kind::Hourly);
    EXPECT_EQ(parseRotation("daily")->kind, Rotation::Kind::Daily);
    EXPECT_EQ(parseRotation("100")->maxBytes, 100u * 1024 * 1024);
    EXPECT_EQ(parseRotation("0.5")->maxBytes, 512u * 1024);
    for (const char* bad : {"", "0", "-1", "weekly", "10MB", "1e9"}) EXPECT_FALSE(parseRotation(bad)) << bad;
}

} // namespace
