/*
 * Turns one ServiceFacts snapshot into the service's status text. The text starts with a phrase
 * for the line's state. Unless the line is still waiting, the controller IDs and the tick rate
 * follow. Then there is one clause for each started output that is present, read from its
 * counters.
 */
#include "service/service_status.h"

#include "publish/mqtt_publisher.h"
#include "recording/record_format.h"
#include "recording/recorder.h"
#include "servers/http_server.h"
#include "servers/modbus_server.h"

#include <cstdio>

namespace tavimo::service {

namespace {

std::string counted(std::uint64_t n, const char* one, const char* more)
{
    // For example, counted(1, "line", "lines") gives "1 line", and a count of 0 gives "0 lines".
    return std::to_string(n) + " " + (n == 1 ? one : more);
}

std::string ids(const std::vector<int>& list)
{
    std::string text;
    // IDs are joined with commas and no spaces, e.g. {0,1,3} gives "0,1,3"; an empty list reads
    // "none".
    for (int id : list) text += (text.empty() ? "" : ",") + std::to_string(id);
    return text.empty() ? "none" : text;
}

// Whole seconds are enough in a status line.
std::string secondsTime(std::chrono::system_clock::time_point t)
{
    const std::string iso = sinks::isoLocalTime(t); // 2026-12-12T08:15:30.125+09:00
    // Everything from the first dot on is cut, so the fraction and the zone offset after it are
    // both dropped; a text without a dot is kept whole.
    const auto dot = iso.find('.');
    return dot == std::string::npos ? iso : iso.substr(0, dot);
}

} // namespace

std::string statusText(const ServiceFacts& f)
{
    std::string text;
    switch (f.line) {
    case ServiceFacts::Line::Waiting: text = "waiting for the line " + f.port + " since " + secondsTime(f.since); break;
    case ServiceFacts::Line::Online: text = "online on " + f.port; break;
    case ServiceFacts::Line::Lost:
        text = "lost since " + secondsTime(f.since) + (f.why.empty() ? std::string() : " (" + f.why + ")");
        break;
    }
    // While waiting there are no controllers or rate to show, so the text ends after the
    // since-time.
    if (f.line != ServiceFacts::Line::Waiting) {
        char rate[32];
        // One decimal place, so a rate of 5 shows as "5.0".
        std::snprintf(rate, sizeof rate, "%.1f", f.ticksPerSecond);
        text += ": controllers " + ids(f.controllers) + "; " + rate + " ticks/s";
    }
    // With no started outputs the status ends after the line's part.
    if (!f.outputs) return text;
    const live::StartedOutputs& o = *f.outputs;
    if (o.recorder) {
        const auto& file = o.recorder->currentFile();
        text += "; recording " + (file.empty() ? std::string("(no file yet)") : file.string()) + " (" +
                counted(o.recorder->linesWritten(), "line", "lines");
        // The lost count appears only when it is not zero.
        if (o.recorder->linesLost()) text += ", " + std::to_string(o.recorder->linesLost()) + " lost";
        text += ")";
    }
    if (o.publisher) text += std::string("; MQTT ") + (o.publisher->counts().connected ? "connected" : "not connected");
    if (o.modbus) text += "; Modbus " + counted(static_cast<std::uint64_t>(o.modbus->clients()), "client", "clients");
    if (o.http) text += "; HTTP " + counted(o.http->clients(), "client", "clients");
    return text;
}

} // namespace tavimo::service
