// The validator of the head characteristic code fields (HIDEdit1..3): letters
// turn to upper case as they are typed, and a character the link would not
// send (core/link/head_code.h) is refused; the field then says why in a
// tooltip with the material's "invalid characteristic code" message.
#pragma once

#include <QValidator>

class QLineEdit;

namespace tavimo::ui {

class HeadCodeValidator : public QValidator {
    Q_OBJECT
public:
    // material: 0 SUS, 1 Fe, 2 Al.
    HeadCodeValidator(QLineEdit* field, int material);
    State validate(QString& input, int& pos) const override;

Q_SIGNALS:
    // A character was refused (the text stays as it was).
    void refused() const;

private:
    QLineEdit* field_;
};

} // namespace tavimo::ui
