// The one line a line service keeps current for systemd (STATUS=, shown by
// `systemctl status`): the line (waiting for it, online, or lost since
// when and why), the controllers, ticks per second, the recording file and
// each output's state. Built from facts only; nothing here waits.
#pragma once

#include "live/output_kinds.h"

#include <chrono>
#include <string>
#include <vector>

namespace tavimo::service {

struct ServiceFacts {
    enum class Line { Waiting, Online, Lost } line = Line::Waiting;
    std::string port;
    std::chrono::system_clock::time_point since{}; // waiting or lost since
    std::string why;                                // why the line was lost
    std::vector<int> controllers;                   // the columns
    double ticksPerSecond = 0;
    const live::StartedOutputs* outputs = nullptr;
};

// "online on /dev/ttyUSB0: controllers 0,1,2,3; 5.0 ticks/s; recording
// /var/lib/tavimo/line1/line1-20261214-0001.csv (1200 lines); MQTT
// connected; Modbus 1 client; HTTP 2 clients"
std::string statusText(const ServiceFacts& facts);

} // namespace tavimo::service
