// A picture of the game list with its "DAT" column over a small collection of three platforms,
// checked against generated DATs, and the head of one platform's report (run under Xvfb).
// Usage: vantorel_dat_shots <picture file>
#include "BenchArchive.h"
#include "Func.h"
#include "browse/ShowFiles.h"
#include "catalog/Catalog.h"
#include "frmMain.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"
#include "shell/Startup.h"
#include "sync/Sync.h"
#include "verify/DatVerify.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QWindow>
#include <cstdio>
#include <zlib.h>

namespace {
// Writes an archive at path holding the single member name with data, in bench::WriteArchive's
// default archive kind.
void Pack(const QString &path, const QByteArray &name, const QByteArray &data)
{
    bench::WriteArchive(path, {{name, data}});
}

// One title of the collection. The archive file and its one member are both named after title,
// while a DAT entry, if any, is named after game. Titles whose two names differ therefore reach
// the DAT check under a name the DAT does not use.
struct Title {
    const char *title, *game; // game: the DAT's name; empty: not in the DAT
    const char *status = "";  // "baddump"
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    InitResources();
    const QString shot = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("dat-column.png");
    QTemporaryDir tmp;
    // Everything the run writes goes under the temporary folder and is removed when tmp is
    // destroyed. The trailing slash is needed because later paths are appended to AppDir directly.
    AppDir = tmp.path() + QLatin1Char('/');
    for (const char *d : {"DB", "TEMP", "LOG", "IMAGES"})
        QDir().mkpath(AppDir + QLatin1String(d));
    // Messages are printed to stderr and answered OK at once, so no dialog can block the
    // unattended run.
    SetMsgPresenter([](const QString &text, const QString &, int) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        return int(ID_OK);
    });
    OpenCatalogs(AppDir);

    const struct {
        int platform;
        const char *datName;
        std::vector<Title> titles;
    } sets[] = {
        {1, "Nintendo - Nintendo Entertainment System",
         {{"Balloon Fight (USA)", "Balloon Fight (USA)"}, {"ducktales", "DuckTales (USA)"},
          {"Excitebike (Japan, USA)", "Excitebike (Japan, USA)"}, {"my hack", ""}}},
        {2, "Nintendo - Super Nintendo Entertainment System",
         {{"F-Zero (USA)", "F-Zero (USA)"}, {"Pilotwings (USA)", "Pilotwings (USA)"},
          {"super metroid", "Super Metroid (Japan, USA) (En,Ja)"}, {"Star Fox (USA)", "Star Fox (USA)", "baddump"},
          {"translation patch", ""}}},
        {6, "Sega - Mega Drive - Genesis",
         {{"Ecco the Dolphin (USA, Europe)", "Ecco the Dolphin (USA, Europe)"}, {"sonic 2", "Sonic The Hedgehog 2 (World)"},
          {"Columns (World)", "Columns (World)"}}},
    };
    QStringList report;
    // seed is shared by every title of every platform and advances once per title, so each image
    // gets a different fill byte within the first 26 titles, and with it a different CRC.
    int seed = 1;
    for (const auto &s : sets) {
        const QString dir = AppDir + QStringLiteral("ROMs7z/") + SysCode(s.platform) + QLatin1Char('/');
        QDir().mkpath(dir);
        QString dat = QStringLiteral("clrmamepro (\n\tname \"%1\"\n\tversion 20261214\n)\n\n").arg(QString::fromUtf8(s.datName));
        for (const Title &t : s.titles) {
            const QByteArray data(4096 + seed * 17, char('a' + seed++ % 26));
            // The member inside the archive is title plus .bin, while the DAT's rom is game plus
            // .bin.
            Pack(dir + QString::fromUtf8(t.title) + QStringLiteral(".7z"), QByteArray(t.title) + ".bin", data);
            // A title with an empty game gets an archive but no DAT entry.
            if (!*t.game)
                continue;
            // The CRC is zlib's crc32 over exactly the bytes packed, written as 8 lowercase hex
            // digits padded with zeros.
            const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
            // The fourth argument adds " flags baddump" only for a title with a status, here Star
            // Fox.
            dat += QStringLiteral("game (\n\tname \"%1\"\n\trom ( name \"%1.bin\" size %2 crc %3%4 )\n)\n\n")
                       .arg(QString::fromUtf8(t.game))
                       .arg(data.size())
                       .arg(crc, 8, 16, QLatin1Char('0'))
                       .arg(*t.status ? QStringLiteral(" flags ") + QString::fromUtf8(t.status) : QString());
        }
        // and a game the collection lacks
        dat += QStringLiteral("game (\n\tname \"Missing Game (Europe)\"\n\trom ( name \"m.bin\" size 10 crc 0badf00d )\n)\n");
        const QString datFile = AppDir + SysCode(s.platform) + QStringLiteral(".dat");
        QFile f(datFile);
        f.open(QIODevice::WriteOnly);
        f.write(dat.toUtf8());
        f.close();
        // The sync runs before the check, so the catalog already holds this platform's archives
        // when RunDatCheck reads it.
        Sync7z(s.platform);
        // stop is never set, so each check runs to its end.
        std::atomic_bool stop{false};
        const TDatPlatformResult r = RunDatCheck(s.platform, {datFile}, {}, &stop);
        // Only the second platform's report is printed, as the head of one report.
        if (s.platform == 2) {
            QFile rep(r.report);
            rep.open(QIODevice::ReadOnly);
            std::printf("%s:\n%s\n", r.report.toUtf8().constData(), rep.readAll().constData());
        }
    }

    TMainForm form;
    MainForm = &form;
    for (const auto &s : sets)
        AddPlatformEntry(form.cbbPlatform, SysName(s.platform), s.platform);
    form.cbbPlatform->setCurrentIndex(0);
    form.resize(1600, 750);
    form.show();
    // Waits at most 50 rounds of 20 ms for the window to be exposed before searching.
    for (int i = 0; i < 50 && !form.windowHandle()->isExposed(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    form.btnSearch->click();
    QElapsedTimer t;
    t.start();
    // Pumps events for at least 500 ms and until ShowFilesRunning falls to zero, but gives up
    // after 20 s.
    while ((ShowFilesRunning > 0 || t.elapsed() < 500) && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    form.lvGames->setCurrentIndex(form.gamesModel->index(8, 0));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    // Exits with 1 if the picture cannot be saved.
    if (!form.grab().save(shot))
        return 1;
    std::printf("picture: %s\n", shot.toUtf8().constData());
    // The global is cleared before form goes out of scope, so it never points at a destroyed
    // window.
    MainForm = nullptr;
    return 0;
}
