// Every writer of a live value (recording, JSON for --json and MQTT, the
// statistics cells) gives a defined text for any double: all the digits of
// the extremes, "nan" / "inf" in text (null in JSON), never "-0.0000" and
// never unspecified bytes.
#include "stats/controller_stats.h"
#include "text/json_object.h"
#include "tick/reading_json.h"
#include "recording/record_format.h"
#include "stats/stats_cells.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using namespace tavimo::sinks;

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Case {
    double value;
    std::string text; // four decimals (a value), "." as decimal
    std::string mean; // six decimals (a mean)
};

std::vector<Case> extremes()
{
    const std::string e308 = "1" + std::string(308, '0');
    return {
        {1e308, e308 + ".0000", e308 + ".000000"},
        {-1e308, "-" + e308 + ".0000", "-" + e308 + ".000000"},
        {std::numeric_limits<double>::quiet_NaN(), "nan", "nan"},
        {kInf, "inf", "inf"},
        {-kInf, "-inf", "-inf"},
        {std::numeric_limits<double>::denorm_min(), "0.0000", "0.000000"},
        {-std::numeric_limits<double>::denorm_min(), "0.0000", "0.000000"},
        {-0.0, "0.0000", "0.000000"},
        {-0.00004, "0.0000", "-0.000040"},
        {-0.00035, "-0.0004", "-0.000350"},
        {-0.0000005, "0.0000", "-0.000001"},
    };
}

TEST(NumberTexts, RecordingCellsAreDefinedForAnyDouble)
{
    const tavimo::waveform::CsvFormat semicolonComma{1, 1};
    for (const auto& c : extremes()) {
        EXPECT_EQ(recordValue(c.value, {}), c.text) << c.value;
        std::string comma = c.text;
        for (char& ch : comma)
            if (ch == '.') ch = ',';
        EXPECT_EQ(recordValue(c.value, semicolonComma), comma) << c.value;
    }
}

TEST(NumberTexts, JsonNumbersParseOrAreNull)
{
    for (const auto& c : extremes()) {
        for (int decimals : {4, -1}) {
            JsonObject o;
            o.add("v", c.value, decimals);
            const auto j = nlohmann::json::parse(o.text()); // throws on any stray byte
            if (c.text == "nan" || c.text.find("inf") != std::string::npos) {
                EXPECT_TRUE(j.at("v").is_null()) << o.text();
                continue;
            }
            EXPECT_EQ(j.at("v").get<double>(), decimals < 0 ? c.value : std::stod(c.text)) << o.text();
            EXPECT_EQ(o.text().find("-0.0000"), std::string::npos) << o.text();
        }
    }
    // A reading with a huge value: the published object still parses.
    LiveTick tick;
    tick.ids = {3};
    tick.readings[3] = tavimo::sinks::freshReading(1e308, Judgement::Hi);
    JsonObject o;
    addReading(o, tick, 3, tavimo::sinks::ReadingView::Stream);
    EXPECT_EQ(nlohmann::json::parse(o.text()).at("value").get<double>(), 1e308);
}

TEST(NumberTexts, StatisticsCellsAreDefinedForAnyDouble)
{
    for (const auto& c : extremes()) {
        LiveStats stats;
        LiveTick tick;
        tick.ids = {2};
        tick.readings[2] = tavimo::sinks::freshReading(c.value, Judgement::Go);
        stats.add(tick);
        const auto cells = statsCells(stats, 2);
        EXPECT_EQ(cells[tavimo::sinks::kCount], "1") << c.value;
        EXPECT_EQ(cells[tavimo::sinks::kMean], c.mean) << c.value; // mean of one value
        EXPECT_EQ(cells[tavimo::sinks::kMin], c.text) << c.value;
        EXPECT_EQ(cells[tavimo::sinks::kMax], c.text) << c.value;
    }
}

} // namespace
