#include "live/line_watch.h"

namespace tavimo::live {

void LineWatch::reset()
{
    lost_ = runtime_.lost();
    returns_ = runtime_.returns();
}

LineChange LineWatch::look()
{
    LineChange c;
    const std::uint64_t returns = runtime_.returns();
    if (returns != returns_) {
        returns_ = returns;
        // Lost and back between two looks: the loss is said too.
        c.lost = !lost_;
        c.returned = true;
        lost_ = false;
    }
    if (runtime_.lost() && !lost_) {
        lost_ = true;
        c.lost = true;
    }
    return c;
}

} // namespace tavimo::live
