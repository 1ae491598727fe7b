/*
 * Builds Modbus TCP answers. modbusAnswer reads the function byte just after the 7-byte header and
 * hands the frame to readRegisters, to deviceIdentification, or straight to an exception. Each of
 * these builds a PDU, and framed wraps it in a header that copies the request's transaction and
 * unit id. The protocol bytes stay zero, and the length counts the unit id plus the PDU.
 */
#include "servers/modbus_answers.h"

#include <algorithm>
#include <array>

#ifndef TAVIMO_VERSION_TEXT
// Used when the build does not define a version text.
#define TAVIMO_VERSION_TEXT "unknown"
#endif

namespace tavimo::plant {

namespace {

constexpr std::uint8_t kReadHolding = 0x03;
constexpr std::uint8_t kReadInput = 0x04;
constexpr std::uint8_t kEncapsulated = 0x2B; // MEI transport
constexpr std::uint8_t kDeviceIdentification = 0x0E; // its MEI type
constexpr std::uint8_t kIllegalFunction = 0x01;
constexpr std::uint8_t kIllegalAddress = 0x02;
constexpr std::uint8_t kIllegalValue = 0x03;
// 125 registers take 250 data bytes; with the function and byte-count bytes that is 252, inside
// the 253-byte PDU limit.
constexpr int kMaxReadRegisters = 125;
// Basic identification, by stream and by one object.
constexpr std::uint8_t kConformity = 0x81;
constexpr std::uint8_t kReadOneObject = 0x04;

// An answer of `pdu`, under the request's transaction and unit id.
std::vector<std::uint8_t> framed(std::span<const std::uint8_t> request, const std::vector<std::uint8_t>& pdu)
{
    // Example: reading 2 registers gives a 6-byte PDU (function, count, 4 data bytes), a length of
    // 7 and a 13-byte answer.
    const std::size_t length = pdu.size() + 1;
    std::vector<std::uint8_t> answer(kModbusHeaderLength + pdu.size());
    answer[0] = request[0];
    answer[1] = request[1];
    // Bytes 2 and 3 (protocol) are left at the vector's zero.
    answer[4] = static_cast<std::uint8_t>(length >> 8);
    answer[5] = static_cast<std::uint8_t>(length);
    answer[6] = request[6];
    std::copy(pdu.begin(), pdu.end(), answer.begin() + kModbusHeaderLength);
    return answer;
}

std::vector<std::uint8_t> exception(std::span<const std::uint8_t> request, std::uint8_t code)
{
    // Setting bit 0x80 marks the function as failed; a byte that already has it keeps it.
    const auto function = static_cast<std::uint8_t>(request[kModbusHeaderLength] | 0x80);
    return framed(request, {function, code});
}

std::uint16_t wordAt(std::span<const std::uint8_t> body, std::size_t at)
{
    // Modbus words are big-endian.
    return static_cast<std::uint16_t>(body[at] << 8 | body[at + 1]);
}

std::vector<std::uint8_t> readRegisters(std::span<const std::uint8_t> request, const ModbusRegisters& map)
{
    const auto body = request.subspan(kModbusHeaderLength + 1); // address, quantity
    // Exactly address and quantity must follow, otherwise exception 03.
    if (body.size() != 4) return exception(request, kIllegalValue);
    const int address = wordAt(body, 0);
    const int count = wordAt(body, 2);
    if (count < 1 || count > kMaxReadRegisters) return exception(request, kIllegalValue);
    // The range may end at the last register but not past it: address 120 with 11 registers reads
    // 120..130, with 12 it gives exception 02.
    if (address + count > kModbusRegisterCount) return exception(request, kIllegalAddress);
    std::vector<std::uint8_t> pdu{request[kModbusHeaderLength], static_cast<std::uint8_t>(2 * count)};
    for (int i = address; i < address + count; ++i) {
        const std::uint16_t word = map[static_cast<std::size_t>(i)];
        pdu.push_back(static_cast<std::uint8_t>(word >> 8));
        pdu.push_back(static_cast<std::uint8_t>(word));
    }
    return framed(request, pdu);
}

std::vector<std::uint8_t> deviceIdentification(std::span<const std::uint8_t> request)
{
    const auto body = request.subspan(kModbusHeaderLength + 1); // MEI type, read code, object id
    if (body.empty()) return exception(request, kIllegalValue);
    // Encapsulated requests of any other MEI type are answered as an unsupported function.
    if (body[0] != kDeviceIdentification) return exception(request, kIllegalFunction);
    // The read code must be 1..4 and be followed by exactly one object id.
    if (body.size() != 3 || body[1] < 1 || body[1] > kReadOneObject) return exception(request, kIllegalValue);
    const std::array<std::string_view, 3> objects{kModbusVendorName, kModbusProductCode, modbusRevision()};
    const std::uint8_t code = body[1];
    const std::uint8_t asked = body[2];
    std::size_t first = 0;
    std::size_t end = objects.size();
    // Code 04 returns just the asked object; a stream starts at the asked object, or at object 0
    // when the id is 3 or more.
    if (code == kReadOneObject) {
        if (asked >= objects.size()) return exception(request, kIllegalAddress);
        first = asked;
        end = first + 1;
    } else if (asked < objects.size()) {
        // A stream (01 basic; 02 regular and 03 extended get the basic
        // objects, all there are) from the object asked for, or from the
        // first when there is no such object.
        first = asked;
    }
    // Every object fits in one answer, so "more follows" and "next object" are 0; e.g. a stream
    // from object 1 reports 2 objects.
    std::vector<std::uint8_t> pdu{kEncapsulated, kDeviceIdentification, code, kConformity,
                                  0x00 /* no more follows */, 0x00 /* next object */,
                                  static_cast<std::uint8_t>(end - first)};
    for (std::size_t id = first; id < end; ++id) {
        pdu.push_back(static_cast<std::uint8_t>(id));
        // Each object's length is a single byte before its text.
        pdu.push_back(static_cast<std::uint8_t>(objects[id].size()));
        pdu.insert(pdu.end(), objects[id].begin(), objects[id].end());
    }
    return framed(request, pdu);
}

} // namespace

std::string_view modbusRevision() { return TAVIMO_VERSION_TEXT; }

bool modbusReadsRegisters(std::uint8_t function) { return function == kReadHolding || function == kReadInput; }

std::vector<std::uint8_t> modbusAnswer(std::span<const std::uint8_t> frame, const ModbusRegisters& map)
{
    // The frame is expected to hold at least the header and a function byte, as the header's
    // length check of 2 or more gives.
    const std::uint8_t function = frame[kModbusHeaderLength];
    if (modbusReadsRegisters(function)) return readRegisters(frame, map);
    if (function == kEncapsulated) return deviceIdentification(frame);
    return exception(frame, kIllegalFunction);
}

} // namespace tavimo::plant
