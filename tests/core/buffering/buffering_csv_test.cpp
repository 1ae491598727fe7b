/*
 * Exercises the buffered-data CSV code. bufferingCsvBytes turns BufferedData into a header plus
 * one line per point: line number, value with four decimals, and sampling rate, in the separators
 * a CsvFormat picks. saveBufferingCsv writes those bytes and keeps any file it replaces as .BAK.
 * parseBufferingCsv and loadBufferingCsv read them back into points and grid rows. Refused loads
 * report the first bad line and leave the caller's data untouched, and every test runs in English
 * in a temp folder of its own that is deleted afterwards.
 */
#include "buffering/buffering_csv.h"
#include "buffering/buffering_failures.h"
#include "catalog/catalog.h"
#include "catalog/cp932.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace tavimo::buffering {
namespace {

namespace fs = std::filesystem;
using waveform::CsvFormat;

// Three points whose values test the four-decimal output: 0.1234 stays as it is, -1.5 becomes
// -1.5000 and 12.00006 rounds to 12.0001.
BufferedData threePoints(int rate = 4)
{
    BufferedData d;
    d.append(0.1, 0.1234);
    d.append(0.2, -1.5);
    d.append(0.3, 12.00006);
    d.setRate(rate);
    return d;
}

class BufferingCsv : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The catalog is one process-wide instance, so the language is set afresh before each
        // test, and the expected headers are English.
        shell::Catalog::instance().setLanguage(shell::Language::English);
        // The process id keeps parallel test runs apart, and removing first clears whatever a
        // crashed run left behind.
        dir_ = fs::temp_directory_path() / ("tavimo-buffering-csv-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path write(const std::string& name, const std::string& bytes)
    {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    static std::string read(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir_;
};

TEST_F(BufferingCsv, DefaultFormatLines)
{
    const auto bytes = bufferingCsvBytes(threePoints(), shell::Language::English, {});
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, "Line number, Measured value 1, Sampling rate\r\n"
                      "1, 0.1234, 4\r\n"
                      "2, -1.5000, 4\r\n"
                      "3, 12.0001, 4\r\n");
}

TEST_F(BufferingCsv, SemicolonAndDecimalCommaLines)
{
    // CsvFormat{1, 1} turns the separator into "; " and the decimal point into a comma, while the
    // line ends stay CR LF.
    const auto bytes = bufferingCsvBytes(threePoints(), shell::Language::English, CsvFormat{1, 1});
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, "Line number; Measured value 1; Sampling rate\r\n"
                      "1; 0,1234; 4\r\n"
                      "2; -1,5000; 4\r\n"
                      "3; 12,0001; 4\r\n");
}

TEST_F(BufferingCsv, JapaneseHeaderIsWrittenInCp932)
{
    const auto bytes = bufferingCsvBytes(threePoints(), shell::Language::Japanese, {});
    ASSERT_TRUE(bytes);
    // The header runs up to and including the first CR LF, and decoding it from CP932 must give
    // the catalog's Japanese text.
    const std::string header = bytes->substr(0, bytes->find("\r\n") + 2);
    EXPECT_EQ(shell::cp932ToUtf8(header).value_or(""),
              shell::Catalog::instance().text(shell::Msg::CsvHeaderBuffering, shell::Language::Japanese));
}

// Save then load gives the same chart: values as shown, one interval per
// point from the rate, the rate of the data.
class RoundTrip : public BufferingCsv, public ::testing::WithParamInterface<CsvFormat> {};

TEST_P(RoundTrip, SaveThenLoadGivesTheSameChart)
{
    const fs::path p = dir_ / "RUN.CSV";
    const BufferedData saved = threePoints(4);
    ASSERT_EQ(saveBufferingCsv(p, saved, shell::Language::English, GetParam()), kCodeOk);
    BufferedData loaded;
    ASSERT_EQ(loadBufferingCsv(p, GetParam(), loaded), kCodeOk);
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded.rate(), 4);
    const double expected[] = {0.1234, -1.5, 12.0001};
    for (std::size_t i = 0; i < 3; ++i) {
        // Positions are not stored in the file but rebuilt from the rate: rate 4 steps the axis by
        // 0.1, giving 0.1, 0.2 and 0.3.
        EXPECT_NEAR(loaded[i].position, 0.1 * static_cast<double>(i + 1), 1e-12);
        EXPECT_NEAR(loaded[i].value, expected[i], 1e-12);
    }
    // Saving the loaded data again writes the same bytes.
    EXPECT_EQ(bufferingCsvBytes(loaded, shell::Language::English, GetParam()),
              bufferingCsvBytes(saved, shell::Language::English, GetParam()));
}

INSTANTIATE_TEST_SUITE_P(BufferingCsv, RoundTrip,
                         ::testing::Values(CsvFormat{0, 0}, CsvFormat{1, 0}, CsvFormat{1, 1}, CsvFormat{2, 1},
                                           CsvFormat{0, 1})); // "," and "," is written and read as "," and "."

TEST_F(BufferingCsv, SavingOverAFileKeepsItAsBak)
{
    const fs::path p = dir_ / "RUN.CSV";
    // The replaced file's extension is swapped rather than extended, so RUN.CSV is kept as
    // RUN.BAK.
    write("RUN.CSV", "old");
    ASSERT_EQ(saveBufferingCsv(p, threePoints(), shell::Language::English, {}), kCodeOk);
    EXPECT_EQ(read(dir_ / "RUN.BAK"), "old");
    EXPECT_EQ(read(p).substr(0, 11), "Line number");
    // Empty data is refused with kCodeFileWrite, and no file is left behind.
    EXPECT_EQ(saveBufferingCsv(dir_ / "EMPTY.CSV", BufferedData{}, shell::Language::English, {}), kCodeFileWrite);
    EXPECT_FALSE(fs::exists(dir_ / "EMPTY.CSV"));
}

