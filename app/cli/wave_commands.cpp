// capture, wave convert: a waveform capture through the polling worker,
// archived by the same acquisition object as the waveform screen, saved as a
// measurement-data file and optionally as CSV; and a measurement-data file
// turned into CSV.
#include "cli/cli_context.h"
#include "cli/command_output.h"
#include "cli/command_records.h"
#include "cli/csv_options.h"
#include "cli/online_session.h"
#include "cli/stop_signals.h"
#include "cli/subcommands.h"
#include "cli/terminal_operator.h"

#include "files/app_config.h"
#include "waveform/tmd_file.h"
#include "waveform/wave_acquisition.h"
#include "waveform/wave_csv.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <thread>

namespace tavimo::cli {

namespace {

// Used by both capture and convert: the CSV path, plus the language and format options for it.
struct CsvArgs {
    std::string csv; // output CSV; empty: none
    CsvOptions options;
};

struct CaptureArgs {
    double seconds = 10;
    std::string out;
    // setInterval is called only when this is non-zero; the option itself allows 100 to 500 ms.
    int interval = 0; // 0: the screen's configured display interval
    CsvArgs csv;
};

struct ConvertArgs {
    std::string tmd;
    CsvArgs csv;
};

// Language and CSV settings from the options, else from the configuration.
CsvChoice csvChoice(const CsvArgs& a)
{
    return configuredCsvChoice(a.options);
}

bool reportFile(waveform::WaveFileError e, const std::string& path, const std::string& detail)
{
    // Otherwise prints "path: error text (detail)" on stderr, leaving out the parentheses when
    // detail is empty, and returns false.
    if (e == waveform::WaveFileError::None) return true;
    std::cerr << "tavimo-cli: " << path << ": " << waveform::waveFileErrorText(e);
    if (!detail.empty()) std::cerr << " (" << detail << ")";
    std::cerr << "\n";
    return false;
}

bool writeCsv(const waveform::WaveArchive& archive, const CsvArgs& a)
{
    // Without --csv there is nothing to write, which counts as success.
    if (a.csv.empty()) return true;
    const CsvChoice c = csvChoice(a);
    std::string detail;
    return reportFile(waveform::saveWaveCsv(a.csv, archive, c.language, c.format, &detail), a.csv, detail);
}

std::size_t recordCount(const waveform::WaveArchive& archive)
{
    std::size_t n = 0;
    // Adds up the count of each archive entry. For example, entries with 30 and 12 give 42.
    for (const auto& b : archive) n += static_cast<std::size_t>(b.count);
    return n;
}

// Stops the capture the way the screen's button does (the lock may be busy
// for one wait).
void stopCapture(waveform::WaveAcquisition& acq)
{
    // Tries at most 100 times and stops as soon as the state leaves Collecting. If the capture is
    // already idle, toggleCollect is not called at all.
    for (int i = 0; i < 100 && acq.state() == waveform::AcquisitionState::Collecting; ++i) acq.toggleCollect();
}

// A capture is not worth starting when its file cannot be written.
bool folderExists(const std::string& file)
{
    if (file.empty()) return true;
    // A bare file name has an empty parent, meaning the current folder, and passes. An error from
    // is_directory goes into ec and counts as no folder.
    const auto folder = std::filesystem::path(file).parent_path();
    std::error_code ec;
    if (folder.empty() || std::filesystem::is_directory(folder, ec)) return true;
    std::cerr << "tavimo-cli: " << file << ": " << waveform::waveFileErrorText(waveform::WaveFileError::CannotCreate)
              << " (no such folder)\n";
    return false;
}

int runCapture(CliContext& ctx, const CaptureArgs& a)
{
    useCliLanguage();
    // Both paths are checked before going online, so a missing folder fails without opening the
    // line.
    if (!folderExists(a.out) || !folderExists(a.csv.csv)) return kExitFailed;
    waveform::WaveScreenConfig fields = waveform::loadWaveConfig(files::appConfigPath());
    TerminalOperator op;
    OnlineSession session(ctx, op);
    if (!session.goOnline()) return kExitFailed;
    auto& shared = session.shared();
    // Waveform mode is set before the acquisition starts, so the worker polls waveform samples. It
    // is set back to 0 before going offline.
    shared.screenMode = static_cast<int>(measure::ScreenMode::Waveform);
    waveform::WaveAcquisition acq(shared, session.active(), fields);
    if (a.interval != 0) acq.setInterval(a.interval);
    // Starting counts only if the toggle succeeds and the state then reads Collecting.
    if (!acq.toggleCollect() || acq.state() != waveform::AcquisitionState::Collecting) {
        std::cerr << "tavimo-cli: the capture could not be started\n";
        return kExitFailed;
    }
    session.wakeWorker();

    // GracefulStop sits in an optional so that its scope ends at the reset after the loop, before
    // the capture is stopped and the files are written.
    std::optional<GracefulStop> stopScope(std::in_place);
    const auto start = std::chrono::steady_clock::now();
    // The seconds become a steady_clock duration; for example, 0.1 becomes 100 ms.
    const auto end = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(a.seconds));
    auto next = start;
    while (!stopRequested() && !op.terminated() && acq.state() == waveform::AcquisitionState::Collecting) {
        // The interval is read again on every pass. With 200 ms and 10 s, ticks fall at 200, 400,
        // ... 10000 ms, which is 50 ticks. The next one, at 10200 ms, is past the end and ends the
        // loop.
        next += std::chrono::milliseconds(acq.timerIntervalMs());
        if (next > end) break;
        std::this_thread::sleep_until(next);
        acq.tick();
    }
    stopScope.reset();
    // Idle here means the acquisition stopped by itself before the loop ended. stopCapture then
    // does nothing.
    const bool autoStopped = acq.state() == waveform::AcquisitionState::Idle;
    stopCapture(acq);
    shared.screenMode = 0;
    // A termination request also makes this false. The files are still written, but the exit
    // status is a failure.
    const bool offline = session.goOffline() == 0 && !op.terminated();

