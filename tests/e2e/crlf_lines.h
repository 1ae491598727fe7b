// The lines of a recording, each ended by CR LF.
#pragma once

#include <string>
#include <vector>

namespace tavimo::testkit {

// The lines without their CR LF; `torn` gets whatever follows the last one.
inline std::vector<std::string> crlfLines(const std::string& text, std::string* torn = nullptr)
{
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2)
        out.push_back(text.substr(from, end - from));
    if (torn) *torn = text.substr(from);
    return out;
}

} // namespace tavimo::testkit
