/*
 * Keeps at most limit_ violations; a limit of 0 keeps none in either mode.
 */
#include "spc/violation_list.h"

namespace tavimo::spc {

void ViolationList::add(const Violation& v)
{
    if (kept_.size() >= limit_) {
        if (keep_ == Keep::First || limit_ == 0) return;
        kept_.pop_front();
    }
    kept_.push_back(v);
}

} // namespace tavimo::spc
