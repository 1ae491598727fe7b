/*
 * Owns the demo simulator: start builds and starts it or discards it on failure, which leaves
 * portPath empty, and the destructor stops it.
 */
#include "demo_line.h"

#include "sim/demo_options.h"

namespace tavimo::gui {

DemoLine::DemoLine() = default;

DemoLine::~DemoLine()
{
    if (sim_) sim_->stop();
}

bool DemoLine::start()
{
    sim_ = std::make_unique<sim::Simulator>(sim::demoLineOptions());
    if (sim_->start()) return true;
    sim_.reset();
    return false;
}

std::string DemoLine::portPath() const { return sim_ ? sim_->portPath() : std::string(); }

} // namespace tavimo::gui
