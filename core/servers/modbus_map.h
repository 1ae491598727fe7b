// The Modbus register map of one live tick, the same for holding (03) and
// input (04) registers. Controller n (0..7) has 16 registers from 16*n:
// +0,+1 the newest reading as float32 (high word first) while it is fresh
// or held, NaN when silent, lost or not listed; +2 its judgement (0 none,
// 1 LO, 2 GO, 3 HI, 4 alarm); +3 the reading's state (0 not on the active
// list, 1 fresh, 2 held, 3 silent, 4 lost); +4,+5 the tick number (uint32);
// +6..+9 the tick's time in Unix milliseconds (uint64); +10 the unit (0 mm,
// 1 V); +11 the newest reading's age in milliseconds (65535 at most, and
// when a listed controller has none yet; 0 when not listed); +12..+15 zero. 128 holds the line status (0 offline, 1 online, 2 lost),
// 129..130 the tick number again. Multi-register numbers are high word first.
#pragma once

#include "tick/live_sink.h"
#include "tick/live_tick.h"

#include <array>
#include <cstdint>
#include <optional>

namespace tavimo::plant {

inline constexpr int kModbusRegisterCount = 131; // addresses 0..130
inline constexpr int kModbusLineStatusAddress = 128;

using ModbusRegisters = std::array<std::uint16_t, kModbusRegisterCount>;

// The line status register's code; no status yet is offline.
std::uint16_t modbusLineCode(std::optional<sinks::LineStatus> status);

// Every register of `tick`, with the line status `lineCode`. A tick with no
// controllers (none yet) has NaN values and zeros elsewhere.
ModbusRegisters modbusRegisters(const sinks::LiveTick& tick, std::uint16_t lineCode);

} // namespace tavimo::plant