    const auto& archive = acq.archive();
    // An empty archive fails even after a clean stop, and no file is written.
    if (archive.empty()) {
        std::cerr << "tavimo-cli: no waveform samples were captured\n";
        return kExitFailed;
    }
    std::string detail;
    // The measurement-data file is written first, and a failure there skips the CSV.
    if (!reportFile(waveform::saveTmdFile(a.out, archive, &detail), a.out, detail)) return kExitFailed;
    if (!writeCsv(archive, a.csv)) return kExitFailed;
    ctx.output().record(captureRecord(
        {archive.size(), recordCount(archive), waveform::lastElapsed(archive.back()), autoStopped, a.out, a.csv.csv}));
    return offline ? kExitOk : kExitFailed;
}

int runConvert(CliContext& ctx, const ConvertArgs& a)
{
    useCliLanguage();
    waveform::WaveArchive archive;
    std::string detail;
    // The file is loaded into the archive, then written through the same writeCsv as capture.
    // Since --csv is required, a CSV is always written.
    if (!reportFile(waveform::loadTmdFile(a.tmd, archive, &detail), a.tmd, detail)) return kExitFailed;
    if (!writeCsv(archive, a.csv)) return kExitFailed;
    ctx.output().record(convertRecord(archive.size(), recordCount(archive)));
    return kExitOk;
}

} // namespace

void addWaveCommands(CLI::App& app, CliContext& ctx)
{
    auto c = std::make_shared<CaptureArgs>();
    auto* capture = app.add_subcommand("capture", "Go online and capture waveforms of all connected controllers");
    // The option accepts 0.1 to 3600 s.
    capture->add_option("--seconds", c->seconds, "How long to capture (a capture stops by itself at 5 minutes)")
        ->check(CLI::Range(0.1, 3600.0));
    capture->add_option("--out", c->out, "Measurement-data file to write (.TMD)")->required();
    capture->add_option("--csv", c->csv.csv, "Also write the capture as CSV");
    capture->add_option("--interval", c->interval, "Display interval in ms, 100 to 500 (default: the configuration's)")
        ->check(CLI::Range(100, 500));
    addCsvOptions(*capture, c->csv.options);
    addJsonFlag(*capture, ctx);
    // The callback only stores the action, which runs once parsing is done. Capturing the
    // shared_ptr keeps the arguments alive after addWaveCommands returns.
    capture->callback([&ctx, c] { ctx.action = [&ctx, c] { return runCapture(ctx, *c); }; });

    auto* wave = app.add_subcommand("wave", "Measurement-data files");
    // Exactly one subcommand is required, so "wave" on its own is a usage error.
    wave->require_subcommand(1);
    auto v = std::make_shared<ConvertArgs>();
    auto* convert = wave->add_subcommand("convert", "Write a measurement-data file (.TMD) as CSV");
    convert->add_option("file", v->tmd, "Measurement-data file")->required();
    convert->add_option("--csv", v->csv.csv, "CSV file to write")->required();
    addCsvOptions(*convert, v->csv.options);
    addJsonFlag(*convert, ctx);
    convert->callback([&ctx, v] { ctx.action = [&ctx, v] { return runConvert(ctx, *v); }; });
}

} // namespace tavimo::cli
