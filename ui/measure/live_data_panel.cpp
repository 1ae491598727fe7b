#include "ui/measure/live_data_panel.h"

#include "files/csv_choice.h"
#include "catalog/catalog.h"
#include "stats/judgement_limits.h"
#include "publish/live_row_texts.h"
#include "live/output_kinds.h"
#include "stats/stats_cells.h"
#include "ui/measure/gauge_study_dialog.h"
#include "ui/measure/live_servers.h"
#include "ui/measure/spc_live.h"
#include "ui/measure/spc_window.h"
#include "ui/publish_switch.h"
#include "ui/qt_text.h"

#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>
#include <utility>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tavimo::ui {

LiveDataPanel::LiveDataPanel(window::Session& session, PublishSwitch* publish, QWidget* parent)
    : QWidget(parent), session_(session), publish_(publish),
      pump_(session.shared, session.active, session.runtime())
{
    setObjectName("LiveDataPanel");
    chooseFile = [this] {
        return QFileDialog::getSaveFileName(this, msgText(shell::Msg::Record), QString(), msgText(shell::Msg::CsvFilter),
                                            nullptr, QFileDialog::DontConfirmOverwrite);
    };
    showMessage = [](const QString&) {};
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    record_ = new QPushButton(msgText(shell::Msg::Record), this);
    record_->setObjectName("RecordButton");
    record_->setCheckable(true);
    choose_ = new QPushButton(msgText(shell::Msg::ChooseRecordFile), this);
    choose_->setObjectName("RecordFileButton");
    label_ = new QLabel(msgText(shell::Msg::NotRecording), this);
    label_->setObjectName("RecordLabel");
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Long texts (a file's path, why lines are lost) wrap rather than cut.
    label_->setWordWrap(true);
    label_->setTextFormat(Qt::PlainText);
    statsButton_ = new QPushButton(msgText(shell::Msg::Statistics), this);
    statsButton_->setObjectName("StatsButton");
    statsButton_->setCheckable(true);
    spcButton_ = new QPushButton(msgText(shell::Msg::SpcButton), this);
    spcButton_->setObjectName("SpcButton");
    gaugeButton_ = new QPushButton(msgText(shell::Msg::GaugeButton), this);
    gaugeButton_->setObjectName("GaugeButton");
    reset_ = new QPushButton(msgText(shell::Msg::ResetStats), this);
    reset_->setObjectName("StatsResetButton");
    banner_ = new QLabel(this);
    banner_->setObjectName("LineLostBanner");
    banner_->setStyleSheet(QStringLiteral("QLabel { background: #c00000; color: white; padding: 4px; }"));
    banner_->setWordWrap(true);
    banner_->hide();
    column->addWidget(banner_);
    row->addWidget(record_);
    row->addWidget(choose_);
    row->addStretch(1);
    broker_ = new QLabel(this);
    broker_->setObjectName("BrokerLabel");
    broker_->setWordWrap(true);
    broker_->setTextFormat(Qt::PlainText);
    broker_->hide();
    noticeLabel_ = new QLabel(this);
    noticeLabel_->setObjectName("LiveNoticeLabel");
    noticeLabel_->setWordWrap(true);
    noticeLabel_->setTextFormat(Qt::PlainText);
    noticeLabel_->hide();
    row->addWidget(statsButton_);
    row->addWidget(spcButton_);
    row->addWidget(gaugeButton_);
    row->addWidget(reset_);
    column->addLayout(row);
    // The recording's and the broker's texts on lines of their own, the
    // window's whole width: a file's path and why lines are lost, the
    // broker's counts, shown whole.
    column->addWidget(label_);
    column->addWidget(broker_);
    column->addWidget(noticeLabel_);
    table_ = new QTableWidget(0, sinks::kStatsColumns, this);
    table_->setObjectName("StatsTable");
    QStringList headers;
    for (int c = 0; c < sinks::kStatsColumns; ++c) headers << qs(sinks::statsColumnTitle(c));
    table_->setHorizontalHeaderLabels(headers);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Rows as high as their text: eight controllers fit under the panels.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    column->addWidget(table_);
    connect(record_, &QPushButton::clicked, this, [this] { toggleRecording(); });
    connect(choose_, &QPushButton::clicked, this, [this] { chooseRecordFile(); });
    connect(reset_, &QPushButton::clicked, this, [this] { resetStats(); });
    connect(spcButton_, &QPushButton::clicked, this, [this] { showSpc(); });
    connect(gaugeButton_, &QPushButton::clicked, this, [this] { showGaugeStudy(); });
    connect(statsButton_, &QPushButton::toggled, this, [this](bool on) { showStats(on); });
    table_->hide();
    if (publish_) connect(publish_, &PublishSwitch::changed, this, [this] { applyPublish(); });
    pump_.begin();
    stats_ = pump_.outputs().add(std::make_unique<sinks::LiveStats>());
    spc_ = std::make_unique<SpcLive>(pump_.outputs(), session_.options().configPath);
    showControllers(0);
    applyPublish();
}

LiveDataPanel::~LiveDataPanel() = default;

void LiveDataPanel::showLineLost(bool lost)
{
    if (lost == !banner_->isHidden()) return;
    banner_->setText(lost ? qs(shell::Catalog::instance().text(shell::Msg::LineLostBanner)) : QString());
    banner_->setVisible(lost);
    adjustSize();
    Q_EMIT resized();
}

void LiveDataPanel::showStats(bool on)
{
    table_->setVisible(on);
    statsButton_->setChecked(on);
    adjustSize();
    Q_EMIT resized();
}

void LiveDataPanel::showControllers(int maxTableHeight)
{
    maxTableHeight_ = maxTableHeight;
    const auto& active = session_.active;
    table_->setRowCount(active.activeCount());
    QStringList rows;
    for (int i = 0; i < active.activeCount(); ++i) rows << QStringLiteral("ID%1").arg(active.activeId(i));
    table_->setVerticalHeaderLabels(rows);
    const int height = table_->horizontalHeader()->sizeHint().height() +
                       std::max(1, active.activeCount()) * table_->verticalHeader()->defaultSectionSize() + 4;
    const int least = table_->horizontalHeader()->sizeHint().height() + 2 * table_->verticalHeader()->defaultSectionSize();
    if (spcWindow_) spcWindow_->showControllers();
    table_->setFixedHeight(maxTableHeight_ > 0 ? std::max(least, std::min(height, maxTableHeight_)) : height);
}

bool LiveDataPanel::tick()
{
    showBroker();
    if (servers_) servers_->tick();
    const live::LivePump::Step step = pump_.step();
    if (step.line.any()) showLineLost(pump_.lost());
    // The line returned with other controllers: the screen is about to be
    // opened anew and the main window says the recording stopped; no file
    // of the new columns is begun meanwhile.
    if (step.otherControllers && recorder_) {
        stopRecording();
        endedForNewControllers_ = true;
    }
    showNotices(pump_.takeNotices());
    if (gauge_) gauge_->takeStep(step, pump_);
    if (!step.ticked) return false;
    spc_->tick(pump_.last());
    refresh();
    if (spcWindow_ && spcWindow_->isVisible()) spcWindow_->refresh();
    return true;
}

void LiveDataPanel::showNotices(const std::vector<sinks::LiveSinks::Notice>& notices)
{
    for (const auto& n : notices) {
        if (recorder_ && n.from == recorder_->name()) {
            // A line that cannot be written is lost and counted, recording
            // goes on: the first notice in a box (after this tick), the
            // count and the latest why in the row.
            notice_ = qs(n.text);
            const bool first = !told_;
            told_ = true;
            if (first) tellLater(msgText(shell::Msg::RecordFailed).arg(notice_));
            continue;
        }
        noticeLabel_->setText(qs(n.from + ": " + n.text));
        noticeLabel_->show();
        fitTexts();
    }
}

void LiveDataPanel::fitTexts()
{
    // A wrapped text that takes another line makes the row taller.
    if (hasHeightForWidth() && heightForWidth(width()) != height()) Q_EMIT resized();
}

void LiveDataPanel::refresh()
{
    if (const auto* rec = recorder_) {
        QString text = msgText(shell::Msg::RecordingLines)
                           .arg(qs(rec->currentFile().string()))
                           .arg(static_cast<qulonglong>(rec->linesWritten()));
        if (rec->linesLost() > 0)
            text += msgText(shell::Msg::RecordLost).arg(static_cast<qulonglong>(rec->linesLost())).arg(notice_);
        label_->setText(text);
        fitTexts();
    }
    const auto& ids = pump_.columns();
    for (int row = 0; row < table_->rowCount() && row < static_cast<int>(ids.size()); ++row) {
        const auto cells = sinks::statsCells(*stats_, ids[static_cast<std::size_t>(row)]);
        for (int c = 0; c < sinks::kStatsColumns; ++c) {
            auto* item = table_->item(row, c);
            if (!item) {
                item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                table_->setItem(row, c, item);
            }
            item->setText(qs(cells[static_cast<std::size_t>(c)]));
        }
    }
}

void LiveDataPanel::readLimits(settings::OperationContext ctx)
{
    sinks::readJudgementLimits(ctx, *stats_);
    spc_->setJudgementLimits(*stats_);
}

bool LiveDataPanel::startRecording()
{
    std::string file = publish_ ? publish_->config().recordFile : std::string();
    if (file.empty()) {
        chooseRecordFile();
        file = publish_ ? publish_->config().recordFile : std::string();
        if (file.empty()) return false;
    }
    sinks::RecorderOptions o;
    o.path = file;
    o.language = shell::Catalog::instance().language();
    o.noticeLanguage = o.language;
    // Files with Japanese text are written in CP932, as the program's other CSV files.
    o.encoding = o.language == shell::Language::Japanese ? sinks::RecordEncoding::Cp932 : sinks::RecordEncoding::Utf8;
    const files::CsvChoice csv = files::configuredCsvChoice(session_.config.environment);
    o.format = {csv.separator, csv.decimal};
    // Only a recording is appended to; any other file is left as it is.
    live::OutputPlan plan;
    plan.record = o;
    std::string error;
    auto made = live::recordingOutput().make(plan, {}, error);
    if (!made) {
        showMessage(qs(error));
        return false;
    }
    recorder_ = static_cast<sinks::Recorder*>(pump_.outputs().add(std::move(made)));
    notice_.clear();
    told_ = false;
    endedForNewControllers_ = false;
    label_->setText(msgText(shell::Msg::RecordingLines).arg(qs(file)).arg(0));
    return true;
}

void LiveDataPanel::toggleRecording()
{
    const bool on = !recorder_ && startRecording();
    if (!on) pump_.outputs().finish(recorder_); // the file closed with whole lines
    record_->setChecked(on);
    record_->setText(msgText(on ? shell::Msg::StopRecording : shell::Msg::Record));
    if (!on) label_->setText(msgText(shell::Msg::NotRecording));
}

void LiveDataPanel::stopRecording()
{
    if (recorder_) toggleRecording();
}

bool LiveDataPanel::endRecordingForNewControllers()
{
    if (recorder_) {
        stopRecording();
        endedForNewControllers_ = true;
    }
    return std::exchange(endedForNewControllers_, false);
}

QString LiveDataPanel::recordingFile() const
{
    if (recorder_ && !recorder_->currentFile().empty()) return qs(recorder_->currentFile().string());
    return publish_ ? qs(publish_->config().recordFile) : QString();
}

void LiveDataPanel::tellLater(const QString& text)
{
    // A box runs an event loop of its own, in which the screen may be
    // rebuilt: it is opened from the event loop, not from the tick, and
    // not at all once this panel is gone.
    QTimer::singleShot(0, this, [this, text] {
        const auto show = showMessage; // the box returns into nothing of this panel
        show(text);
    });
}

void LiveDataPanel::chooseRecordFile()
{
    QString path = chooseFile();
    if (path.isEmpty() || !publish_) return;
    // A name typed without an extension records into NAME.csv.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".csv");
    publish_->setRecordFile(utf8(path));
}

void LiveDataPanel::resetStats()
{
    stats_->reset();
    spc_->reset();
    refresh();
    if (spcWindow_) spcWindow_->refresh();
}

void LiveDataPanel::showSpc()
{
    if (!spcWindow_) {
        // A window of its own that goes with this screen.
        spcWindow_ = new SpcWindow(*spc_, [this] {
            std::vector<int> ids;
            for (int i = 0; i < session_.active.activeCount(); ++i) ids.push_back(session_.active.activeId(i));
            return ids;
        }, this);
        spcWindow_->setSaveReport(saveSpcReport);
    }
    spcWindow_->showControllers();
    spcWindow_->show();
    spcWindow_->raise();
    spcWindow_->activateWindow();
}

GaugeStudyDialog* LiveDataPanel::makeGaugeStudy()
{
    if (!gauge_) {
        gauge_ = new GaugeStudyDialog(pump_.columns(), session_.model, this);
        gauge_->saveReport = saveReport;
    }
    return gauge_;
}

GaugeStudyDialog* LiveDataPanel::gaugeStudy() const
{
    return gauge_.data();
}

void LiveDataPanel::showGaugeStudy()
{
    // Modal until closed: the screen says it is busy meanwhile, so it is
    // not opened anew under the dialog; the screen's timer goes on feeding it.
    const QPointer<GaugeStudyDialog> dialog = makeGaugeStudy();
    gaugeRunning_ = true;
    dialog->exec();
    gaugeRunning_ = false;
    delete dialog.data();
}

void LiveDataPanel::runServers(ServersSwitch* servers)
{
    // A server that cannot start is found in the tick: told after it.
    servers_ = std::make_unique<LiveServers>(pump_.outputs(), stats_, &session_.link.counters(), servers,
                                             [this](const QString& text) { tellLater(text); });
}

void LiveDataPanel::showBroker()
{
    broker_->setVisible(publisher_ != nullptr);
    if (!publisher_) return;
    const auto counts = publisher_->counts();
    broker_->setText(qs(sinks::brokerStatusText(publisher_->target(), counts)));
    // A broker that is not there stands out in the row.
    broker_->setStyleSheet(counts.state == sinks::BrokerState::Retrying ? QStringLiteral("color: #c00000;") : QString());
    fitTexts();
}

void LiveDataPanel::applyPublish()
{
    const bool wanted = publish_ && publish_->config().publish;
    const auto target = publish_ ? publish_->config().target() : std::nullopt;
    pump_.outputs().retire(publisher_); // never waits for the network
    std::string error;
    if (wanted && target) {
        live::OutputPlan plan;
        plan.publish = target;
        // Never waits for the broker: the window's ticks go on meanwhile.
        if (auto made = live::mqttOutput().make(plan, {}, error))
            publisher_ = static_cast<sinks::MqttPublisher*>(pump_.outputs().add(std::move(made)));
        else showMessage(qs(error));
    }
    showBroker();
}

} // namespace tavimo::ui
