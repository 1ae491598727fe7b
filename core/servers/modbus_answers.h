// The Modbus TCP answer to one whole request frame (MBAP header and PDU),
// built here rather than by libmodbus, whose server side frames by function
// code: 03 and 04 read the register map; 2B/0E reads the device
// identification (basic category: vendor "Tavimo", product "Tavimo", the
// program's version; stream access 01..03 and one object by 04, conformity
// level 0x81); every other function answers exception 01 with the function
// byte code|0x80 (a code that already has that bit keeps it). The answer
// echoes the transaction and unit id; any unit id is served.
#pragma once

#include "servers/modbus_map.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tavimo::plant {

inline constexpr int kModbusHeaderLength = 7; // transaction, protocol, length, unit
// The header's length counts the unit id and the PDU (at most 253 bytes).
inline constexpr int kModbusMaxFrameLength = 260;

// The basic device identification objects 0x00, 0x01 and 0x02.
inline constexpr std::string_view kModbusVendorName = "Tavimo";
inline constexpr std::string_view kModbusProductCode = "Tavimo";
std::string_view modbusRevision(); // the program's version, as --version gives it

// Whether `function` reads the register map (03 or 04): only then is the map
// needed for the answer.
bool modbusReadsRegisters(std::uint8_t function);

// The answer to `frame`, a whole frame whose header says protocol 0 and the
// length of what follows it (2..254); `map` is read for 03 and 04 only.
std::vector<std::uint8_t> modbusAnswer(std::span<const std::uint8_t> frame, const ModbusRegisters& map);

} // namespace tavimo::plant
