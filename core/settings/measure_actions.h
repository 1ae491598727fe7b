// The six actions of the measured-value screen on the checked controllers:
// the display unit (distance or voltage), upper and lower teaching, zero
// set and its cancelling.
#pragma once

#include "settings/operation_context.h"

namespace tavimo::settings {

enum class MeasureAction { Distance, Voltage, HiTeach, LoTeach, ZeroSet, ZeroCancel };

// Runs one action on every checked connected controller: the voltage display
// is confirmed first (No sends nothing); the worker paused, the progress
// shown, each failing controller reported and skipped, SEND_INTERVAL after
// each checked controller. Returns 0 or the failure code it reported (500,
// 501, 300). Offline it sends nothing.
int runMeasureAction(OperationContext& ctx, MeasureAction action);

} // namespace tavimo::settings
