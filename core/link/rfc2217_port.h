// A serial device server that speaks RFC 2217 ("rfc2217://HOST:PORT"):
// telnet with the COM-PORT-OPTION, over which the port sets the server's
// line (speed, data size, parity, stop bits) when it opens and purges the
// server's buffers. A data byte 0xFF travels doubled both ways; the telnet
// commands in the received stream are answered or dropped, never passed on
// as data. The connection itself is the TCP port's.
#pragma once

#include "link/tcp_port.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace tavimo::link {

// How long the server may take to agree to COM-PORT-OPTION, and to answer
// the line settings.
inline constexpr int kRfc2217NegotiationMs = 5000;

namespace telnet {
inline constexpr unsigned char kIac = 255;
inline constexpr unsigned char kDont = 254;
inline constexpr unsigned char kDo = 253;
inline constexpr unsigned char kWont = 252;
inline constexpr unsigned char kWill = 251;
inline constexpr unsigned char kSb = 250;
inline constexpr unsigned char kSe = 240;
inline constexpr unsigned char kBinary = 0;
inline constexpr unsigned char kSuppressGoAhead = 3;
inline constexpr unsigned char kComPort = 44;
// COM-PORT-OPTION commands of the client; the server answers a command with
// the command + 100 and the value it now holds.
inline constexpr unsigned char kSetBaudrate = 1;
inline constexpr unsigned char kSetDatasize = 2;
inline constexpr unsigned char kSetParity = 3;
inline constexpr unsigned char kSetStopsize = 4;
inline constexpr unsigned char kPurgeData = 12;
inline constexpr unsigned char kServerAnswer = 100;
} // namespace telnet

// The received side of the telnet stream: splits the data from the
// commands, keeps the state of each option (RFC 1143, without queues: the
// client offers everything once, when the connection opens) and the server's
// answers to the line settings.
class TelnetReader {
public:
    enum class Option { No, WantYes, Yes };

    // Turns `bytes` into their data in place; returns the data's length.
    // After an error, nothing more is taken.
    int take(char* bytes, int count);
    // What the stream broke, in words; empty while it is sound.
    const std::string& error() const { return error_; }
    // The negotiation answers owed to the server, to be sent before anything else.
    std::string takeReplies() { return std::exchange(replies_, {}); }

    // Asks the server to let the client (WILL) or the server (DO) use the option.
    void offer(unsigned char verb, unsigned char option);
    Option ours(unsigned char option) const { return ours_[option]; }

    // The value the server last said it holds for a command (1 to 4).
    std::optional<std::uint32_t> answer(unsigned char command) const { return answers_[command]; }
    void forgetAnswers() { answers_ = {}; }

private:
    enum class State { Data, Iac, Verb, Sub, SubIac };
    void verb(unsigned char option);
    void subnegotiation();
    void reply(unsigned char verb, unsigned char option);
    void garbled(std::string words);

    State state_ = State::Data;
    unsigned char verb_ = 0;
    std::string sub_;
    std::array<Option, 256> ours_{}; // what the client does
    std::array<Option, 256> his_{};  // what the server does
    std::array<std::optional<std::uint32_t>, 5> answers_{};
    std::string replies_;
    std::string error_;
};

class Rfc2217Port final : public TcpPort {
public:
    bool open(const std::string& name, const LineSettings& line, bool rtsHandshake) override;
    // Sets the server's line and waits for its answers: a value the server
    // answers otherwise is named by refused().
    bool configure(const LineSettings& line, bool rtsHandshake) override;
    bool appliesLineSettings() const override { return true; }
    // Drops what has arrived and, after a wait that ran out or stale bytes,
    // asks the server to drop both its buffers.
    void purge() override;
    int write(const char* bytes, int count, int timeoutMs) override;
    int readAvailable(char* buffer, int capacity, int timeoutMs) override;
    const std::string& refused() const override { return refused_; }

private:
    void dropped(char* bytes, int count) override;
    // Sends what the reader owes and `bytes`, as they are, within 1 s.
    int sendRaw(const std::string& bytes);
    // Reads and answers the negotiation until `done` holds, within the
    // negotiation time; false with the failure in words otherwise.
    template <typename Done>
    bool await(Done done, const std::string& what);
    // Waits for the server's DO COM-PORT-OPTION.
    bool agreeOnComPort();
    // False (the failure in words) when the stream broke or its answers
    // could not be sent.
    bool keepUp();

    TelnetReader reader_;
    std::string refused_;
    bool suspect_ = false;   // a wait ran out since the last purge
    bool staleData_ = false; // the purge dropped data
};

// "IAC SB COM-PORT-OPTION command value IAC SE", 0xFF in the value doubled.
std::string comPortCommand(unsigned char command, const std::string& value);

} // namespace tavimo::link
