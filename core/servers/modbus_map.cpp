/*
 * Fills the 131-register image served for one live tick. Each controller ID 0..7 gets a
 * 16-register block, followed by the line status at 128 and the tick number at 129 and 130.
 * putWords writes multi-register numbers high word first, and judgementCode and modbusLineCode
 * turn enums into the register codes.
 */
#include "servers/modbus_map.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace tavimo::plant {

namespace {

// 8 blocks of 16 end at 127, so the line status sits right after them at 128.
constexpr int kPerController = 16;

// The codes ascend LO, GO, HI, unlike the HI, GO, LO order of the metrics text.
std::uint16_t judgementCode(sinks::Judgement j)
{
    switch (j) {
    case sinks::Judgement::Lo: return 1;
    case sinks::Judgement::Go: return 2;
    case sinks::Judgement::Hi: return 3;
    case sinks::Judgement::Alarm: return 4;
    case sinks::Judgement::None: break;
    }
    return 0;
}

// `words` registers from `at` holding `value`, high word first.
void putWords(ModbusRegisters& r, int at, std::uint64_t value, int words)
{
    // High word first: 0x00010002 over two words gives r[at] = 1 and r[at + 1] = 2.
    for (int i = 0; i < words; ++i)
        r[static_cast<std::size_t>(at + i)] = static_cast<std::uint16_t>(value >> (16 * (words - 1 - i)));
}

} // namespace

std::uint16_t modbusLineCode(std::optional<sinks::LineStatus> status)
{
    if (!status) return 0;
    // Every status except Lost is reported as online.
    return *status == sinks::LineStatus::Lost ? 2 : 1;
}

ModbusRegisters modbusRegisters(const sinks::LiveTick& tick, std::uint16_t lineCode)
{
    ModbusRegisters r{};
    const auto number = static_cast<std::uint32_t>(tick.number);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(tick.time.time_since_epoch()).count();
    // One NaN bit pattern fills every value that is not shown.
    const auto nan = std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN());
    for (int id = 0; id < 8; ++id) {
        const int base = id * kPerController;
        // Whether a controller is listed is decided by tick.ids alone, not by what tick.at
        // returns.
        const bool listed = std::find(tick.ids.begin(), tick.ids.end(), id) != tick.ids.end();
        const sinks::LiveReading& reading = tick.at(id);
        // The newest reading while it is fresh or held; NaN when silent,
        // lost or not listed.
        const bool shown = listed && reading.hasValue();
        // The double reading is narrowed to float before its bits are stored.
        putWords(r, base, shown ? std::bit_cast<std::uint32_t>(static_cast<float>(reading.value)) : nan, 2);
        r[static_cast<std::size_t>(base + 2)] = shown ? judgementCode(reading.judgement) : 0;
        r[static_cast<std::size_t>(base + 3)] = listed ? static_cast<std::uint16_t>(reading.state) : 0;
        putWords(r, base + 4, number, 2);
        putWords(r, base + 6, static_cast<std::uint64_t>(ms), 4);
        r[static_cast<std::size_t>(base + 10)] = listed && reading.volt ? 1 : 0;
        // An unlisted controller keeps age 0; a listed one with no reading (negative age) gets
        // 65535, and larger ages are capped there, e.g. 70000 becomes 65535.
        if (listed)
            r[static_cast<std::size_t>(base + 11)] =
                reading.ageMs >= 0 ? static_cast<std::uint16_t>(std::min<std::int64_t>(reading.ageMs, 65535)) : 65535;
    }
    // Registers 129 and 130 repeat the tick number that every controller block already holds.
    r[kModbusLineStatusAddress] = lineCode;
    putWords(r, kModbusLineStatusAddress + 1, number, 2);
    return r;
}

} // namespace tavimo::plant
