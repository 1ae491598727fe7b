#include "ui/help_opener.h"

#include "ui/qt_text.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace tavimo::ui {

HelpOpener::HelpOpener(QString path, std::function<bool(const QString&)> opener)
    : path_(std::move(path)), opener_(std::move(opener))
{
    if (!opener_) opener_ = [](const QString& file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };
}

bool HelpOpener::showContents(const std::function<void(const QString&)>& message) const
{
    const bool present = QFileInfo(path_).isFile();
    if (present && opener_(path_)) return true;
    // Which file, and whether it was missing or the browser refused it.
    const shell::Msg why = present ? shell::Msg::ManualNotOpened : shell::Msg::ManualMissing;
    if (message) message(msgText(why) + QLatin1Char('\n') + QDir::toNativeSeparators(path_));
    return false;
}

QString HelpOpener::helpFilePath(const QString& programFolder, const QString& fileName)
{
    const QString beside = QDir(programFolder).filePath(fileName);
    if (QFileInfo::exists(beside)) return beside;
    const QString shared = QDir(programFolder).filePath(QStringLiteral("../share/tavimo/") + fileName);
    // Missing in both: the installed place is the one to name.
    return QDir::cleanPath(shared);
}

} // namespace tavimo::ui
