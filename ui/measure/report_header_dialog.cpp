/*
 * Builds a modal dialog with five one-line fields and a multi-line comment, each capped in length
 * and prefilled from a given header. header() reads the fields back, leaving empty ones unset.
 * askReportHeader keeps the last accepted header in a function-local static, so each dialog opens
 * with what the previous report was given; a cancel returns nothing and keeps the old values.
 */
#include "ui/measure/report_header_dialog.h"

#include "ui/qt_text.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tavimo::ui {

namespace {

using shell::Msg;

// Indexed in step with report::kHeaderFields and lines_, so these five labels must stay in the
// same order as those fields.
constexpr Msg kLabels[] = {Msg::ReportHeaderTitle, Msg::ReportPart, Msg::ReportCharacteristic,
                           Msg::ReportGauge,       Msg::ReportOperator};

// An empty text becomes no value rather than an empty string, so a cleared field counts as not
// given.
std::optional<std::string> given(const QString& text)
{
    if (text.isEmpty()) return std::nullopt;
    return utf8(text);
}

// Qt counts UTF-16 units, never fewer than characters: a text within the
// bound in units is within it in characters.
QString within(const QString& text, std::size_t units)
{
    const auto n = static_cast<qsizetype>(units);
    if (text.size() <= n) return text;
    // Cuts one unit earlier when the last unit kept would be a high surrogate, so a surrogate pair
    // is never split; for example, a bound of 10 with a high surrogate at index 9 keeps 9 units.
    return text.left(text.at(n - 1).isHighSurrogate() ? n - 1 : n);
}

} // namespace

ReportHeaderDialog::ReportHeaderDialog(const report::ReportHeader& start, QWidget* parent) : QDialog(parent)
{
    setObjectName("ReportHeaderDialog");
    setWindowTitle(msgText(Msg::ReportHeaderAsk));
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(msgText(Msg::ReportHeaderNote), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const report::HeaderField& f = report::kHeaderFields[i];
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString("ReportHeader_") + f.key);
        edit->setMaxLength(static_cast<int>(f.maxLength));
        // An unset field starts empty, and a stored text longer than the bound is cut by within().
        edit->setText(within(qs(start.*f.field ? *(start.*f.field) : std::string()), f.maxLength));
        form->addRow(msgText(kLabels[i]), edit);
        lines_[i] = edit;
    }
    comment_ = new QPlainTextEdit(this);
    comment_->setObjectName("ReportHeader_comment");
    comment_->setTabChangesFocus(true);
    comment_->setPlainText(qs(start.comment.value_or("")));
    // Run once before the connection so that an over-long stored comment is cut at once;
    // QPlainTextEdit has no length limit of its own, hence the textChanged hook.
    boundComment();
    connect(comment_, &QPlainTextEdit::textChanged, this, &ReportHeaderDialog::boundComment);
    form->addRow(msgText(Msg::ReportComment), comment_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("ReportHeaderButtons");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void ReportHeaderDialog::boundComment()
{
    const QString text = comment_->toPlainText();
    const QString bounded = within(text, report::kHeaderCommentLength);
    // Returning when nothing was cut is what ends the recursion, since the setPlainText below
    // emits textChanged again.
    if (bounded.size() == text.size()) return;
    comment_->setPlainText(bounded); // a paste past the bound keeps its start
    // Puts the cursor after the kept text so that typing goes on at the end.
    comment_->moveCursor(QTextCursor::End);
}

report::ReportHeader ReportHeaderDialog::header() const
{
    report::ReportHeader h;
    for (std::size_t i = 0; i < lines_.size(); ++i) h.*report::kHeaderFields[i].field = given(lines_[i]->text());
    h.comment = given(comment_->toPlainText());
    return h;
}

std::optional<report::ReportHeader> askReportHeader(QWidget* parent)
{
    static report::ReportHeader session; // what the last report was given, for the next one
    ReportHeaderDialog dialog(session, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    session = dialog.header();
    return session;
}

} // namespace tavimo::ui
