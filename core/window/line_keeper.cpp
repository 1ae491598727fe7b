#include "window/line_keeper.h"

#include "link/port.h"
#include "window/session.h"

namespace tavimo::window {

std::string portText(const std::string& port, const std::string& speed, const std::string& parity,
                     const std::string& stop)
{
    if (port.empty()) return "Port: none";
    if (link::isTcpPortName(port)) return "Port: " + port + " (line settings held by the device server)";
    return "Port: " + port + " " + speed + " " + parity + " 8 " + stop;
}

bool LineKeeper::lost() const { return session_.active.online() && session_.runtime().lost(); }

link::LineState LineKeeper::state() const
{
    if (lost()) return link::LineState::Lost;
    return session_.active.online() ? link::LineState::Online : link::LineState::Offline;
}

void LineKeeper::reset(Clock::time_point /*now*/)
{
    lostSeen_ = false;
    returns_ = session_.runtime().returns();
}

LineKeeper::Change LineKeeper::tick()
{
    const auto& runtime = session_.runtime();
    if (!session_.active.online()) {
        reset(Clock::now());
        return Change::None;
    }
    const std::uint64_t returns = runtime.returns();
    if (returns != returns_) {
        returns_ = returns;
        lostSeen_ = false;
        return Change::Returned;
    }
    if (runtime.lost() && !lostSeen_) {
        lostSeen_ = true;
        return Change::Lost;
    }
    return Change::None;
}

std::string LineKeeper::statusText(Clock::time_point now)
{
    const link::OnlineLine line = session_.onlineLine();
    return portText(line.port, line.speed, line.parity, line.stop) + " | " +
           link::lineStatusText(meter_.read(session_.link, state(), now));
}

} // namespace tavimo::window
