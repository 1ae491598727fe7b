/*
 * Maps the user's line texts onto values the port accepts, replacing unknown text with a fixed
 * fallback, and formats, times and sizes the result.
 */
#include "link/line_settings.h"

namespace tavimo::link {

int acceptedBaud(std::string_view text)
{
    for (std::string_view t : kAcceptedSpeeds)
        if (t == text) return std::stoi(std::string(t));
    return 9600;
}

char acceptedParity(std::string_view text)
{
    if (text == "E") return 'E';
    if (text == "O") return 'O';
    return 'N';
}

int acceptedDataBits(std::string_view text)
{
    return text == "7" ? 7 : 8;
}

int acceptedStopBits(std::string_view text)
{
    return text == "2" ? 2 : 1;
}

LineSettings resolveLineSettings(std::string_view speed, std::string_view parity, std::string_view data,
                                 std::string_view stop)
{
    return LineSettings{acceptedBaud(speed), acceptedParity(parity), acceptedDataBits(data), acceptedStopBits(stop)};
}

std::string definitionText(const LineSettings& s)
{
    return "baud=" + std::to_string(s.baud) + " parity=" + std::string(1, s.parity) +
           " data=" + std::to_string(s.dataBits) + " stop=" + std::to_string(s.stopBits);
}

int timeoutMsForIndex(int index)
{
    static constexpr std::array<int, 9> table{500, 1000, 2000, 3000, 4000, 5000, 10000, 20000, 100};
    // Row 8 is the 100 ms scan row; 9 or -1 gives 30000.
    if (index < 0 || index >= static_cast<int>(table.size())) return 30000;
    return table[static_cast<std::size_t>(index)];
}

int bitsPerCharacter(const LineSettings& s)
{
    // For 8 data bits, odd parity and 1 stop bit: 1 + 8 + 1 + 1 = 11.
    return 1 + s.dataBits + (s.parity == 'N' ? 0 : 1) + s.stopBits;
}

} // namespace tavimo::link
