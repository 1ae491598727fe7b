// The help opener: the user manual chosen by language at start-up, opened
// with xdg-open (in the background; its exit status says whether a browser
// took it), or the desktop's handler when there is no xdg-open. A missing
// file names the file looked for; a desktop that cannot open it names the
// file it refused; the program goes on.
#pragma once

#include <QString>

#include <functional>

namespace tavimo::ui {

class HelpOpener {
public:
    // `opener` opens a local file and says whether that worked; empty:
    // xdg-open, else the desktop's handler.
    explicit HelpOpener(QString path, std::function<bool(const QString&)> opener = {});
    const QString& path() const { return path_; }

    // Shows the table of contents, i.e. opens the file. False (after the
    // message) when it cannot be shown; xdg-open's failure comes later,
    // as the same message, when it has ended.
    bool showContents(const std::function<void(const QString&)>& message) const;

    // The help file of a language in the program's folder, or in the shared
    // data folder of an installed program (<prefix>/share/tavimo); when it
    // is in neither, the shared folder's path.
    static QString helpFilePath(const QString& programFolder, const QString& fileName);

private:
    QString path_;
    std::function<bool(const QString&)> opener_;
};

} // namespace tavimo::ui
