// The live page served at "/": HTML, CSS and JavaScript in one document,
// with no fetch from anywhere but this server. It reads /api/v1/values
// first, then every tick from the WebSocket /api/v1/stream, and shows per
// controller the value, unit, HI / GO / LO lamps (the window's colours) and a
// trend of the last five minutes, and the line's state; in Japanese when the
// browser's language is Japanese, else in English.
#pragma once

#include <string>

namespace tavimo::plant {

const std::string& webPage();

} // namespace tavimo::plant
