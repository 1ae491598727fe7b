// The user manual as installed: both languages exist beside the program in
// the build tree (where Help looks first), every picture a page shows is
// there, every section of one language is in the other, and the links
// inside a page lead to its own sections.
#include "catalog/language.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace tavimo;

namespace {

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList matches(const QString& text, const char* pattern)
{
    QStringList out;
    auto it = QRegularExpression(QString::fromLatin1(pattern)).globalMatch(text);
    while (it.hasNext()) out << it.next().captured(1);
    return out;
}

} // namespace

class ManualTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bothLanguagesAreCompleteAndTheirPicturesExist()
    {
        const QDir manual(QStringLiteral(TAVIMO_MANUAL_DIR));
        QMap<QString, QStringList> sections;
        for (const shell::Language language : {shell::Language::English, shell::Language::Japanese}) {
            const QString file = manual.filePath(QString::fromStdString(std::string(shell::manualFileName(language))));
            const QString page = readText(file);
            QVERIFY2(!page.isEmpty(), qPrintable(file));
            const QDir folder = QFileInfo(file).dir();
            const QStringList pictures = matches(page, "<img src=\"([^\"]+)\"");
            QVERIFY(pictures.size() >= 20);
            for (const QString& p : pictures) {
                const QFileInfo picture(folder.filePath(p));
                QVERIFY2(picture.isFile() && picture.size() > 0, qPrintable(p));
                QVERIFY2(picture.size() < 150 * 1024, qPrintable(p)); // kept small
            }
            const QStringList ids = matches(page, "<h2 id=\"([^\"]+)\"");
            const QSet<QString> idSet(ids.begin(), ids.end());
            for (const QString& link : matches(page, "<a href=\"#([^\"]+)\""))
                QVERIFY2(idSet.contains(link), qPrintable(link));
            sections[QString::fromStdString(std::string(shell::manualFileName(language)))] = ids;
        }
        QCOMPARE(sections.first(), sections.last());
        QVERIFY(sections.first().contains("buffering") && sections.first().contains("trouble"));
    }
};

QTEST_GUILESS_MAIN(ManualTest)
#include "manual_test.moc"
