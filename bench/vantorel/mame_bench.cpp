// MAME list benchmark: a generated XML list of S sets with R roms each.
//   import            against a bare QXmlStreamReader read of the same file (ratio, target <= 2)
//   import memory     peak resident size during the import (target < 150 MB)
//   sync              A set archives present, both steps, window up (target < 3 s)
// Then lists the MAME platform in the window and saves a screenshot.
// Usage: vantorel_mame_bench [sets] [roms per set] [archives] [screenshot folder]
#include "Func.h"
#include "browse/ListModel.h"
#include "browse/ShowFiles.h"
#include "catalog/Catalog.h"
#include "frmMain.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"
#include "sync/Mame.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QXmlStreamReader>
#include <cstdio>
#include <ctime>

namespace {
// CPU seconds of this process: on a shared, loaded machine the wall clock mostly measures the others.
double CpuSeconds()
{
    // CLOCK_PROCESS_CPUTIME_ID counts the processor time of all the process's threads together.
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Wall and processor seconds of one measured step.
struct TTimes {
    double wall = 0, cpu = 0;
};

// Returns the first number after key in /proc/self/status, in kB: "VmHWM:   123456 kB" gives
// 123456. Returns -1 when the file cannot be read or no line starts with key.
qint64 StatusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Resets the peak resident size the kernel keeps for this process.
void ResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

QString SetName(int i)
{
    // Five digits padded with zeros, so 42 gives "set00042".
    return QStringLiteral("set%1").arg(i, 5, 10, QLatin1Char('0'));
}

// Every fourth set is a clone of the parent before it; one in 500 is a BIOS set.
void WriteList(const QString &path, int sets, int roms)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray out;
    out += "<?xml version=\"1.0\"?>\n<datafile>\n<header><name>Generated</name></header>\n";
    // parent holds the latest set with i % 4 == 0: sets 1 to 3 are clones of set 0, and sets 5 to
    // 7 clones of set 4.
    int parent = 0;
    for (int i = 0; i < sets; ++i) {
        const QByteArray name = SetName(i).toLatin1();
        out += "\t<game name=\"" + name + "\"";
        if (i % 4 != 0)
            out += " cloneof=\"" + SetName(parent).toLatin1() + "\" romof=\"" + SetName(parent).toLatin1() + "\"";
        else
            parent = i;
        // Sets 1, 501, 1001 and so on are marked as BIOS, and they are also clones, since none of
        // them is a multiple of 4.
        if (i % 500 == 1)
            out += " isbios=\"yes\"";
        // The &quot; entities and the apostrophe give the parser escaped and quoted text to
        // handle; years run from 1980 to 1999.
        out += ">\n\t\t<description>Game &quot;" + QByteArray::number(i) + "&quot; (rev " + QByteArray::number(i % 7)
            + ")</description>\n\t\t<year>19" + QByteArray::number(80 + i % 20)
            + "</year>\n\t\t<manufacturer>Maker's " + QByteArray::number(i % 97) + "</manufacturer>\n";
        // Rom sizes cycle through 64, 128 and 256 KiB with r % 3. The offset is r times 65536 in
        // hex.
        for (int r = 0; r < roms; ++r)
            out += "\t\t<rom name=\"" + name + "_" + QByteArray::number(r) + ".bin\" size=\"" + QByteArray::number(65536 << (r % 3))
                + "\" crc=\"" + QByteArray::number(quint32(i * 2654435761u + r), 16).rightJustified(8, '0')
                + "\" sha1=\"" + QByteArray::number(quint64(i) * 11400714819323198485ull + r, 16).rightJustified(40, '0')
                + "\" region=\"maincpu\" status=\"good\" offset=\"" + QByteArray::number(r * 65536, 16) + "\"/>\n";
        out += "\t\t<chip type=\"cpu\" tag=\"maincpu\" name=\"Z80\" clock=\"3072000\"/>\n"
               "\t\t<chip type=\"audio\" tag=\"speaker\" name=\"Speaker\"/>\n"
               "\t\t<input players=\"2\" buttons=\"2\" coins=\"2\"><control type=\"joy\" ways=\"8\"/></input>\n";
        out += "\t\t<driver status=\"good\" emulation=\"good\" color=\"good\" sound=\"good\" savestate=\"supported\"/>\n"
               "\t\t<display type=\"raster\" rotate=\"0\" width=\"288\" height=\"224\" refresh=\"60.606061\"/>\n\t</game>\n";
        // Writes the buffer out once it passes 1 MiB, so building the list never holds the whole
        // file in memory.
        if (out.size() > (1 << 20)) {
            f.write(out);
            out.clear();
        }
    }
    out += "</datafile>\n";
    f.write(out);
}

TTimes BareRead(const QString &path)
{
    QElapsedTimer t;
    t.start();
    const double cpu = CpuSeconds();
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&f);
    qint64 tokens = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        ++tokens;
    }
    const TTimes s{t.nsecsElapsed() / 1e9, CpuSeconds() - cpu};
    // An error, or an empty read, is printed but the times are still returned.
    if (xml.hasError() || tokens == 0)
        std::printf("bare read error: %s\n", xml.errorString().toUtf8().constData());
    return s;
}
} // namespace

