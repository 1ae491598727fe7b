// A controller's readings from a recording written by hand as the recorder
// writes it: only fresh values are readings (a held cell, a controller that
// did not answer and an alarm are none), a garbled line is skipped and
// named, another controller's column is never read; a file that is no
// recording, or lacks the controller, fails with a message naming it.
#include "gauge/gauge_readings.h"

#include "../files/temp_folder.h"

#include <gtest/gtest.h>

namespace tavimo::gauge {
namespace {

using files::testing::TempFolder;
using files::testing::writeAll;

TEST(GaugeReadings, OnlyFreshValuesAreReadings)
{
    TempFolder folder;
    const auto file = folder / "ref.csv";
    writeAll(file, "time,ID0 value [mm],ID0 judgement,ID3 value [V],ID3 judgement\r\n"
                   "2026-12-13T10:00:00.000+00:00,1.0010,GO,7.0000,GO\r\n"
                   "2026-12-13T10:00:00.200+00:00,,,7.0001,HI\r\n"         // ID0 held
                   "2026-12-13T10:00:00.400+00:00,,-,7.0002,GO\r\n"        // ID0 no answer
                   "2026-12-13T10:00:00.600+00:00,1.0030,ALARM,7.0003,GO\r\n" // ID0 alarm
                   "2026-12-13T10:00:00.800+00:00,1.0040,-,7.0004,GO\r\n"  // ID0 no lamp: a reading
                   "garbled\r\n"
                   "2026-12-13T10:00:01.200+00:00,-0.0050,LO,7.0005,GO\r\n");
    for (const auto& [id, want, volt] : {std::tuple{0, std::vector<double>{1.001, 1.004, -0.005}, false},
                                         std::tuple{3, std::vector<double>{7, 7.0001, 7.0002, 7.0003, 7.0004, 7.0005},
                                                    true}}) {
        SCOPED_TRACE(id);
        std::vector<double> got;
        std::vector<std::chrono::system_clock::time_point> times;
        const RecordingReadings r = readReadings({file}, id, [&](double v, auto t) {
            got.push_back(v);
            times.push_back(t);
        });
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(got, want);
        EXPECT_EQ(r.readings, want.size());
        EXPECT_EQ(r.volt, volt);
        EXPECT_EQ(r.skippedLines, 1u);
        ASSERT_EQ(r.notes.size(), 1u);
        EXPECT_NE(r.notes[0].find("line 7"), std::string::npos) << r.notes[0];
        ASSERT_TRUE(r.first && r.last);
        EXPECT_EQ(*r.last - *r.first, std::chrono::milliseconds(1200));
    }
}

TEST(GaugeReadings, AFileThatIsNoRecordingOrLacksTheControllerFails)
{
    TempFolder folder;
    const auto notRecording = folder / "notes.csv", recording = folder / "rec.csv";
    writeAll(notRecording, "a,b,c\r\n1,2,3\r\n");
    writeAll(recording, "time,ID0 value [mm],ID0 judgement\r\n2026-12-13T10:00:00.000+00:00,1.0010,GO\r\n");
    const struct {
        std::filesystem::path file;
        int id;
        const char* says;
    } cases[] = {
        {notRecording, 0, "notes.csv"},
        {folder / "missing.csv", 0, "missing.csv"},
        {recording, 5, "holds no values of ID5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        std::size_t calls = 0;
        const RecordingReadings r = readReadings({c.file}, c.id, [&](double, auto) { ++calls; });
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
        EXPECT_EQ(calls, 0u);
    }
}

} // namespace
} // namespace tavimo::gauge
