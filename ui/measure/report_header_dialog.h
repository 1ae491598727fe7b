// The report's details asked before "Save report..." picks its file: title,
// part, characteristic, gauge, operator and comment, each optional and of
// bounded length; what was entered is offered again for the rest of the
// session.
#pragma once

#include "report/report_header.h"

#include <QDialog>

#include <array>
#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace tavimo::ui {

class ReportHeaderDialog : public QDialog {
    Q_OBJECT
public:
    ReportHeaderDialog(const report::ReportHeader& start, QWidget* parent);

    // The fields entered; an empty one is not given.
    report::ReportHeader header() const;

    // The one-line fields in the order of report::kHeaderFields (without the comment).
    QLineEdit* lineEdit(std::size_t index) const { return lines_.at(index); }
    QPlainTextEdit* commentEdit() const { return comment_; }

private:
    void boundComment();

    std::array<QLineEdit*, 5> lines_{};
    QPlainTextEdit* comment_ = nullptr;
};

// The details of this session's reports: nothing when cancelled, else what
// was entered (then also kept for the next report).
std::optional<report::ReportHeader> askReportHeader(QWidget* parent);

} // namespace tavimo::ui