int main(int argc, char **argv)
{
    // Falls back to the offscreen platform when no display or platform is set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int S = argc > 1 ? atoi(argv[1]) : 50000;
    const int R = argc > 2 ? atoi(argv[2]) : 7;
    const int A = argc > 3 ? atoi(argv[3]) : 20000;
    const QString shots = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    SetMsgPresenter([](const QString &text, const QString &, int) {
        std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
        // Questions are answered yes, so any question raised during the import or sync goes ahead.
        return int(ID_YES);
    });

    QTemporaryDir tmp;
    AppDir = tmp.path() + QLatin1Char('/');
    for (const char *d : {"DB", "TEMP", "LOG", "IMAGES", "ROMs7z/MAME"})
        QDir().mkpath(AppDir + QLatin1String(d));
    const QString list = AppDir + QStringLiteral("list.xml");
    WriteList(list, S, R);
    std::printf("list: %d sets, %d roms, %.1f MB\n", S, S * R, QFileInfo(list).size() / 1048576.0);
    OpenCatalogs(AppDir);

    // The first, untimed read fills the page cache, so the timed read and the import both read
    // from memory.
    BareRead(list); // both runs read from the page cache
    const TTimes floor = BareRead(list);
    // The peak is reset just before the import, so VmHWM read right after it reflects the import
    // rather than the writing of the list.
    ResetPeak();
    const qint64 before = StatusKb("VmRSS:");
    QElapsedTimer t;
    t.start();
    const double cpu = CpuSeconds();
    QString current;
    const int sets = ImportMameList(list, {}, current);
    const TTimes import{t.nsecsElapsed() / 1e9, CpuSeconds() - cpu};
    const qint64 peak = StatusKb("VmHWM:");
    std::printf("bare XML read:  %.3f s wall, %.3f s CPU\n", floor.wall, floor.cpu);
    std::printf("import:         %.3f s wall, %.3f s CPU, %d sets, ratio %.2f wall, %.2f CPU (target <= 2)\n",
                import.wall, import.cpu, sets, import.wall / floor.wall, import.cpu / floor.cpu);
    std::printf("import memory:  peak %lld MB resident (%lld MB before) (target < 150 MB)\n", peak / 1024,
                before / 1024);

    // Archives: the first A sets (parents, clones and a few BIOS sets), names in upper case now and then.
    for (int i = 0; i < A; ++i) {
        QString n = SetName(i);
        // Every tenth archive name is written in upper case, for example SET00000.
        if (i % 10 == 0)
            n = n.toUpper();
        QFile f(AppDir + QStringLiteral("ROMs7z/MAME/") + n + QStringLiteral(".7z"));
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(64 + i % 200, 'z'));
    }

    TMainForm form;
    MainForm = &form;
    AddPlatformEntry(form.cbbPlatform, SysName(PlatformMAME), PlatformMAME);
    // Selects the last combo entry, the MAME platform just added.
    form.cbbPlatform->setCurrentIndex(form.cbbPlatform->count() - 1);
    form.resize(1258, 694);
    form.show();
    QCoreApplication::processEvents();

    t.restart();
    const double syncCpu = CpuSeconds();
    const int rows = form.SyncMame();
    const double sync = t.nsecsElapsed() / 1e9;
    std::printf("sync CPU:       %.3f s\n", CpuSeconds() - syncCpu);
    std::printf("sync:           %.3f s, %d archives, %d member rows, %lld titles (target < 3 s)\n", sync, A, rows,
                GamesDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM games_7z WHERE platform = 23")));

    if (!shots.isEmpty()) {
        form.btnSearch->click();
        QElapsedTimer w;
        w.start();
        // Unlike a fixed wait, this loop stops as soon as ShowFilesRunning reaches zero, or after
        // 60 s.
        while (ShowFilesRunning > 0 && w.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        form.lvGames->setCurrentIndex(form.gamesModel->index(2, 0));
        // Selecting the index alone is followed by a direct call of the selection handler.
        form.lvGamesSelectItem();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        form.grab().save(shots + QStringLiteral("/mame_list.png"));
        std::printf("listed:         %d MAME titles, screenshot %s/mame_list.png\n", form.gamesModel->rowCount(),
                    shots.toUtf8().constData());
    }
    // Cleared before form is destroyed, so the global never points at a freed window.
    MainForm = nullptr;
    return 0;
}
