// Sync and list benchmark: N generated 7z archives (3 members each) in one platform.
//   first sync        against one "7zz l 'dir/*.7z'" listing all of them (ratio, target <= 1.5)
//   second sync       nothing changed (target < 2 s)
//   archive view      N titles with a search term matching all, button to last row (target < 1 s)
//   file view         3N files with a search term (target < 1 s)
//   memory            resident size with the 3N file rows shown (target < 300 MB)
// Usage: vantorel_sync_list_bench [titles] [screenshot folder]
// BENCH_NO_WINDOW=1 times the syncs without the window (no status texts or repaints).
#include "BenchArchive.h"
#include "Func.h"
#include "browse/ListModel.h"
#include "browse/ShowFiles.h"
#include "catalog/Catalog.h"
#include "frmMain.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"
#include "sync/Sync.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <cstdio>

namespace {
constexpr int SNES = 2;

void Pack(const QString &path, int n)
{
    const char *names[] = {"%1 (U).sfc", "%1 (E).sfc", "%1.txt"};
    bench::Members members;
    for (int m = 0; m < 3; ++m)
        members.emplace_back(
            QString::fromLatin1(names[m]).arg(QStringLiteral("Game %1").arg(n, 5, 10, QLatin1Char('0'))).toUtf8(),
            QByteArray(256 + m * 100 + n % 97, char('a' + (n + m) % 26)));
    bench::WriteArchive(path, members);
}

qint64 RssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// From the click to the finishing step of the list build.
double TimeList(QAbstractButton *button)
{
    QElapsedTimer t;
    t.start();
    button->click();
    while (ShowFilesRunning > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return t.nsecsElapsed() / 1e9;
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int N = argc > 1 ? atoi(argv[1]) : 20000;
    const QString shots = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    SetMsgPresenter([](const QString &text, const QString &, int) {
        std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
        return int(ID_YES);
    });

    QTemporaryDir tmp;
    AppDir = tmp.path() + QLatin1Char('/');
    for (const char *d : {"DB", "TEMP", "LOG", "IMAGES/SNES", "ROMs/SNES", "ROMs7z/SNES"})
        QDir().mkpath(AppDir + QLatin1String(d));
    const QString dir = AppDir + QStringLiteral("ROMs7z/SNES/");
    QElapsedTimer gen;
    gen.start();
    for (int i = 0; i < N; ++i)
        Pack(dir + QStringLiteral("Game %1.7z").arg(i, 5, 10, QLatin1Char('0')), i);
    std::printf("generated %d archives in %.1f s\n", N, gen.elapsed() / 1000.0);

    // Floor: one 7zz process listing every archive.
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral("7zz"), {QStringLiteral("l"), QStringLiteral("-bd"), dir + QStringLiteral("*.7z")});
    p.waitForFinished(-1);
    const double floor = t.nsecsElapsed() / 1e9;

    OpenCatalogs(AppDir);
    // The window is up during the sync: status texts, progress bars and event processing count.
    TMainForm form;
    MainForm = &form;
    AddPlatformEntry(form.cbbPlatform, SysName(SNES), SNES);
    form.cbbPlatform->setCurrentIndex(1);
    form.resize(1258, 694);
    form.show();
    QCoreApplication::processEvents();

    if (qEnvironmentVariableIsSet("BENCH_NO_WINDOW"))
        MainForm = nullptr;
    t.restart();
    const int rows = Sync7z(SNES);
    const double first = t.nsecsElapsed() / 1e9;
    t.restart();
    const int rows2 = Sync7z(SNES);
    const double second = t.nsecsElapsed() / 1e9;
    MainForm = &form;
    std::printf("7zz l (floor):  %.3f s (exit %d)\n", floor, p.exitCode());
    std::printf("first sync:     %.3f s, %d member rows, ratio %.2f (target <= 1.5)\n", first, rows, first / floor);
    std::printf("second sync:    %.3f s, %d member rows (target < 2 s)\n", second, rows2);

    form.cbbSearch->setCurrentText(QStringLiteral("game"));
    const double archive = TimeList(form.btnSearch);
    std::printf("archive view:   %.3f s for %d rows (target < 1 s)\n", archive, form.gamesModel->rowCount());
    if (!shots.isEmpty()) {
        form.lvGames->setCurrentIndex(form.gamesModel->index(1, 0));
        QCoreApplication::processEvents();
        form.grab().save(shots + QStringLiteral("/archive_view.png"));
    }

    const double files = TimeList(form.rbFiles);
    std::printf("file view:      %.3f s for %d rows (target < 1 s)\n", files, form.gamesModel->rowCount());
    std::printf("memory:         %lld MB resident with %d rows shown (target < 300 MB)\n", RssKb() / 1024,
                form.gamesModel->rowCount());
    if (!shots.isEmpty()) {
        form.cbbSearch->setCurrentText(QStringLiteral("00042 (U)"));
        TimeList(form.btnSearch);
        QCoreApplication::processEvents();
        form.grab().save(shots + QStringLiteral("/file_view_search.png"));
    }
    MainForm = nullptr;
    return 0;
}
