// The live-data row under the measured-value screen's buttons: the Record
// button (the file chosen once and remembered in the configuration; "..."
// chooses another), the file and the lines written, and the statistics of
// each connected controller with a reset button. It also publishes to the
// broker while the "Publish" setting is on, and runs the plant-floor servers
// the "Servers" setting has on (live_servers.h). Its ticks are numbered
// from 1 for the servers; they are made by the live pump (core/live), the
// same as watch's. Recording and publishing follow
// the display tick of this screen: they run while it is open, also across a
// lost line and its return (those ticks hold no values), and stop when the
// screen switch closes it (the screen asks first; the file keeps whole
// lines; Record appends, to a recording of the same columns only) or the
// line returns with other controllers. A line that cannot be written is
// lost and counted in the row while recording goes on, told as the
// recorder's notices come (at once, then at most once a minute). The
// "SPC..." button beside Statistics opens the SPC screen of the same ticks,
// "Gauge study..." the gauge study dialog that takes its readings from them.
#pragma once

#include "live/live_pump.h"
#include "stats/controller_stats.h"
#include "publish/mqtt_publisher.h"
#include "recording/recorder.h"
#include "report/spc_report.h"
#include "stats/spc_sink.h"
#include "window/session.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace tavimo::ui {

class GaugeStudyDialog;
class LiveServers;
class PublishSwitch;
class ServersSwitch;
class SpcLive;
class SpcWindow;

class LiveDataPanel : public QWidget {
    Q_OBJECT
public:
    LiveDataPanel(window::Session& session, PublishSwitch* publish, QWidget* parent);
    ~LiveDataPanel() override;

    // Asked for a file when there is none yet or for "..."; empty: cancelled.
    std::function<QString()> chooseFile;
    // Told when a file is refused for recording, and the first notice of
    // each recording (lines lost, a file set aside). What a tick has to
    // tell comes after the tick has returned, never from inside it.
    std::function<void(const QString&)> showMessage;
    // Writes the SPC report of the analysis shown ("Save report..." on the
    // SPC screen; disabled while unset).
    std::function<void(const spc::SpcAnalysis&)> saveSpcReport;
    // Writes a report the document maker gives (the gauge study's "Save
    // report..."; disabled while unset).
    std::function<void(const std::function<std::string(const report::ReportSettings&)>&)> saveReport;
    // One display tick of the live pump: the values to every output (the
    // violations to the publisher while publishing), the labels refreshed;
    // true when a tick was made (pump().last() is new).
    bool tick();
    const live::LivePump& pump() const { return pump_; }
    // The judgement limits for Cp / Cpk (worker paused by `ctx`).
    void readLimits(settings::OperationContext ctx);
    void toggleRecording();
    bool recording() const { return recorder_ != nullptr; }
    // The file the lines go to now (the one chosen until the first tick).
    QString recordingFile() const;
    // Ends the recording: the file closed with whole lines.
    void stopRecording();
    // The line returned with other controllers (the screen is opened anew):
    // a recording still going is ended; true when a recording ended for
    // that reason, now or at the tick that first met the new controllers.
    bool endRecordingForNewControllers();
    void chooseRecordFile();
    void resetStats();
    // Opens (or raises) the SPC screen.
    void showSpc();
    // Runs the gauge study dialog until it is closed (modal: nothing
    // switches screens or goes offline meanwhile; the ticks go on).
    void showGaugeStudy();
    // The gauge study dialog, made and fed this panel's ticks but not run
    // (showGaugeStudy runs it); the one open, if any.
    GaugeStudyDialog* makeGaugeStudy();
    GaugeStudyDialog* gaugeStudy() const;
    // showGaugeStudy is running the dialog.
    bool gaugeStudyRunning() const { return gaugeRunning_; }
    // Starts or stops publishing as the setting says.
    void applyPublish();
    // Runs the servers that `servers` has on while this screen is open.
    void runServers(ServersSwitch* servers);
    // The rows of the connected controllers; the table (shown by the
    // Statistics button) at most `maxTableHeight` tall, scrolling beyond.
    void showControllers(int maxTableHeight);
    void showStats(bool on);
    // While the line is lost (as the pump finds it): a banner above the row
    // says so (recording and statistics go on, with lines that hold no values).
    void showLineLost(bool lost);
    QLabel* lineLostBanner() const { return banner_; }

    // The sinks switched on; null while off (statistics are always on).
    sinks::Recorder* recorder() const { return recorder_; }
    sinks::MqttPublisher* publisher() const { return publisher_; }
    sinks::LiveStats* stats() const { return stats_; }
    QPushButton* recordButton() const { return record_; }
    QLabel* recordLabel() const { return label_; }
    QTableWidget* table() const { return table_; }
    QPushButton* statsButton() const { return statsButton_; }
    QLabel* brokerLabel() const { return broker_; }
    // The newest notice of an output other than the recording ("HTTP: ...").
    QLabel* noticeLabel() const { return noticeLabel_; }
    QPushButton* spcButton() const { return spcButton_; }
    QPushButton* gaugeButton() const { return gaugeButton_; }
    SpcLive& spc() const { return *spc_; }
    // Null until runServers().
    LiveServers* servers() const { return servers_.get(); }
    // Null until the SPC screen was opened.
    SpcWindow* spcWindow() const { return spcWindow_; }

Q_SIGNALS:
    // The panel's height changed (the statistics shown or hidden, a text
    // wrapped onto more or fewer lines).
    void resized();

private:
    bool startRecording();
    // Shows `text` once the present tick or action has returned.
    void tellLater(const QString& text);
    void refresh();
    // Says resized() when a text took more or fewer lines.
    void fitTexts();
    // The broker's state and counts while publishing; hidden otherwise.
    void showBroker();
    // The outputs' notices: the recording's in its row (the first in a box,
    // after the tick), the others' newest in a line of their own.
    void showNotices(const std::vector<sinks::LiveSinks::Notice>& notices);

    window::Session& session_;
    PublishSwitch* publish_;
    live::LivePump pump_; // the ticks, the outputs and their notices
    sinks::LiveStats* stats_ = nullptr;
    sinks::Recorder* recorder_ = nullptr;
    sinks::MqttPublisher* publisher_ = nullptr;
    QPushButton* record_ = nullptr;
    QPushButton* choose_ = nullptr;
    QPushButton* reset_ = nullptr;
    QPushButton* statsButton_ = nullptr;
    QPushButton* spcButton_ = nullptr;
    QPushButton* gaugeButton_ = nullptr;
    QPointer<GaugeStudyDialog> gauge_; // fed the ticks while open
    bool gaugeRunning_ = false;
    std::unique_ptr<SpcLive> spc_; // its sink among the pump's outputs
    SpcWindow* spcWindow_ = nullptr;
    std::unique_ptr<LiveServers> servers_; // its sinks among the pump's outputs
    int maxTableHeight_ = 0;
    QLabel* label_ = nullptr;
    QString notice_;    // the recorder's latest notice
    bool told_ = false; // the first notice of this recording was shown in a box
    bool endedForNewControllers_ = false;
    QLabel* broker_ = nullptr;
    QLabel* noticeLabel_ = nullptr;
    QLabel* banner_ = nullptr; // the line is lost
    QTableWidget* table_ = nullptr;
};

} // namespace tavimo::ui
