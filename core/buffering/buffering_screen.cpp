/*
 * Holds the buffering screen's state and actions apart from any window. Each action first builds a
 * Guard, so at most one action runs at a time and none runs after close, while the timer callbacks
 * test busy_ and closed_ directly. Controller actions are refused offline. After they run, they
 * refresh lastSeen_ from the shared record, and controls() reads lastSeen_ to choose captions and
 * enabled controls. File actions run with the worker paused and report their own failures.
 * Whenever data_ is replaced, the view's axes and replay bar are reset against it.
 */
#include "buffering/buffering_screen.h"

#include "buffering/buffering_csv.h"
#include "buffering/buffering_failures.h"
#include "buffering/buffering_rules.h"
#include "buffering/buffering_run.h"
#include "buffering/closing.h"
#include "buffering/controller_selection.h"
#include "buffering/readout.h"
#include "buffering/settings_form.h"
#include "link/worker_control.h"
#include "catalog/catalog.h"
#include "catalog/message_lists.h"
#include "catalog/screen_keys.h"

namespace tavimo::buffering {

// Marks the screen busy for one action; refuses when another action runs or
// the screen has closed.
class BufferingScreen::Guard {
public:
    // Whether the screen was free is decided once, at construction. busy_ is set only when the
    // guard took it, so the destructor clears only what it set itself.
    explicit Guard(BufferingScreen& s) : s_(s), ok_(!s.busy_ && !s.closed_)
    {
        if (ok_) s_.busy_ = true;
    }
    ~Guard()
    {
        if (ok_) s_.busy_ = false;
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    explicit operator bool() const { return ok_; }

private:
    BufferingScreen& s_;
    bool ok_;
};

namespace {

// A control missing from the catalog gives an empty caption.
std::string caption(const char* control)
{
    const std::string* t =
        shell::Catalog::instance().screenText(shell::form::kDataBuffering, control, shell::property::kCaption);
    return t ? *t : std::string();
}

std::string executeCaption() { return caption("Button1"); }

} // namespace

BufferingScreen::BufferingScreen(BufferingLine line, const BufferScreenConfig& config)
    : line_(line), config_(config), view_(config)
{
    // Until the first status tick, the status labels show their catalog captions.
    status_.run = caption("Label20");
    status_.trigger = caption("Label21");
}

void BufferingScreen::open(int position)
{
    // The record is reset with the configured run settings before anything reads it.
    line_.record.resetForScreen(config_.runSettings());
    online_ = line_.online();
    ids_.clear();
    // The controllers are taken once, at opening; later connection changes are not seen by this
    // screen.
    for (int i = 0; i < line_.ctx.active.activeCount(); ++i) ids_.push_back(line_.ctx.active.activeId(i));
    clearDisplay();
    lastSeen_ = line_.record.copy();
    // A position outside the list falls back to the first controller, and nothing is selected when
    // there are none.
    if (!ids_.empty()) selectController(position >= 0 && position < static_cast<int>(ids_.size()) ? position : 0);
}

std::vector<std::string> BufferingScreen::idLabels() const
{
    std::vector<std::string> out;
    for (int id : ids_) {
        const auto label = shell::idLabel(id);
        out.push_back(label ? shell::Catalog::instance().text(*label) : std::string());
    }
    return out;
}

void BufferingScreen::clearDisplay()
{
    data_.clear();
    unsaved_ = false;
    view_.clear();
    view_.dataChanged(data_);
}

void BufferingScreen::selectController(int position)
{
    Guard guard(*this);
    if (!guard) return;
    const SelectionResult r = selectBufferingController(line_, position, monitor_);
    // A failed selection leaves selected_, the unit and the data as they were.
    if (!r.selected) return;
    selected_ = position;
    // A nonzero hold mode puts the horizontal axis on points; zero puts it on time.
    view_.setUnit(r.holdMode != 0 ? HorizontalUnit::Points : HorizontalUnit::Time);
    // Offline, a selection keeps the data shown, such as a loaded file.
    if (online_) clearDisplay();
    // When the record copy fails, the previous lastSeen_ is kept.
    if (auto s = line_.record.copy()) lastSeen_ = s;
}

int BufferingScreen::toggle()
{
    Guard guard(*this);
    if (!guard || !online_) return kCodeRefused;
    const int code = toggleBuffering(line_, monitor_);
    if (auto s = line_.record.copy()) lastSeen_ = s;
    return code;
}

void BufferingScreen::showStatus(const BufferingState& s)
{
    using shell::Msg;
    const auto& c = shell::Catalog::instance();
    status_.run = c.text(s.runState == 1 ? Msg::Executing : Msg::Stopping);
    status_.trigger = c.text(s.triggerState == 1 ? Msg::TriggerDetect : Msg::TriggerWait);
    status_.count = std::to_string(s.storedCount);
    statusShown_ = true;
}

void BufferingScreen::statusTick(MonitorClock::time_point now)
{
    // While another action holds the screen the tick does nothing, so a completion timer that came
    // due waits for a later tick.
    if (!online_ || closed_ || busy_) return;
    const auto s = line_.record.copy();
    if (!s) return; // a tick without the lock is skipped silently
    lastSeen_ = s;
    showStatus(*s);
    // The tick holds no Guard itself, so stop can take one here.
    if (monitor_.statusSeen(*s, now) || monitor_.timerFired(now)) stop();
}

void BufferingScreen::completionTimerFired(MonitorClock::time_point now)
{
    // While another action runs the timer stays due; the next status tick
    // after it fires it.
    if (closed_ || busy_) return;
    if (monitor_.timerFired(now)) stop();
}

int BufferingScreen::stop()
{
    Guard guard(*this);
    if (!guard || !online_) return kCodeRefused;
    const int code = endRunAutomatically(line_, monitor_);
    if (auto s = line_.record.copy()) lastSeen_ = s;
    return code;
}

int BufferingScreen::read()
{
    Guard guard(*this);
    if (!guard || !online_) return kCodeRefused;
    // The readout writes into data_ directly; dataReplaced tells whether the view must follow.
    const ReadoutResult r = readBufferedData(line_, data_);
    if (r.dataReplaced) {
        // Read data lies on points with a hold mode, on ms without.
        if (const auto s = line_.record.copy())
            view_.setUnit(s->holdMode != 0 ? HorizontalUnit::Points : HorizontalUnit::Time);
        // Only non-empty read data counts as unsaved.
        unsaved_ = !data_.empty();
        view_.clear();
        view_.dataChanged(data_);
    }
    return r.code;
}

int BufferingScreen::openSettings(const std::function<void()>& showDialog)
{
    Guard guard(*this);
    // Unlike toggle, stop and read, settings may be opened offline.
    if (!guard) return kCodeRefused;
    const int code = openBufferingSettings(line_, showDialog);
    if (auto s = line_.record.copy()) lastSeen_ = s;
    return code;
}

int BufferingScreen::withWorkerPaused(const std::function<int()>& work)
{
    // When the pause fails the work is never run and 500 is returned.
    link::WorkerPause pause(line_.ctx.worker);
    if (!pause.paused()) return kCodeWorkerNotPaused;
    int code = work();
    // A failed resume overrides the work's code, a success included, so a save that wrote its file
    // still returns 501.
    if (!pause.resume()) code = kCodeWorkerNotResumed;
    return code;
}

int BufferingScreen::save(const std::filesystem::path& path, shell::Language language,
                          const waveform::CsvFormat& format)
{
    Guard guard(*this);
    if (!guard) return kCodeRefused;
    // The folder is remembered before the save, even if the save fails.
    config_.DATABUFF_SAVEFOLDER = path.parent_path().string();
    const int code = withWorkerPaused([&] {
        shell::BusyScope busy(line_.op());
        return saveBufferingCsv(path, data_, language, format);
    });
    // Only a full success, with the worker resumed, marks the data as saved.
    if (code == kCodeOk) unsaved_ = false;
    reportBufferingFailure(line_.op(), Procedure::File, code);
    return code;
}

bool BufferingScreen::pickController(int position)
{
    // Only online must the user be asked, because offline a selection does not clear the data.
    if (online_ && !mayDiscardData()) return false;
    selectController(position);
    return true;
}

bool BufferingScreen::mayDiscardData()
{
    if (!unsaved_) return true;
    if (!line_.op().askYesNoDefaultNo(shell::Catalog::instance().text(shell::Msg::BufferingDataUnsaved))) return false;
    unsaved_ = false; // let go: later steps of the same close do not ask again
    return true;
}

int BufferingScreen::load(const std::filesystem::path& path, const waveform::CsvFormat& format)
{
    Guard guard(*this);
    if (!guard) return kCodeRefused;
    config_.DATABUFF_OPENFOLDER = path.parent_path().string();
    const int code = withWorkerPaused([&] {
        shell::BusyScope busy(line_.op());
        BufferedData loaded;
        const int c = loadBufferingCsv(path, format, loaded);
        if (c != kCodeOk) return c; // the data shown stays
        data_ = std::move(loaded);
        view_.setUnit(HorizontalUnit::Time); // loaded data is always on ms
        unsaved_ = false;
        view_.clear();
        view_.dataChanged(data_);
        // The loaded data is already shown at this point. If the record cannot be locked, 201 is
        // reported while the data stays with its own rate.
        RecordLock lock(line_.record);
        if (!lock.owns()) return kCodeSharedBuffer; // the data stays, with its own rate
        // A read-modify-write under the lock changes dataRate only and keeps the record's other
        // fields.
        BufferingState s = line_.record.getLocked();
        s.dataRate = data_.rate();
        line_.record.setLocked(s);
        return kCodeOk;
    });
    reportBufferingFailure(line_.op(), Procedure::File, code);
    return code;
}

int BufferingScreen::close()
{
    // A second close returns success without releasing the controllers again.
    if (closed_) return kCodeOk;
    Guard guard(*this);
    if (!guard) return kCodeRefused;
    // The monitor is closed before the controllers are released, so no completion can fire during
    // the release.
    monitor_.close();
    const int code = endBufferingOnClose(line_, online_, ids_);
    // closed_ is set whatever the code, so every later Guard and timer callback refuses.
    closed_ = true;
    return code;
}

BufferingControls BufferingScreen::controls() const
{
    BufferingControls c;
    c.gridVisible = !view_.wide();
    c.startStopCaption = executeCaption();
    // The caption is settled before the early return, so it stays correct while an action runs.
    if (lastSeen_ && statusShown_)
        c.startStopCaption =
            shell::Catalog::instance().text(lastSeen_->runState == 1 ? shell::Msg::Stop : shell::Msg::Start);
    if (busy_ || closed_) return c; // every control disabled during an action
    c.view = true;
    c.load = true;
    c.save = !data_.empty();
    c.valueCursorBars = view_.fields().MEASURE_CURSOR;
    c.timeCursorBars = view_.fields().TIME_CURSOR;
    if (online_) {
        c.startStop = true;
        // The ID list stays disabled while the monitor has a completion pending.
        c.idList = !monitor_.pending();
        if (lastSeen_) {
            // Settings are offered only while the run is stopped.
            c.settings = lastSeen_->runState == 0;
            c.read = readoutPossible(*lastSeen_);
        }
    }
    return c;
}

BufferScreenConfig BufferingScreen::configToSave()
{
    BufferScreenConfig c = config_;
    const BufferScreenConfig& v = view_.fields();
    c.VERTICAL_MAX = v.VERTICAL_MAX;
    c.VERTICAL_MIN = v.VERTICAL_MIN;
    c.HORIZONTAL = v.HORIZONTAL;
    c.MEASURE_CURSOR = v.MEASURE_CURSOR;
    c.TIME_CURSOR = v.TIME_CURSOR;
    c.CHART_DISP_WIDTH = v.CHART_DISP_WIDTH;
    // The view's fields overlay config_. The run settings come from the record when it can be
    // copied; otherwise those of config_ stay.
    if (const auto s = line_.record.copy()) c.setRunSettings(runSettingsOf(*s));
    return c;
}

} // namespace tavimo::buffering
