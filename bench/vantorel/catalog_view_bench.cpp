// Catalog view benchmark: N releases in cat_temp for one platform (2 or 3 per game).
//   floor            the catalog statement alone, read whole (the same SQL the list builder runs)
//   catalog view     click on "Каталог" to the finishing step and the first paint (target < 1 s)
//   expanded         the same with "Всегда разворачивать каталог"
//   memory           resident size with the tree shown
// Usage: vantorel_catalog_view_bench [releases] [screenshot folder]
#include "Func.h"
#include "browse/CatalogModel.h"
#include "browse/ListQuery.h"
#include "browse/ShowFiles.h"
#include "catalog/Catalog.h"
#include "frmMain.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <cstdio>
#include <ctime>

namespace {
constexpr int SNES = 2;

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

QString LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2) : QString();
}

// Processor time of the whole process (every thread): on a busy machine it says what the wall
// clock cannot.
double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

double lastCpu = 0;

// From the click to the finishing step of the build and the paint after it.
double TimeView(TMainForm &form, QAbstractButton *button)
{
    QElapsedTimer t;
    const double cpu = CpuSeconds();
    t.start();
    button->click();
    while (ShowFilesRunning > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    form.vtCat->viewport()->repaint();
    lastCpu = CpuSeconds() - cpu;
    return t.nsecsElapsed() / 1e9;
}

void Fill(int n)
{
    static const char *regions[] = {"US", "EU", "JP"};
    static const char *genres[] = {"Action", "Puzzle", "RPG", "Sports"};
    LocalDB.BeginTransaction();
    TSQLitePrepared ins(LocalDB, QStringLiteral("INSERT INTO cat_temp(name,cname,year,publisher,region,productid,genre,platform)"
                                                "VALUES(?,?,?,?,?,?,?,?)"));
    int made = 0;
    for (int g = 0; made < n; ++g) {
        const QString cname = QStringLiteral("Game %1").arg(g, 6, 10, QLatin1Char('0'));
        const int releases = 2 + g % 2; // 2 or 3: 2.5 on average
        for (int r = 0; r < releases && made < n; ++r, ++made)
            ins.Exec({cname + QStringLiteral(" (%1)").arg(QLatin1String(regions[r])), cname,
                      QString::number(1985 + g % 20), QStringLiteral("Publisher %1 / Studio %2").arg(g % 300).arg(g % 70),
                      QLatin1String(regions[r]), QStringLiteral("SHVC-%1").arg(g, 5, 10, QLatin1Char('0')),
                      QLatin1String(genres[g % 4]), SNES});
    }
    LocalDB.Commit();
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int N = argc > 1 ? atoi(argv[1]) : 100000;
    const QString shots = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    SetMsgPresenter([](const QString &text, const QString &, int) {
        std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
        return int(ID_YES);
    });
    std::printf("load average at start: %s (cores: %d)\n", LoadAverage().toUtf8().constData(), QThread::idealThreadCount());

    QTemporaryDir tmp;
    AppDir = tmp.path() + QLatin1Char('/');
    for (const char *d : {"DB", "TEMP", "LOG", "IMAGES/SNES/CAT"})
        QDir().mkpath(AppDir + QLatin1String(d));
    OpenCatalogs(AppDir);
    Fill(N);

    TMainForm form;
    MainForm = &form;
    AddPlatformEntry(form.cbbPlatform, SysName(SNES), SNES);
    form.cbbPlatform->setCurrentIndex(1);
    form.resize(1258, 694);
    form.show();
    QCoreApplication::processEvents();

    // Floor: the statement the list builder runs, read whole.
    TListFilter flt = ReadListFilter(&form);
    flt.mode = lmCat;
    const TListQuery q = BuildListQuery(flt);
    QElapsedTimer t;
    t.start();
    const double floorCpu = CpuSeconds();
    const int rows = LocalDB.GetTable(q.sql).Count();
    const double floor = t.nsecsElapsed() / 1e9;
    std::printf("statement (floor): %.3f s for %d rows, processor %.3f s\n", floor, rows, CpuSeconds() - floorCpu);

    const double view = TimeView(form, form.rbCat);
    std::printf("catalog view:      %.3f s for %d nodes, %d top-level, ratio %.2f (target < 1 s), processor %.3f s\n", view,
                form.catModel->nodeCount(), form.catModel->rowCount(), view / floor, lastCpu);
    std::printf("memory:            %lld MB resident with the tree shown\n", RssKb() / 1024);

    form.findChild<QCheckBox *>(QStringLiteral("chkCatExpand"))->setChecked(true);
    const double expanded = TimeView(form, form.btnSearch);
    std::printf("expanded:          %.3f s, ratio %.2f, processor %.3f s\n", expanded, expanded / floor, lastCpu);
    std::printf("load average at end: %s\n", LoadAverage().toUtf8().constData());

    if (!shots.isEmpty()) {
        form.vtCat->setCurrentIndex(form.catModel->index(1, 0, form.catModel->index(2, 0)));
        QCoreApplication::processEvents();
        form.grab().save(shots + QStringLiteral("/catalog_view.png"));
    }
    MainForm = nullptr;
    return 0;
}