TEST_F(BufferingCsv, LinesMayCarryTheirOwnRatesAndTrailingLineEnds)
{
    // A bare LF also ends a line, spaces after commas are optional and the trailing empty line
    // adds no point. Rate 4 steps by 0.1 and rate 8 by 0.2, so the positions are 0.1, 0.3 and 0.4.
    const auto r = parseBufferingCsv("header\r\n1, 1.0, 4\r\n2, 2.0, 8\n3,3.0,4\r\n\r\n", {});
    ASSERT_TRUE(r.data);
    ASSERT_EQ(r.data->size(), 3u);
    EXPECT_NEAR((*r.data)[0].position, 0.1, 1e-12);
    EXPECT_NEAR((*r.data)[1].position, 0.3, 1e-12);
    EXPECT_NEAR((*r.data)[2].position, 0.4, 1e-12);
    EXPECT_EQ(r.data->rate(), 4);
}

// A line without a separator (blank, or a note typed into the file) is
// skipped: no point, no step of the time axis, its grid row left empty.
TEST_F(BufferingCsv, ALineWithoutASeparatorIsSkippedAndItsGridRowStaysEmpty)
{
    struct Case {
        const char* bytes;
        std::vector<std::string> column0; // grid rows 1.. as shown
        std::vector<std::string> column1;
        std::vector<double> positions;
    };
    // In the second case the note adds no step, and the next line at rate 8 moves 0.2, from 0.1 to
    // 0.3. In the third case the blank first row stays empty and the only point sits at 0.1.
    const Case cases[] = {
        {"h\r\n1, 1.0, 4\r\n\r\n3, 3.0, 4\r\n", {"1", "", "3"}, {"1.0000", "", "3.0000"}, {0.1, 0.2}},
        {"h\r\n1, 1.0, 4\r\nnote\r\n3, 3.0, 8\r\n", {"1", "", "3"}, {"1.0000", "", "3.0000"}, {0.1, 0.3}},
        {"h\r\n \r\n2, 2.0, 4\r\n", {"", "2"}, {"", "2.0000"}, {0.1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const auto r = parseBufferingCsv(c.bytes, {});
        ASSERT_TRUE(r.data);
        const BufferedData& d = *r.data;
        // Grid row 0 holds the header, hence one row more than the expected data rows.
        ASSERT_EQ(d.gridRowCount(), c.column0.size() + 1);
        std::vector<std::string> col0, col1;
        for (std::size_t row = 1; row < d.gridRowCount(); ++row) {
            col0.push_back(d.gridCell(row, 0));
            col1.push_back(d.gridCell(row, 1));
        }
        EXPECT_EQ(col0, c.column0);
        EXPECT_EQ(col1, c.column1);
        ASSERT_EQ(d.size(), c.positions.size());
        for (std::size_t i = 0; i < d.size(); ++i) EXPECT_NEAR(d[i].position, c.positions[i], 1e-12);
    }
}

TEST_F(BufferingCsv, MalformedFilesAreRefusedWithTheirLine)
{
    struct Case {
        const char* bytes;
        std::size_t badLine;
    };
    const Case cases[] = {
        {"", 1},                                           // nothing at all
        {"Line number, Measured value 1, Sampling rate\r\n", 2}, // header only
        {"h\r\n2 0.5 4\r\n\r\n", 2},                      // no line with a separator
        {"h\r\n1, 0.5, 4\r\n0.5, 4\r\n", 3},               // a field missing
        {"h\r\n1, abc, 4\r\n", 2},                         // value no number
        {"h\r\n1, 0.5, 4.5\r\n", 2},                       // rate no integer
        {"h\r\n1, 0.5, 0\r\n", 2},                         // rate outside 1..32767
        {"h\r\n1, 0.5, 40000\r\n", 2},
        {"h\r\n1, 0.5, \r\n", 2},                          // empty rate
        {"h\r\n1, inf, 4\r\n", 2},
    };
    for (const Case& c : cases) {
        const auto r = parseBufferingCsv(c.bytes, {});
        EXPECT_FALSE(r.data) << c.bytes;
        EXPECT_EQ(r.badLine, c.badLine) << c.bytes;
    }
    // A file written with ";" does not read with the default settings.
    EXPECT_FALSE(parseBufferingCsv("h\r\n1; 0,5; 4\r\n", {}).data);
}

TEST_F(BufferingCsv, RefusedLoadsLeaveTheDataAsItWas)
{
    BufferedData shown = threePoints(7);
    std::string detail;
    EXPECT_EQ(loadBufferingCsv(write("BAD.CSV", "h\r\n1, 0.5, 4\r\nx, y\r\n"), {}, shown, &detail), kCodeFileRead);
    EXPECT_NE(detail.find("line 3"), std::string::npos) << detail;
    EXPECT_EQ(loadBufferingCsv(dir_ / "MISSING.CSV", {}, shown), kCodeFileNotFound);
    // A folder exists but cannot be read as a file, so it gives kCodeFileRead and not
    // kCodeFileNotFound.
    EXPECT_EQ(loadBufferingCsv(dir_, {}, shown), kCodeFileRead); // a folder

    std::string big = "h\r\n";
    while (big.size() <= kMaxBufferingCsvBytes) big += "1, 0.5000, 4\r\n";
    EXPECT_EQ(loadBufferingCsv(write("BIG.CSV", big), {}, shown), kCodeFileRead);

    // After four refused loads the data still has its three points, its rate of 7 and its values.
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown.rate(), 7);
    EXPECT_EQ(shown[1].value, -1.5);
}

} // namespace
} // namespace tavimo::buffering
