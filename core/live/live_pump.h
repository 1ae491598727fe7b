// The live pump: one display tick after another from the polling worker's
// shared buffers to every output, the same for the window, watch and a
// service. It owns the reading states (fresh, held, silent, lost), the
// line's lost and back as the outputs are told them (readings started anew
// after a return), the tick numbering, the outputs themselves, the routing
// of process-control events between them and the notices they have for the
// user. A front end only calls step() on its timer and shows what it
// returns; nothing in it waits for the line, a client or a disk.
#pragma once

#include "link/active_list.h"
#include "live/line_watch.h"
#include "live/reading_states.h"
#include "measure/shared_data.h"
#include "online/online_runtime.h"
#include "tick/live_sinks.h"
#include "tick/live_tick.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace tavimo::live {

inline constexpr auto kTickPeriod = std::chrono::milliseconds(200); // the measured-value screen's timer

struct PumpOptions {
    std::chrono::milliseconds tick = kTickPeriod;
    // The waveform screen's samples instead of the measured values.
    bool waveform = false;
    // While the line is lost, ticks go on with every reading lost (the
    // recording keeps its cadence); off: no tick while lost (a front end
    // that ends when the line is lost).
    bool ticksWhileLost = true;
};

class LivePump {
public:
    LivePump(measure::SharedData& shared, const link::ActiveControllers& active, const online::OnlineRuntime& runtime,
             PumpOptions options = {});
    LivePump(const LivePump&) = delete;
    LivePump& operator=(const LivePump&) = delete;

    // The ticks begin: the columns are the controllers listed now, readings
    // count from now, the outputs are told the line is online (or lost).
    void begin();
    // The columns become the controllers listed now, the tick numbers going
    // on: a service follows the line's controllers (first online after
    // waiting for the line, or back with other controllers).
    void takeColumns();

    struct Step {
        LineChange line;       // what changed on the line since the previous step
        bool ticked = false;   // a tick was made and handed to every output
        bool otherControllers = false; // the line came back with a list other than the columns
    };
    // One display tick.
    Step step();

    // The newest tick (the columns, empty before the first).
    const sinks::LiveTick& last() const { return last_; }
    std::uint64_t ticks() const { return last_.number; }
    const std::vector<int>& columns() const { return columns_; }
    bool lost() const { return line_.lost(); }

    // The outputs: added and taken out by the front end (LiveSinks).
    sinks::LiveSinks& outputs() { return outputs_; }
    // What the outputs had to tell the user since the previous call, oldest
    // first (at most kNoticesKept; older ones are dropped).
    std::vector<sinks::LiveSinks::Notice> takeNotices();
    static constexpr std::size_t kNoticesKept = 32;

private:
    void gatherNotices();

    measure::SharedData& shared_;
    const link::ActiveControllers& active_;
    PumpOptions options_;
    LineWatch line_;
    ReadingStates states_;
    sinks::LiveSinks outputs_;
    std::vector<int> columns_;
    sinks::LiveTick last_;
    std::deque<sinks::LiveSinks::Notice> notices_;
};

// The controllers on the active list, in list order.
std::vector<int> listedIds(const link::ActiveControllers& active);

} // namespace tavimo::live
