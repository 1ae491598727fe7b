/*
 * Builds the about box. It has a mark drawn at 64 x 64, the bold program name, a version line, the
 * maker and legal lines, and a read-only box with the version, the licence and the configuration
 * file's path. A Close button accepts the dialog. The texts for form kAbout are applied last, and
 * then the version label is set, so the label keeps the formatted version line whatever the
 * earlier call put there.
 */
#include "ui/about_dialog.h"

#include "catalog/screen_keys.h"
#include "ui/qt_text.h"
#include "ui/screen_texts.h"
#include "ui/tavimo_mark.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QDir>
#include <QPlainTextEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavimo::ui {

AboutDialog::AboutDialog(const QString& configFile, QWidget* parent) : QDialog(parent)
{
    setObjectName("TForm21");
    prepareWindow(this);
    auto* mark = new QLabel(this);
    mark->setObjectName("Image1");
    // The pixmap is filled transparent first, so only the drawn mark shows; the painter is ended
    // before the pixmap is handed to the label.
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    drawTavimoMark(p, QRectF(0, 0, 64, 64));
    p.end();
    mark->setPixmap(pm);

    auto* name = new QLabel(this);
    name->setObjectName("Label1");
    QFont big = name->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    name->setFont(big);
    auto* version = new QLabel(this);
    version->setObjectName("Version");
    auto* maker = new QLabel(msgText(shell::Msg::AboutMakerLine), this);
    maker->setObjectName("Label2");
    auto* legal = new QLabel(msgText(shell::Msg::AboutLegalNotice), this);
    legal->setObjectName("Label3");
    legal->setWordWrap(true);
    // The message's %1 is replaced by the build's TAVIMO_VERSION_TEXT.
    const QString versionLine = msgText(shell::Msg::AboutVersion).arg(QStringLiteral(TAVIMO_VERSION_TEXT));
    auto* info = new QPlainTextEdit(this);
    info->setObjectName("Edit_About_Info");
    info->setReadOnly(true);
    info->setFocusPolicy(Qt::NoFocus);
    info->setPlainText(QStringLiteral("Tavimo ") + versionLine + QLatin1Char('\n') + msgText(shell::Msg::AboutLicence) +
                       QLatin1Char('\n') + msgText(shell::Msg::AboutConfigFile).arg(QDir::toNativeSeparators(configFile)));
    // The box has room for four lines plus 12 px.
    info->setFixedHeight(info->fontMetrics().lineSpacing() * 4 + 12);
    auto* ok = new QPushButton(this);
    ok->setObjectName("CloseButton");
    // The button is the default and takes focus, so Enter closes the box.
    ok->setDefault(true);
    ok->setFocus();
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* head = new QHBoxLayout;
    head->addWidget(mark);
    auto* titles = new QVBoxLayout;
    titles->addWidget(name);
    titles->addWidget(version);
    head->addLayout(titles, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(maker);
    layout->addWidget(legal);
    layout->addWidget(info);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    setMinimumWidth(420);

    applyScreenTexts(this, shell::form::kAbout);
    version->setText(versionLine);
}

} // namespace tavimo::ui
