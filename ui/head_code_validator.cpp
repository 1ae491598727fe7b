/*
 * Checks each edit of a head code field by normalising the text with the link's head code rule. A
 * normalised code replaces the typed text and is accepted; text that cannot be normalised is
 * refused, and the material's message appears as a tooltip just below the field.
 */
#include "ui/head_code_validator.h"

#include "link/head_code.h"
#include "settings/head_codes.h"
#include "ui/qt_text.h"

#include <QLineEdit>
#include <QToolTip>

namespace tavimo::ui {

HeadCodeValidator::HeadCodeValidator(QLineEdit* field, int material) : QValidator(field), field_(field)
{
    const shell::Msg message = settings::invalidCodeMessage(material);
    connect(this, &HeadCodeValidator::refused, this, [this, message] {
        QToolTip::showText(field_->mapToGlobal(QPoint(0, field_->height())), msgText(message), field_);
    });
}

QValidator::State HeadCodeValidator::validate(QString& input, int& pos) const
{
    (void)pos;
    const auto code = link::normalisedHeadCode(utf8(input));
    if (!code) {
        Q_EMIT refused();
        return Invalid;
    }
    input = qs(*code);
    return Acceptable;
}

} // namespace tavimo::ui
