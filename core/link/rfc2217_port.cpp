/*
 * Implements the client side of RFC 2217 on top of the TCP port. TelnetReader runs a byte-by-byte
 * state machine over what arrives: it removes the telnet commands, answers option negotiation into
 * a reply buffer and records the server's answers to the four line-setting commands. Rfc2217Port
 * must open in this order: offer the options, wait until COM-PORT-OPTION is agreed, then configure
 * the line. Every send goes through sendRaw, which puts the owed replies ahead of any bytes, and
 * keepUp turns a reader error into a port failure. The suspect_ and staleData_ flags decide
 * whether purge also asks the server to purge.
 */
#include "link/rfc2217_port.h"

#include <cstdio>

namespace tavimo::link {

using namespace telnet;

namespace {

// A subnegotiation longer than this is no COM-PORT-OPTION answer: the
// stream is garbled, not a reason to collect without end.
constexpr std::size_t kLongestSubnegotiation = 64;

// How long the telnet commands and answers may take to be sent.
constexpr int kReplyMs = 1000;

// Options the client turns on for itself when the server sends DO; for any other option it answers
// WONT.
bool weMay(unsigned char option)
{
    return option == kBinary || option == kSuppressGoAhead || option == kComPort;
}

// The client alone offers COM-PORT-OPTION, so a server's WILL for it, or for any option not listed
// here, gets DONT.
bool serverMay(unsigned char option)
{
    return option == kBinary || option == kSuppressGoAhead;
}

std::string hex(unsigned char byte)
{
    // "0xF5" takes five bytes with its terminator, so eight leave room.
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

const char* commandName(unsigned char command)
{
    // Only called with 1 to 4 after subnegotiation's range check, so the default stands for 4.
    switch (command) {
    case kSetBaudrate: return "SET-BAUDRATE";
    case kSetDatasize: return "SET-DATASIZE";
    case kSetParity: return "SET-PARITY";
    default: return "SET-STOPSIZE";
    }
}

std::string bigEndian(std::uint32_t v)
{
    // Most significant byte first: 115200 = 0x0001C200 becomes 00 01 C2 00.
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

unsigned char parityCode(char parity)
{
    // Any parity letter other than 'O' or 'E' is sent as NONE.
    return parity == 'O' ? 2 : parity == 'E' ? 3 : 1; // NONE 1, ODD 2, EVEN 3
}

} // namespace

std::string comPortCommand(unsigned char command, const std::string& value)
{
    // For SET-BAUDRATE 115200 the result is FF FA 2C 01 00 01 C2 00 FF F0.
    std::string out{static_cast<char>(kIac), static_cast<char>(kSb), static_cast<char>(kComPort),
                    static_cast<char>(command)};
    for (char c : value) {
        out += c;
        // An undoubled 0xFF in the value would read as IAC and end the subnegotiation early.
        if (static_cast<unsigned char>(c) == kIac) out += c;
    }
    out += static_cast<char>(kIac);
    out += static_cast<char>(kSe);
    return out;
}

void TelnetReader::garbled(std::string words)
{
    // Only the first error is kept; take stops reading once it is set.
    if (error_.empty()) error_ = "the server's telnet stream is garbled: " + std::move(words);
}

void TelnetReader::reply(unsigned char verb, unsigned char option)
{
    replies_ += static_cast<char>(kIac);
    replies_ += static_cast<char>(verb);
    replies_ += static_cast<char>(option);
}

void TelnetReader::offer(unsigned char verb, unsigned char option)
{
    // WILL concerns the client's side and DO the server's. Offering only from No keeps a repeated
    // offer from being sent twice.
    auto& state = verb == kWill ? ours_[option] : his_[option];
    if (state != Option::No) return;
    state = Option::WantYes;
    reply(verb, option);
}

void TelnetReader::verb(unsigned char option)
{
    // Each answer either agrees to what was offered (no reply: the offer
    // was the question) or changes the state once; a peer cannot make the
    // two sides answer each other without end.
    const bool aboutUs = verb_ == kDo || verb_ == kDont;
    const bool enable = verb_ == kDo || verb_ == kWill;
    auto& state = aboutUs ? ours_[option] : his_[option];
    const unsigned char yes = aboutUs ? kWill : kDo;
    const unsigned char no = aboutUs ? kWont : kDont;
    if (enable) {
        // The server agreed to our offer, which was the question, so nothing is sent back.
        if (state == Option::WantYes) state = Option::Yes;
        else if (state == Option::No) {
            if (aboutUs ? weMay(option) : serverMay(option)) {
                state = Option::Yes;
                reply(yes, option);
            } else {
                reply(no, option);
            }
        }
    } else {
        // Turning off an enabled option is acknowledged. A refusal of our offer (WantYes) just
        // sets No, which agreeOnComPort reads as refused.
        if (state == Option::Yes) reply(no, option);
        state = Option::No;
    }
}

void TelnetReader::subnegotiation()
{
    // sub_[0] is the option byte and sub_[1] is the command.
    if (sub_.empty() || static_cast<unsigned char>(sub_[0]) != kComPort) return; // another option's: not ours
    if (sub_.size() < 2) return garbled("a COM-PORT-OPTION subnegotiation without a command");
    const auto command = static_cast<unsigned char>(sub_[1]);
    // Only answers 101 to 104 are kept. For 101, asked is 1 (SET-BAUDRATE) and a 4-byte value is
    // required. The answer to a purge (112) is ignored.
    if (command <= kServerAnswer || command > kServerAnswer + kSetStopsize) return; // notices, other answers
    const unsigned char asked = command - kServerAnswer;
    const std::string value = sub_.substr(2);
    if (value.size() != (asked == kSetBaudrate ? 4u : 1u))
        return garbled("the answer to " + std::string(commandName(asked)) + " holds " + std::to_string(value.size()) +
                       " bytes");
    std::uint32_t v = 0;
    // Big-endian decode, the inverse of bigEndian.
    for (char c : value) v = (v << 8) | static_cast<unsigned char>(c);
    answers_[asked] = v;
}

int TelnetReader::take(char* bytes, int count)
{
    // Compacts in place: out never passes i, so a write never overtakes a byte still to be read.
    // state_ outlives the call, so a command split across two reads is finished by the next one.
    int out = 0;
    for (int i = 0; i < count && error_.empty(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        switch (state_) {
        case State::Data:
            if (b == kIac) state_ = State::Iac;
            else bytes[out++] = static_cast<char>(b);
            break;
        case State::Iac:
            state_ = State::Data;
            if (b == kIac) bytes[out++] = static_cast<char>(b);
            else if (b >= kWill) { // WILL, WONT, DO, DONT
                verb_ = b;
                state_ = State::Verb;
            } else if (b == kSb) {
                sub_.clear();
                state_ = State::Sub;
            } else if (b < kSe) garbled("IAC followed by " + hex(b) + ", which is no telnet command");
            // NOP, GA, DM and the other one-byte commands carry nothing here.
            break;
        case State::Verb:
            verb(b);
            state_ = State::Data;
            break;
        case State::Sub:
            if (b == kIac) state_ = State::SubIac;
            else if (sub_.size() >= kLongestSubnegotiation)
                garbled("a subnegotiation longer than " + std::to_string(kLongestSubnegotiation) + " bytes");
            else sub_ += static_cast<char>(b);
            break;
        // Inside a subnegotiation, IAC IAC is a literal 0xFF and IAC SE ends it.
        case State::SubIac:
            if (b == kSe) {
                state_ = State::Data;
                subnegotiation();
            } else if (b == kIac) {
                sub_ += static_cast<char>(b);
                state_ = State::Sub;
            } else garbled("a subnegotiation broken off by IAC " + hex(b) + " instead of IAC SE");
            break;
        }
    }
    // On an error, data already collected in this call is discarded.
    return error_.empty() ? out : 0;
}

bool Rfc2217Port::keepUp()
{
    if (!reader_.error().empty()) {
        fail(reader_.error(), true);
        return false;
    }
    // With no replies owed, sendRaw returns kPortOk without writing anything.
    return sendRaw({}) == kPortOk;
}

int Rfc2217Port::sendRaw(const std::string& bytes)
{
    // The replies come first, so the negotiation answers reach the server before the new bytes.
    const std::string out = reader_.takeReplies() + bytes;
    if (out.empty()) return kPortOk;
    const int r = TcpPort::write(out.data(), static_cast<int>(out.size()), kReplyMs);
    if (r == kPortTimeout) fail(where() + " takes no telnet commands within 1 s", true);
    return r;
}

template <typename Done>
bool Rfc2217Port::await(Done done, const std::string& what)
{
    // One deadline covers the whole wait, however many reads it takes.
    const auto deadline = fdio::Clock::now() + std::chrono::milliseconds(kRfc2217NegotiationMs);
    char buffer[256];
    while (!done()) {
        const int left = fdio::remainingMs(deadline);
        // Once the time is used up, n is 0 and the wait fails below.
        const int n = left > 0 ? TcpPort::readAvailable(buffer, sizeof buffer, left) : 0;
        if (n < 0) return false;
        if (n == 0) {
            fail("no " + what + " from " + where() + " within " + std::to_string(kRfc2217NegotiationMs / 1000) +
                     " s (is it an RFC 2217 server?)",
                 false);
            return false;
        }
        // Any data bytes that take leaves in buffer are dropped.
        reader_.take(buffer, n); // data before the line is set up is stale
        if (!keepUp()) return false;
    }
    return true;
}

bool Rfc2217Port::agreeOnComPort()
{
    // Done once the server has answered WILL COM-PORT-OPTION with either DO (Yes) or DONT (No).
    if (!await([this] { return reader_.ours(kComPort) != TelnetReader::Option::WantYes; },
               "agreement to COM-PORT-OPTION"))
        return false;
    if (reader_.ours(kComPort) == TelnetReader::Option::Yes) return true;
    fail(where() + " refused COM-PORT-OPTION: it takes no line settings (a raw TCP server is tcp://)", false);
    return false;
}

bool Rfc2217Port::open(const std::string& name, const LineSettings& line, bool rtsHandshake)
{
    // A fresh reader, so option states, answers and errors from an earlier connection do not carry
    // over.
    reader_ = TelnetReader{};
    refused_.clear();
    suspect_ = staleData_ = false;
    if (!TcpPort::open(name, line, rtsHandshake)) return false;
    // Only COM-PORT-OPTION must be agreed; the answers about BINARY and SUPPRESS-GO-AHEAD are not
    // checked.
    reader_.offer(kWill, kBinary);
    reader_.offer(kDo, kBinary);
    reader_.offer(kWill, kSuppressGoAhead);
    reader_.offer(kDo, kSuppressGoAhead);
    reader_.offer(kWill, kComPort);
    // sendRaw({}) sends the offers. Any failing step closes the socket, so a half-negotiated
    // connection is never left open.
    const bool ok = sendRaw({}) == kPortOk && agreeOnComPort() && configure(line, rtsHandshake);
    if (!ok) TcpPort::close();
    return ok;
}

bool Rfc2217Port::configure(const LineSettings& line, bool)
{
    if (fd_ < 0) return false;
    refused_.clear();
    // Indexed by command number; slot 0 is unused, so wanted[kSetParity] holds the parity code.
    const std::uint32_t wanted[] = {0, static_cast<std::uint32_t>(line.baud),
                                    static_cast<std::uint32_t>(line.dataBits), parityCode(line.parity),
                                    static_cast<std::uint32_t>(line.stopBits)};
    // Without this, answers from an earlier configure would satisfy `answered` at once.
    reader_.forgetAnswers();
    const std::string commands = comPortCommand(kSetBaudrate, bigEndian(wanted[kSetBaudrate])) +
                                 comPortCommand(kSetDatasize, std::string(1, static_cast<char>(wanted[2]))) +
                                 comPortCommand(kSetParity, std::string(1, static_cast<char>(wanted[3]))) +
                                 comPortCommand(kSetStopsize, std::string(1, static_cast<char>(wanted[4])));
    if (sendRaw(commands) != kPortOk) return false;
    const auto answered = [this] {
        for (unsigned char c = kSetBaudrate; c <= kSetStopsize; ++c)
            if (!reader_.answer(c)) return false;
        return true;
    };
    if (!await(answered, "answer to the line settings")) return false;
    const char* words[] = {"", "speed", "data bits", "parity", "stop bits"};
    for (unsigned char c = kSetBaudrate; c <= kSetStopsize; ++c)
        if (*reader_.answer(c) != wanted[c]) refused_ += (refused_.empty() ? "" : ", ") + std::string(words[c]);
    return true;
}

void Rfc2217Port::purge()
{
    if (fd_ < 0) return;
    // Cleared before TcpPort::purge, whose calls to dropped set it again if data was drained.
    staleData_ = false;
    TcpPort::purge();
    // After a clean exchange the server holds nothing stale, and a server
    // may take tens of milliseconds over a purge: ask for it only after a
    // wait ran out or stale bytes came, when the rest of a late answer may
    // still sit in the server. Both buffers: what it received from the line
    // and what it holds to send there. A failure shows at the next write.
    if (!suspect_ && !staleData_) return;
    suspect_ = false;
    (void)sendRaw(comPortCommand(kPurgeData, std::string(1, '\3')));
}

void Rfc2217Port::dropped(char* bytes, int count)
{
    // Drained bytes still go through the reader, so the commands in them keep the negotiation
    // state current; only data counts as stale.
    if (reader_.take(bytes, count) > 0) staleData_ = true;
}

int Rfc2217Port::write(const char* bytes, int count, int timeoutMs)
{
    std::string escaped;
    escaped.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        escaped += bytes[i];
        // For example, 41 FF 42 goes out as 41 FF FF 42.
        if (static_cast<unsigned char>(bytes[i]) == kIac) escaped += bytes[i];
    }
    // Sends any owed replies ahead of the data.
    if (!keepUp()) return kPortError;
    const int r = TcpPort::write(escaped.data(), static_cast<int>(escaped.size()), timeoutMs);
    // A write that timed out or failed may leave part of it in the server, so the next purge asks
    // the server to purge.
    if (r != kPortOk) suspect_ = true;
    return r;
}

int Rfc2217Port::readAvailable(char* buffer, int capacity, int timeoutMs)
{
    const auto deadline = fdio::Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (!keepUp()) return -1;
        const int n = TcpPort::readAvailable(buffer, capacity, fdio::remainingMs(deadline));
        // A timeout may mean a late answer is still on its way, so the next purge asks the server
        // to purge.
        if (n == 0) suspect_ = true;
        if (n <= 0) return n;
        const int data = reader_.take(buffer, n);
        // After a stream error the loop goes round again and keepUp returns -1.
        if (data > 0 && reader_.error().empty()) return data;
        // Only telnet commands came: wait on for data while time is left.
        if (reader_.error().empty() && fdio::remainingMs(deadline) == 0) {
            suspect_ = true;
            return 0;
        }
    }
}

} // namespace tavimo::link
