/*
 * Builds the status-bar text and reports line changes for the main window. A LineKeeper reads the
 * session's active controllers and runtime, and keeps a watch on that runtime. tick turns each
 * look of the watch into a single Change. statusText joins the port description with the meter's
 * line status.
 */
#include "window/line_keeper.h"

#include "link/port.h"
#include "link/port_kind.h"
#include "catalog/catalog.h"
#include "catalog/fill_in.h"
#include "window/session.h"

namespace tavimo::window {

std::string portText(const std::string& port, const std::string& speed, const std::string& parity,
                     const std::string& stop, shell::Language language)
{
    const auto& catalog = shell::Catalog::instance();
    // An empty port gives the "none" text. Ports whose kind takes no line settings show only their
    // name; serial ports also show speed, parity and stop bits.
    if (port.empty()) return catalog.text(shell::Msg::PortNone, language);
    if (!link::takesLineSettings(link::portKindOf(port)))
        return shell::fillIn(catalog.text(shell::Msg::PortNetwork, language), {port});
    return shell::fillIn(catalog.text(shell::Msg::PortSerial, language), {port, speed, parity, stop});
}

// A loss counts only while the controllers are online.
bool LineKeeper::lost() const { return session_.active.online() && session_.runtime().lost(); }

link::LineState LineKeeper::state() const
{
    if (lost()) return link::LineState::Lost;
    return session_.active.online() ? link::LineState::Online : link::LineState::Offline;
}

LineKeeper::LineKeeper(Session& session) : session_(session), watch_(session.runtime()) {}

void LineKeeper::reset(Clock::time_point /*now*/) { watch_.reset(); }

LineKeeper::Change LineKeeper::tick()
{
    // While offline the watch is reset each tick, so a later connection does not report a loss
    // from before it.
    if (!session_.active.online()) {
        watch_.reset();
        return Change::None;
    }
    const live::LineChange c = watch_.look();
    // Lost and back between two looks: the return is what the window acts on.
    if (c.returned) return Change::Returned;
    return c.lost ? Change::Lost : Change::None;
}

std::string LineKeeper::statusText(Clock::time_point now)
{
    const link::OnlineLine line = session_.onlineLine();
    // The status bar speaks the window's language.
    const shell::Language language = shell::Catalog::instance().language();
    // The port text and the line status are joined with " | ", both in the catalog's current
    // language.
    return portText(line.port, line.speed, line.parity, line.stop, language) + " | " +
           link::lineStatusText(meter_.read(session_.link, state(), now), language);
}

} // namespace tavimo::window
