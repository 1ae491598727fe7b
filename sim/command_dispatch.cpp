/*
 * Routes one simulated request to its handler. The alarm state is settled first; then the mnemonic
 * is looked up in five command groups in a fixed order, and the first matching entry answers.
 */
#include "sim/command_dispatch.h"

#include <array>

namespace tavimo::sim {

namespace {

Handler findHandler(std::string_view mnemonic)
{
    using Group = std::span<const CommandEntry> (*)();
    static constexpr std::array<Group, 5> groups{settingCommands, scalingCommands, measureCommands,
                                                 bufferingCommands, controllerCommands};
    for (Group g : groups)
        for (const CommandEntry& e : g())
            if (e.mnemonic == mnemonic) return e.handler;
    return nullptr;
}

} // namespace

Reply handleRequest(ControllerState& c, const Request& r, Clock::time_point now)
{
    if (c.alarm && r.mnemonic != "INT") {
        // A stuck alarm refuses CA as well, so only INT gets past it.
        if (r.mnemonic != "CA" || c.alarmStuck) return refuse();
        c.alarm = false;
        return done();
    }
    Handler h = findHandler(r.mnemonic);
    // An unknown mnemonic gets the refusal reply.
    if (!h) return refuse();
    return h(c, r, now);
}

} // namespace tavimo::sim
