/*
 * Edits the buffering settings on a copy of the record: three slider and field pairs for points,
 * rate and trigger point, clamped on every change. The trigger point's upper bound follows the
 * points field. set writes the slider values back under the record lock, leaving the record's
 * other fields as they are. openBufferingSettings runs the dialog only online, with the worker
 * paused around it.
 */
#include "buffering/settings_form.h"

#include "buffering/buffering_failures.h"
#include "buffering/buffering_rules.h"
#include "link/worker_control.h"
#include "catalog/catalog.h"

#include <algorithm>
#include <cmath>

namespace tavimo::buffering {

namespace {

// When the record holds this application mode, the form always offers trigger type 1, whatever
// trigger type the record holds.
constexpr int kRotationMode = 2; // "Detect the rotation/eccentricity."

SliderField makeField(int min, int max, int value)
{
    // An inverted range collapses onto min, e.g. min 1 and max 0 give 1..1, so std::clamp below
    // never gets hi below lo.
    max = std::max(min, max);
    value = std::clamp(value, min, max);
    return {min, max, value, value};
}

// The slider position is clamped into range, and the field shows the clamped value.
void moveSlider(SliderField& f, int position)
{
    f.slider = std::clamp(position, f.min, f.max);
    f.field = f.slider;
}

// The field's notification: the integer part, and the slider follows when
// the value lies in its range.
bool changeField(SliderField& f, double value)
{
    // Non-finite or out-of-range input is refused and changes neither value, e.g. with range
    // 1..100, 100.7 is refused while 99.9 is accepted and stored as 99.
    if (!std::isfinite(value) || value < f.min || value > f.max) return false;
    f.field = static_cast<int>(std::trunc(value));
    if (f.field >= f.min && f.field <= f.max) f.slider = f.field;
    return true;
}

} // namespace

// The capacity is clamped into 1..kMaxBufferPoints first, e.g. maxPoints 0 gives 1. trigger_ reads
// points_.slider, so points_ must be initialised before it, which member declaration order
// decides.
BufferingSettingsForm::BufferingSettingsForm(const BufferingState& s)
    : triggerType_(s.applicationMode == kRotationMode ? 1 : (s.triggerType == 0 ? 0 : 1)),
      points_(makeField(1, std::clamp(s.maxPoints, 1, kMaxBufferPoints), s.bufferPoints)),
      rate_(makeField(kMinRate, kMaxRate, s.bufferRate)),
      trigger_(makeField(1, points_.slider, s.triggerPoint))
{
}

// When no copy of the record can be taken, the shared-buffer failure is reported and no form is
// made.
std::optional<BufferingSettingsForm> BufferingSettingsForm::open(BufferingRecord& record, shell::Operator& op)
{
    const auto copy = record.copy();
    if (!copy) {
        reportBufferingFailure(op, Procedure::Settings, kCodeSharedBuffer);
        return std::nullopt;
    }
    return BufferingSettingsForm(*copy);
}

std::string BufferingSettingsForm::totalTimeText() const
{
    return predictedRunText(points_.field, rate_.field);
}

// The trigger point's bound follows the points field, and both trigger values are pulled inside
// it, e.g. points 50 with trigger 80 leaves trigger 50.
void BufferingSettingsForm::pointsChanged()
{
    trigger_.max = points_.field;
    trigger_.slider = std::clamp(trigger_.slider, trigger_.min, trigger_.max);
    trigger_.field = std::clamp(trigger_.field, trigger_.min, trigger_.max);
}

void BufferingSettingsForm::pointsSliderMoved(int position)
{
    moveSlider(points_, position);
    pointsChanged();
}

void BufferingSettingsForm::rateSliderMoved(int position)
{
    moveSlider(rate_, position);
}

void BufferingSettingsForm::triggerSliderMoved(int position)
{
    moveSlider(trigger_, position);
}

bool BufferingSettingsForm::pointsFieldChanged(double value)
{
    if (!changeField(points_, value)) return false;
    pointsChanged();
    return true;
}

bool BufferingSettingsForm::rateFieldChanged(double value)
{
    return changeField(rate_, value);
}

bool BufferingSettingsForm::triggerFieldChanged(double value)
{
    return changeField(trigger_, value);
}

// Slider values are stored, not field values. The state is re-read under the lock so fields the
// form does not edit keep their current values.
bool BufferingSettingsForm::set(BufferingRecord& record, shell::Operator& op) const
{
    RecordLock lock(record);
    if (!lock.owns()) {
        reportBufferingFailure(op, Procedure::Settings, kCodeSharedBuffer);
        return false;
    }
    BufferingState s = record.getLocked();
    s.triggerType = triggerType_;
    s.bufferPoints = points_.slider;
    s.bufferRate = rate_.slider;
    s.triggerPoint = trigger_.slider;
    record.setLocked(s);
    return true;
}

// Offline, the message is shown and kCodeRefused returned without a failure report. Online, the
// dialog (if any) runs between pause and resume, and the resulting code, 0 included, is passed to
// reportBufferingFailure.
int openBufferingSettings(const BufferingLine& line, const std::function<void()>& showDialog)
{
    if (!line.online()) {
        line.op().showMessage(shell::Catalog::instance().text(shell::Msg::DoItOnline));
        return kCodeRefused;
    }
    int code = kCodeOk;
    {
        link::WorkerPause pause(line.ctx.worker);
        if (!pause.paused()) {
            code = kCodeWorkerNotPaused;
        } else {
            if (showDialog) showDialog();
            if (!pause.resume()) code = kCodeWorkerNotResumed;
        }
    }
    reportBufferingFailure(line.op(), Procedure::Settings, code);
    return code;
}

} // namespace tavimo::buffering
