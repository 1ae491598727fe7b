/*
 * Runs capture and replay for the waveform screen and holds the chart state that goes with them:
 * the archive of blocks, the axes, the plot and the track bar. shared_.waveLock guards the collect
 * and replay flags and the live block in shared_, which another party fills. Every *Locked helper
 * expects the caller to hold that lock already. toggleCollect and toggleReplay each stop whichever
 * mode is running and then start the one asked for. tick, which runs while timerActive_ is set,
 * moves at most one block per call into the archive and onto the chart.
 */
#include "waveform/wave_acquisition.h"

#include "waveform/tmd_file.h"

#include <algorithm>
#include <mutex>

namespace tavimo::waveform {

WaveAcquisition::WaveAcquisition(measure::SharedData& shared, const link::ActiveControllers& active,
                                 const WaveScreenConfig& fields)
    : shared_(shared), active_(active), fields_(fields)
{
    // options_ stores pointers to these members, so plotting always reads the current fields and
    // controllers.
    options_.config = &fields_;
    options_.active = &active_;
    resetAxes(axes_, fields_);
    // The timer interval starts at the fields' INTERVAL; a replay later replaces it with the
    // interval stored in the archive.
    timerIntervalMs_ = fields_.INTERVAL;
}

WaveAcquisition::~WaveAcquisition()
{
    // Destruction runs the full shutdown: both flags are cleared under the lock, and the chart and
    // archive are emptied.
    shutdown();
}

void WaveAcquisition::clearLiveLocked()
{
    // The caller holds waveLock; the block and its count are reset together, so the other side
    // never sees a count without its block.
    shared_.liveBlock = WaveBlock{};
    shared_.liveCount = 0;
}

void WaveAcquisition::emptyChart()
{
    plot_.clear();
}

void WaveAcquisition::startCollectLocked()
{
    archive_.clear();
    archive_.header() = WaveFileHeader{};
    // The capture interval is written into the new header, and startReplayLocked later uses it to
    // replay at the captured pace.
    archive_.header().captureInterval = fields_.INTERVAL;
    clearLiveLocked();
    emptyChart();
    resetForRun(axes_, fields_);
    trackBar_ = {};
    // The flag is set while the lock is held, so the live block was already cleared before
    // collection starts.
    shared_.collect = true;
    state_ = AcquisitionState::Collecting;
    timerIntervalMs_ = fields_.INTERVAL;
    timerActive_ = true;
}

void WaveAcquisition::stopCollectLocked()
{
    timerActive_ = false;
    shared_.collect = false;
    state_ = AcquisitionState::Idle;
}

void WaveAcquisition::startReplayLocked()
{
    clearLiveLocked();
    replayIndex_ = 0;
    emptyChart();
    resetForRun(axes_, fields_);
    trackBar_.position = 0;
    shared_.replay = true;
    state_ = AcquisitionState::Replaying;
    // The pace comes from the archive, not from the fields, and is clamped to the allowed interval
    // range; an archive whose interval is 0 replays at kIntervalMin.
    timerIntervalMs_ = std::clamp(archive_.header().captureInterval, kIntervalMin, kIntervalMax);
    timerActive_ = true;
}

void WaveAcquisition::stopReplayLocked()
{
    timerActive_ = false;
    // After a replay the interval returns to the fields' value, because the archive's interval may
    // have differed.
    timerIntervalMs_ = fields_.INTERVAL;
    shared_.replay = false;
    state_ = AcquisitionState::Idle;
}

bool WaveAcquisition::toggleCollect()
{
    std::unique_lock lk(shared_.waveLock, std::defer_lock);
    // If the lock cannot be taken within kDataLockWait, nothing changes and the call returns
    // false; the caller can try again.
    if (!lk.try_lock_for(measure::kDataLockWait)) return false;
    // Starting a capture during a replay first stops the replay, then starts collection.
    // Collection starts only when the controllers are online; otherwise the call returns true and
    // the state stays Idle.
    if (shared_.replay) stopReplayLocked();
    if (shared_.collect) stopCollectLocked();
    else if (active_.online()) startCollectLocked();
    return true;
}

bool WaveAcquisition::toggleReplay()
{
    std::unique_lock lk(shared_.waveLock, std::defer_lock);
    if (!lk.try_lock_for(measure::kDataLockWait)) return false;
    // The reverse case: a running capture is stopped first, and a replay starts only when the
    // archive holds at least one block.
    if (shared_.collect) stopCollectLocked();
    if (shared_.replay) stopReplayLocked();
    else if (!archive_.empty()) startReplayLocked();
    return true;
}

TickResult WaveAcquisition::tick()
{
    TickResult result;
    const WaveBlock* toPlot = nullptr;
    int count = 0;
    {
        std::unique_lock lk(shared_.waveLock, std::defer_lock);
        // When the lock is busy the tick does nothing and lockObtained stays false; any live
        // samples stay in the block until a later tick.
        if (!lk.try_lock_for(measure::kDataLockWait)) return result;
        result.lockObtained = true;
        if (shared_.replay) {
            // One archived block is plotted per tick. replayIndex_ then points at the next block.
            if (replayIndex_ < archive_.size()) {
                toPlot = &archive_.block(replayIndex_);
                count = toPlot->count;
                ++replayIndex_;
            }
            // With 3 blocks, the ticks plot blocks 0, 1 and 2. After the third, replayIndex_ is 3,
            // which is not less than size, so the replay stops in the same tick that plots the
            // last block.
            if (archive_.size() > replayIndex_) {
                trackBar_.position = static_cast<int>(replayIndex_);
            } else {
                stopReplayLocked();
                result.stopped = true;
            }
        } else if (shared_.collect && shared_.liveCount > 0) {
            // Take the samples out and give the worker an empty block at once.
            count = std::clamp(shared_.liveCount, 0, measure::kWaveRecordsPerBlock);
            // The block is copied so that archiving and plotting below run after the lock is
            // released, and the other side gets the cleared live block back at once.
            taken_ = shared_.liveBlock;
            clearLiveLocked();
            result.archived = true;
            // The capture ends once the time axis has reached 5 minutes; the
            // block of this tick is still archived and plotted.
            if (axes_.time.max >= kAutoStopMs) {
                stopCollectLocked();
                result.stopped = true;
            }
        }
    }
    if (result.archived) {
        archive_.archive(taken_, count);
        // The track bar's selection covers every block archived so far.
        trackBar_.selectionEnd = static_cast<int>(archive_.size());
        toPlot = &taken_;
    }
    // During a replay toPlot points into archive_. A block whose count is 0 is skipped.
    if (toPlot && count > 0) {
        plotBlock(plot_, axes_, *toPlot, count, options_);
        result.plottedRecords = count;
    }
    return result;
}

void WaveAcquisition::shutdown()
{
    timerActive_ = false;
    {
        // Unlike the toggles, shutdown waits for the lock without a time limit.
        std::lock_guard lk(shared_.waveLock);
        shared_.collect = false;
        shared_.replay = false;
    }
    state_ = AcquisitionState::Idle;
    // Only the time axis is reset; the value axis keeps any zoom.
    resetTimeAxis(axes_, fields_);
    emptyChart();
    archive_.clear();
    trackBar_ = {};
}

WaveFileError WaveAcquisition::loadFile(const std::filesystem::path& path, std::string* detail)
{
    // A file is never loaded over a running capture or replay; the refusal is reported as
    // CannotOpen, with the reason in detail.
    if (!idle()) {
        if (detail) *detail = "a capture or replay is running";
        return WaveFileError::CannotOpen;
    }
    // The chart and axes are touched only when the load succeeds.
    const WaveFileError e = loadTmdFile(path, archive_, detail);
    if (e != WaveFileError::None) return e;
    // A successful load resets the time axis, empties the chart and points the track bar at block
    // 0, with the selection covering every loaded block.
    resetTimeAxis(axes_, fields_);
    emptyChart();
    trackBar_.position = 0;
    trackBar_.selectionEnd = static_cast<int>(archive_.size());
    return e;
}

WaveControls WaveAcquisition::controls() const
{
    return computeControls(state_, active_.online(), archive_.empty(), fields_);
}

} // namespace tavimo::waveform
