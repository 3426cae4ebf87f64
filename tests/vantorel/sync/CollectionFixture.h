/*
 * Builds a throwaway program folder for a test. The constructor points the global AppDir at a
 * temporary directory, creates its DB, TEMP, LOG and IMAGES subfolders and opens the catalogs
 * there. It also swaps in a message presenter that records each message and replies with a
 * settable answer, and the destructor undoes all of this. Static helpers then write files, pack 7z
 * archives with the 7zz tool and query the games catalog, so a test creates one Collection first
 * and uses the rest while it lives.
 */
#pragma once
// A program folder made at test time: the ROMs/ROMs7z folders of a few platforms,
// the three catalogs, archives packed with 7zz, and the messages the program shows.
#include "Func.h"
#include "catalog/Catalog.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace fixtures {

struct Message {
    QString text, caption;
    int flags = 0;
};

class Collection {
public:
    Collection()
    {
        oldAppDir_ = AppDir;
        // Members, tmp_ included, are built before this body runs, so the temporary path already
        // exists here; the trailing slash lets later code append folder names directly.
        AppDir = tmp_.path() + QLatin1Char('/');
        for (const char *d : {"DB", "TEMP", "LOG", "IMAGES"})
            QDir().mkpath(AppDir + QLatin1String(d));
        OpenCatalogs(AppDir);
        // Each message lands in messages and gets back whatever answer holds at that moment, so a
        // test can set the reply before triggering a message and inspect what was shown
        // afterwards.
        oldPresenter_ = SetMsgPresenter([this](const QString &text, const QString &caption, int flags) {
            messages.push_back({text, caption, flags});
            return answer;
        });
        StopFlag = false;
    }
    ~Collection()
    {
        SetMsgPresenter(oldPresenter_);
        // The catalogs are closed in the destructor body, which runs before tmp_ is destroyed and
        // deletes their folder.
        GamesDB.Close();
        SecretsDB.Close();
        LocalDB.Close();
        AppDir = oldAppDir_;
    }

    static QString Roms(int id) { return AppDir + QStringLiteral("ROMs/") + SysCode(id) + QLatin1Char('/'); }
    static QString Roms7z(int id) { return AppDir + QStringLiteral("ROMs7z/") + SysCode(id) + QLatin1Char('/'); }

    static void Write(const QString &path, const QByteArray &data)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(data);
    }

    // Packs members (path inside the archive, content) into archive with 7zz.
    void Pack(const QString &archive, const std::vector<std::pair<QString, QByteArray>> &members)
    {
        QTemporaryDir stage;
        QStringList paths;
        for (const auto &[name, data] : members) {
            Write(stage.filePath(name), data);
            paths << name;
        }
        QDir().mkpath(QFileInfo(archive).path());
        QProcess p;
        // Running 7zz inside the staging folder stores members under their relative names; a
        // relative archive path would also resolve against that folder.
        p.setWorkingDirectory(stage.path());
        p.start(QStringLiteral("7zz"), QStringList{QStringLiteral("a"), QStringLiteral("-bd"), QStringLiteral("-y"),
                                                   QStringLiteral("-mqs=off"), archive}
                                           + paths);
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    }

    static qint64 Count(const QString &sql) { return GamesDB.GetInt64(sql); }
    static QStringList Column(const QString &sql)
    {
        QStringList out;
        TSQLiteTable t = GamesDB.GetTable(sql);
        for (; !t.Eof(); t.Next())
            out << t.FieldAsString(0);
        return out;
    }
    // Lines appended to LOG/error.log so far.
    static QString ErrorLog()
    {
        QFile f(AppDir + QStringLiteral("LOG/error.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    std::vector<Message> messages;
    int answer = ID_YES;

private:
    QTemporaryDir tmp_;
    QString oldAppDir_;
    MsgPresenter oldPresenter_;
};

// An iNES image: 16-byte header, PRG and CHR banks.
inline QByteArray INes(int mapper, int prgBanks, int chrBanks)
{
    QByteArray h("NES\x1a", 4);
    h.append(char(prgBanks));
    h.append(char(chrBanks));
    // Byte 6 holds the mapper's low nibble in its upper half and byte 7 holds its high nibble, so
    // mapper 0x12 gives 0x20 and 0x10; with 2 PRG and 1 CHR banks the body is 2*16384+8192 = 40960
    // bytes after the 16-byte header.
    h.append(char((mapper & 0x0f) << 4));
    h.append(char(mapper & 0xf0));
    h.append(8, '\0');
    return h + QByteArray(prgBanks * 16384 + chrBanks * 8192, '\x5a');
}

} // namespace fixtures
