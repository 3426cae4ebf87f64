// Failures of the lower layers reach the user's boxes and status line as they are raised: they
// speak the chosen language, and the Russian ones stay word for word what they were.
#include "Func.h"
#include "archive/Archive.h"
#include "catalog/Maintenance.h"
#include "catalog/SQLite.h"
#include "shell/Platforms.h"
#include "shell/QtTranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

QString Raised(const std::function<void()> &act)
{
    try {
        act();
    } catch (const EVantorel &e) {
        return QString::fromStdString(e.what());
    }
    return QStringLiteral("<nothing raised>");
}

class LowerLayerTexts : public ::testing::Test {
protected:
    void TearDown() override
    {
        SetLanguage(QStringLiteral("ru"));
        UnloadQtTranslation(); // the other tests expect Qt's built-in texts
    }
    QTemporaryDir dir;
};

TEST_F(LowerLayerTexts, FailuresSpeakTheChosenLanguage)
{
    ASSERT_TRUE(dir.isValid());
    const QString notArchive = dir.filePath(QStringLiteral("game.7z"));
    {
        QFile f(notArchive);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no archive at all");
    }
    struct Case {
        const char *what;
        std::function<QString()> text;
        QString russian, english; // the message's start (the rest names the library's own cause)
    };
    const Case cases[] = {
        {"damaged archive",
         [&] { return Raised([&] { TArchive(notArchive).ListFiles(); }); },
         QStringLiteral("Не удалось открыть архив %1: файл повреждён или это не архив 7z, zip или rar (").arg(notArchive),
         QStringLiteral("Could not open the archive %1: the file is damaged or not a 7z, zip or rar archive (").arg(notArchive)},
        {"closed database",
         [] { return Raised([] { TSQLiteDatabase().ExecSQL(QStringLiteral("SELECT 1")); }); },
         QStringLiteral("База данных не открыта"), QStringLiteral("The database is not open")},
        // once joined from pieces: the numbers sit where each language wants them
        {"merge report",
         [] { return MergeReportText(TMergeReport{3, 1, 2}); },
         QStringLiteral("Добавлено записей - 3\r\nОбновлено записей: \r\nY: 1\r\nP: 2"),
         QStringLiteral("Records added - 3\r\nRecords updated: \r\nY: 1\r\nP: 2")},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(SetLanguage(QStringLiteral("ru")));
        const QString ru = c.text();
        EXPECT_TRUE(ru.startsWith(c.russian)) << c.what << ": " << ru.toStdString();
        ASSERT_TRUE(SetLanguage(QStringLiteral("en")));
        const QString en = c.text();
        EXPECT_TRUE(en.startsWith(c.english)) << c.what << ": " << en.toStdString();
    }
}

// The scraper's boxes underline the platforms a source covers, found by the caption the box shows:
// a translated caption finds the same platforms as the Russian one.
class CaptionLookups : public LowerLayerTexts {};

TEST_F(CaptionLookups, SourceCoverageFollowsTheShownCaption)
{
    for (const char *source : {"Локальная база", "Метаданные (офлайн)", "Обложки по имени DAT"}) {
        ASSERT_TRUE(SetLanguage(QStringLiteral("ru")));
        const QVector<int> ru = ScraperCoverage(QCoreApplication::translate("TMainForm", source));
        EXPECT_EQ(ru.size(), 24) << source;
        ASSERT_TRUE(SetLanguage(QStringLiteral("en")));
        const QString shown = QCoreApplication::translate("TMainForm", source);
        EXPECT_NE(shown, QString::fromUtf8(source)) << source; // the box is in English
        EXPECT_EQ(ScraperCoverage(shown), ru) << source;
    }
}

} // namespace
