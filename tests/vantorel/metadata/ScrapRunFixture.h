// The scraper page of a fresh window over a test collection, with the local test server as
// the site of every web source. Source tests derive their fixture from ScrapRunTest.
#pragma once

#include "../sync/CollectionFixture.h"
#include "LocalHttpServer.h"
#include "frmMain.h"
#include "metadata/Scrapers.h"
#include "metadata/WebSources.h"
#include "shell/IniFile.h"
#include "shell/Settings.h"
#include "update/Hosts.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <gtest/gtest.h>
#include "WaitStep.h"

using fixtures::Collection;

inline std::string S(const QString &s) { return s.toStdString(); }

class ScrapRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(AppDir + QStringLiteral("CFG"));
        OpenSettingsFile(AppDir, QStringLiteral("Default"));
        for (Host h : {Host::GameFAQs, Host::TVGames, Host::MobyGames, Host::EmuRussia, Host::AdvanScene, Host::TheGamesDB,
                       Host::Thumbnails})
            SettingsFile->WriteString(HostsSection(), HostKey(h), server.Url(QString()));
        form = new TMainForm;
        MainForm = form;
        // the cheats button sits in the maintenance group, disabled in the delivered layout
        form->findChild<QWidget *>(QStringLiteral("grpAdv"))->setEnabled(true);
    }
    void TearDown() override
    {
        WaitForEnd();
        UnregisterWebSources();
        MainForm = nullptr;
        delete form;
        SettingsFile.reset();
    }
    void Check(const char *name, bool on = true)
    {
        auto *c = form->findChild<QCheckBox *>(QLatin1String(name));
        ASSERT_NE(c, nullptr) << name;
        c->setChecked(on);
    }
    // Keeps the window's events flowing until the run's report step has set the label.
    bool WaitForEnd()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60000) {
            const QString l = form->lblInfo->text();
            // the run's last words, in the language of the interface
            if (l == QCoreApplication::translate("TMainForm", "Данные получены")
                || l == QCoreApplication::translate("TMainForm", "Отменено пользователем")) {
                // the worker may still be unwinding after its last step
                for (QThread *w : form->findChildren<QThread *>())
                    if (dynamic_cast<TScarpers *>(w)) // not the shown window's own helpers
                        w->wait(10000);
                QCoreApplication::processEvents();
                return true;
            }
            if (!started)
                return true;
            testsupport::WaitStep();
        }
        return false;
    }
    void Start(const char *button)
    {
        started = true;
        form->findChild<QPushButton *>(QLatin1String(button))->click();
    }
    QString Log() const { return form->mmoLog->toPlainText(); }

    LocalHttpServer server;
    Collection c;
    TMainForm *form = nullptr;
    bool started = false;
};

inline void AddGame(const char *name, int platform, const QVariant &year, const QVariant &publisher)
{
    GamesDB.ExecSQL(QStringLiteral("INSERT INTO games_7z(name,platform,year,publisher)VALUES(?,?,?,?)"),
                    {QString::fromUtf8(name), platform, year, publisher});
}

inline QStringList Row(const char *name)
{
    TSQLiteTable t = GamesDB.GetTable(QStringLiteral("SELECT IFNULL(year,'<null>'),IFNULL(publisher,'<null>') FROM games_7z WHERE name = ?"),
                                      {QString::fromUtf8(name)});
    return t.Eof() ? QStringList() : QStringList{t.FieldAsString(0), t.FieldAsString(1)};
}

// The files of a folder, sorted.
inline QStringList Files(const QString &dir)
{
    QStringList f = QDir(dir).entryList(QDir::Files);
    f.sort();
    return f;
}
// How many requests asked for path.
inline int Count(const QList<RecordedRequest> &requests, const QByteArray &path)
{
    int n = 0;
    for (const RecordedRequest &q : requests)
        n += q.path == path;
    return n;
}
// A catalog row and its file (a platform without files counts as empty).
inline void AddTitle(const char *name, int platform, const QVariant &year, const QVariant &publisher)
{
    AddGame(name, platform, year, publisher);
    GamesDB.ExecSQL(QStringLiteral("INSERT INTO games(id_z7,name,platform)VALUES(last_insert_rowid(),?,?)"),
                    {QString::fromUtf8(name), platform});
}
