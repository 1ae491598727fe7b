// Every Modbus function code sent to the server on loopback by a plain
// socket, answers checked byte for byte: 03 and 04 read the map, 2B/0E gives
// the device identification, every other code exception 01, on one
// connection that stays open.
#include "modbus_server_fixture.h"

#include "servers/modbus_answers.h"

#include <string>
#include <vector>

#ifndef TAVIMO_VERSION_TEXT
#error "the program's version is needed"
#endif

namespace {

using namespace tavimo::plant::testing;

using ModbusAnswers = ModbusServerTest;

TEST_F(ModbusAnswers, EveryFunctionCodeIsAnsweredOnAConnectionThatStaysOpen)
{
    server_->tick(tickOf(7));
    const int fd = rawSocket();
    // Each code with a body that is a read of 129..130 for 03 and 04; a code
    // that already has the exception bit keeps it.
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        const auto f = static_cast<std::uint8_t>(code);
        const auto transaction = static_cast<std::uint16_t>(0x1200 + code);
        const Bytes want = f == 3 || f == 4 ? frameOf({f, 4, 0, 0, 0, 7}, transaction, 9)
                                            : frameOf({static_cast<std::uint8_t>(f | 0x80), 1}, transaction, 9);
        ASSERT_EQ(ask(fd, frameOf({f, 0, 129, 0, 2}, transaction, 9)), want);
    }
    // Bodies of other lengths, from none to the most a frame holds (260
    // bytes in all), and bad requests of the functions served.
    const Bytes most(252, 0x5A);
    const auto with = [](std::uint8_t f, const Bytes& body) {
        Bytes pdu{f};
        pdu.insert(pdu.end(), body.begin(), body.end());
        return pdu;
    };
    struct Case {
        Bytes pdu;
        std::uint8_t exception;
    };
    const std::vector<Case> table{
        {{0x08}, 1},
        {with(0x08, {0, 0, 0xA5, 0x37}), 1}, // diagnostics: return the query
        {with(0x08, most), 1},
        {{0x11}, 1}, // report server id
        {with(0x14, {6, 6, 0, 1, 0, 0, 0, 2}), 1}, // read file record
        {with(0x18, {0, 0}), 1}, // read FIFO queue
        {with(0x7F, most), 1},
        {{0x80}, 1},
        {with(0xFF, most), 1},
        {{0x03}, 3},
        {with(0x04, {0, 0, 0, 1, 0}), 3},
        {with(0x03, {0, 0, 0, 0}), 3}, // no register
        {with(0x04, {0, 0, 0, 126}), 3}, // more than 125
        {with(0x03, {0, 131, 0, 1}), 2},
        {with(0x04, {0xFF, 0xFF, 0, 2}), 2},
        {{0x2B}, 3},
        {with(0x2B, {0x0D, 0, 0}), 1}, // another MEI type (CANopen)
        {with(0x2B, most), 1},
    };
    for (const Case& k : table) {
        SCOPED_TRACE(::testing::PrintToString(k.pdu).substr(0, 40) + " (" + std::to_string(k.pdu.size()) + ")");
        const Bytes want = frameOf({static_cast<std::uint8_t>(k.pdu[0] | 0x80), k.exception}, 3, 255);
        EXPECT_EQ(ask(fd, frameOf(k.pdu, 3, 255)), want);
    }
    EXPECT_EQ(ask(fd, frameOf({4, 0, 128, 0, 3}, 4, 0)), frameOf({4, 6, 0, 0, 0, 0, 0, 7}, 4, 0));
    EXPECT_EQ(server_->clients(), 1);
    ::close(fd);
}

TEST_F(ModbusAnswers, DeviceIdentificationGivesVendorProductAndTheProgramsVersion)
{
    const std::string version = TAVIMO_VERSION_TEXT;
    EXPECT_EQ(tavimo::plant::modbusRevision(), version);
    const auto object = [](std::uint8_t id, const std::string& text) {
        Bytes o{id, static_cast<std::uint8_t>(text.size())};
        o.insert(o.end(), text.begin(), text.end());
        return o;
    };
    const Bytes vendor = object(0, "Tavimo");
    const Bytes product = object(1, "Tavimo");
    const Bytes revision = object(2, version);
    // Function, MEI type, the read code, conformity (basic, stream and one
    // object), no more to follow, no next object, the number of objects,
    // then the objects.
    const auto answer = [](std::uint8_t code, std::vector<Bytes> objects) {
        Bytes pdu{0x2B, 0x0E, code, 0x81, 0, 0, static_cast<std::uint8_t>(objects.size())};
        for (const Bytes& o : objects) pdu.insert(pdu.end(), o.begin(), o.end());
        return pdu;
    };
    struct Case {
        const char* what;
        Bytes asked; // after 2B/0E: the read code and the object id
        Bytes pdu;
    };
    const std::vector<Case> table{
        {"01 basic stream from 0", {1, 0}, answer(1, {vendor, product, revision})},
        {"01 from object 2", {1, 2}, answer(1, {revision})},
        {"01 from an object there is not: from 0", {1, 0x80}, answer(1, {vendor, product, revision})},
        {"02 regular: the basic objects, all there are", {2, 0}, answer(2, {vendor, product, revision})},
        {"03 extended from 1", {3, 1}, answer(3, {product, revision})},
        {"04 object 0", {4, 0}, answer(4, {vendor})},
        {"04 object 1", {4, 1}, answer(4, {product})},
        {"04 object 2", {4, 2}, answer(4, {revision})},
        {"04 object 3, not there: exception 02", {4, 3}, {0xAB, 2}},
        {"04 object 0x80: exception 02", {4, 0x80}, {0xAB, 2}},
        {"read code 0: exception 03", {0, 0}, {0xAB, 3}},
        {"read code 5: exception 03", {5, 0}, {0xAB, 3}},
        {"no object id: exception 03", {1}, {0xAB, 3}},
        {"a byte too many: exception 03", {1, 0, 0}, {0xAB, 3}},
    };
    const int fd = rawSocket();
    for (const Case& k : table) {
        SCOPED_TRACE(k.what);
        Bytes pdu{0x2B, 0x0E};
        pdu.insert(pdu.end(), k.asked.begin(), k.asked.end());
        EXPECT_EQ(ask(fd, frameOf(pdu, 77, 1)), frameOf(k.pdu, 77, 1));
    }
    ::close(fd);
}

} // namespace
