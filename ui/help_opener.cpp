#include "ui/help_opener.h"

#include "ui/qt_text.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace tavimo::ui {

namespace {

QString notShown(shell::Msg why, const QString& path)
{
    return msgText(why) + QLatin1Char('\n') + QDir::toNativeSeparators(path);
}

// xdg-open in the background: it says by its exit status whether a program
// took the file (Qt's own opener reports success as soon as it starts).
void openWithXdgOpen(const QString& program, const QString& file, const std::function<void(const QString&)>& message)
{
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process,
                     [process, file, message](int code, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if ((status != QProcess::NormalExit || code != 0) && message)
                             message(notShown(shell::Msg::ManualNotOpened, file));
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, file, message](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart) return;
        process->deleteLater();
        if (message) message(notShown(shell::Msg::ManualNotOpened, file));
    });
    process->start(program, {file});
}

} // namespace

HelpOpener::HelpOpener(QString path, std::function<bool(const QString&)> opener)
    : path_(std::move(path)), opener_(std::move(opener))
{
}

bool HelpOpener::showContents(const std::function<void(const QString&)>& message) const
{
    const bool present = QFileInfo(path_).isFile();
    if (present && !opener_) {
        const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (!xdgOpen.isEmpty()) {
            openWithXdgOpen(xdgOpen, path_, message);
            return true;
        }
        if (QDesktopServices::openUrl(QUrl::fromLocalFile(path_))) return true;
    } else if (present && opener_(path_)) {
        return true;
    }
    // Which file, and whether it was missing or the browser refused it.
    if (message) message(notShown(present ? shell::Msg::ManualNotOpened : shell::Msg::ManualMissing, path_));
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
