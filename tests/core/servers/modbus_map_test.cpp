// The register map of one tick: a table of ticks and the registers each
// must give, word by word.
#include "servers/modbus_map.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

namespace {

using tavimo::plant::ModbusRegisters;
using tavimo::plant::modbusLineCode;
using tavimo::plant::modbusRegisters;
using tavimo::sinks::Judgement;
using tavimo::sinks::LineStatus;
using tavimo::sinks::LiveTick;

// 2026-12-13 22:00:00.123 UTC in Unix milliseconds.
constexpr std::uint64_t kMs = 1797199200123ULL;

// Builds a tick with the given number and listed ids, stamped at kMs so that the time words are
// known; readings not set here keep their defaults.
LiveTick tickOf(std::uint64_t number, std::vector<int> ids)
{
    LiveTick t;
    t.number = number;
    t.time = std::chrono::system_clock::time_point(std::chrono::milliseconds(kMs));
    t.ids = std::move(ids);
    return t;
}

// Joins two registers into a float's bits, the high word first: 0x3F80 then 0x0000 gives 1.0f.
float floatAt(const ModbusRegisters& r, int at)
{
    return std::bit_cast<float>(static_cast<std::uint32_t>(r[at]) << 16 | r[at + 1]);
}

// One controller's expected words; when nan is set the value is only checked with isnan, because
// NaN compares unequal even to itself.
struct Expected {
    int id;
    bool nan;
    float value;
    std::uint16_t judgement, state, unit, age;
};

TEST(ModbusMap, EachControllerHasItsSixteenRegisters)
{
    using tavimo::sinks::ReadingState;
    // Id 4 is left out of the list, so its reading below must come out as no answer.
    LiveTick t = tickOf(70000, {0, 1, 2, 3, 5, 6, 7});
    t.readings[0] = tavimo::sinks::freshReading(0.3456, Judgement::Go, false);
    t.readings[0].ageMs = 40;
    // Answered its last poll, not read again since: its newest reading stands.
    t.readings[1] = tavimo::sinks::freshReading(-0.5, Judgement::Lo, false);
    t.readings[1].state = ReadingState::Held;
    t.readings[1].ageMs = 240;
    t.readings[2] = tavimo::sinks::freshReading(-1.25, Judgement::Lo, false);
    t.readings[3] = tavimo::sinks::freshReading(4.5, Judgement::Hi, true);
    t.readings[5] = tavimo::sinks::freshReading(0.5, Judgement::Alarm, false);
    // The line lost: its newest reading is no longer live.
    t.readings[6] = tavimo::sinks::freshReading(1.5, Judgement::Go, false);
    t.readings[6].state = ReadingState::Lost;
    // The table expects 65535 for this age, the most a 16-bit register holds.
    t.readings[6].ageMs = 70000; // older than the register holds
    t.readings[7] = tavimo::sinks::silentReading(true); // listed, no answer yet
    t.readings[4] = tavimo::sinks::freshReading(9.0, Judgement::Go, true);  // not listed: as no answer
    // The second argument is the line code; the test expects it in r[128].
    const ModbusRegisters r = modbusRegisters(t, 1);
    const std::vector<Expected> table{
        {0, false, 0.3456f, 2, 1, 0, 40},  {1, false, -0.5f, 1, 2, 0, 240}, {2, false, -1.25f, 1, 1, 0, 0},
        {3, false, 4.5f, 3, 1, 1, 0},      {4, true, 0, 0, 0, 0, 0},    {5, false, 0.5f, 4, 1, 0, 0},
        {6, true, 0, 0, 4, 0, 65535},      {7, true, 0, 0, 3, 1, 65535},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.id);
        // Each controller has a block of 16 registers starting at 16 times its id, so id 3 starts
        // at register 48.
        const int b = 16 * e.id;
        if (e.nan) EXPECT_TRUE(std::isnan(floatAt(r, b)));
        else EXPECT_EQ(floatAt(r, b), e.value);
        EXPECT_EQ(r[b + 2], e.judgement);
        EXPECT_EQ(r[b + 3], e.state);
        // 70000 = 0x0001'1170; the milliseconds 0x0000'01A2'716B'7F7B.
        EXPECT_EQ(r[b + 4], 0x0001);
        EXPECT_EQ(r[b + 5], 0x1170);
        // The four words of the milliseconds, highest first.
        EXPECT_EQ((std::vector<int>{r[b + 6], r[b + 7], r[b + 8], r[b + 9]}),
                  (std::vector<int>{int(kMs >> 48), int(kMs >> 32 & 0xFFFF), int(kMs >> 16 & 0xFFFF),
                                    int(kMs & 0xFFFF)}));
        EXPECT_EQ(r[b + 10], e.unit);
        EXPECT_EQ(r[b + 11], e.age);
        // Words 12 to 15 of each block are expected to be zero.
        for (int i = 12; i < 16; ++i) EXPECT_EQ(r[b + i], 0) << i;
    }
    // After the eight blocks (0..127), register 128 holds the line code and 129..130 repeat the
    // tick number, high word first.
    EXPECT_EQ(r[128], 1);
    EXPECT_EQ(r[129], 0x0001);
    EXPECT_EQ(r[130], 0x1170);
}

TEST(ModbusMap, ValueIsTheFloatHighWordFirst)
{
    LiveTick t = tickOf(1, {0});
    t.readings[0] = tavimo::sinks::freshReading(1.0, Judgement::Go, false); // 0x3F80'0000
    const ModbusRegisters r = modbusRegisters(t, 1);
    EXPECT_EQ(r[0], 0x3F80);
    EXPECT_EQ(r[1], 0x0000);
}

TEST(ModbusMap, NoTickYetHasNoValuesAndTheLineOffline)
{
    // A default LiveTick lists no ids, so every block is expected to hold NaN and zeros, and the
    // tick number 0.
    const ModbusRegisters r = modbusRegisters(LiveTick{}, modbusLineCode(std::nullopt));
    for (int id = 0; id < 8; ++id) {
        EXPECT_TRUE(std::isnan(floatAt(r, 16 * id)));
        for (int i = 2; i < 16; ++i) EXPECT_EQ(r[16 * id + i], 0);
    }
    EXPECT_EQ(r[128], 0);
    EXPECT_EQ(r[129], 0);
    EXPECT_EQ(r[130], 0);
}

TEST(ModbusMap, LineCodes)
{
    // Both Online and Back map to 1 and Lost maps to 2, so a client sees no difference between a
    // line that stayed up and one that came back.
    EXPECT_EQ(modbusLineCode(std::nullopt), 0);
    EXPECT_EQ(modbusLineCode(LineStatus::Online), 1);
    EXPECT_EQ(modbusLineCode(LineStatus::Back), 1);
    EXPECT_EQ(modbusLineCode(LineStatus::Lost), 2);
}

} // namespace
