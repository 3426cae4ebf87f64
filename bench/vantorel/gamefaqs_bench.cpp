// A GameFAQs data run (information only) over a local site of one platform against a catalog
// of the same size, beside the fetch floor: the same pages fetched by the same page client
// with no matching and no writing, on the same kind of worker. After one untimed pass, the floor
// is taken before and after the run.
// Usage: vantorel_gamefaqs_bench [titles]
#include "Func.h"
#include "LocalHttpServer.h"
#include "catalog/Catalog.h"
#include "metadata/Scrapers.h"
#include "metadata/WebSources.h"
#include "shell/Platforms.h"
#include "shell/Settings.h"
#include "shell/IniFile.h"
#include "update/Hosts.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace {
// Twenty words give 400 word pairs; the number Pair appends keeps every name unique past that.
const char *const words[] = {"Dragon", "Quest", "Star", "Force", "Mega", "Blade", "Turbo", "Ninja", "Space", "Hunter",
                             "Castle", "Racer", "Storm", "Legend", "Metal", "Rogue", "Shadow", "Ultra", "Crystal", "Knight"};

// Site title and catalog name of game i; the pairs need each of the matching forms.
QPair<QString, QString> Pair(int i)
{
    // For example, i = 21 gives "Quest Quest 21", and since 21 % 4 is 1 the catalog name becomes
    // "Quest Quest 21 (USA) [!]".
    const QString base = QString::fromLatin1(words[i % 20]) + QLatin1Char(' ') + QString::fromLatin1(words[(i / 20) % 20])
        + QStringLiteral(" %1").arg(i);
    // The four forms cycle through i % 4: identical names, extra tags on the catalog side, "Part
    // 2" against "Part II", and "R.B.I." against "RBI".
    switch (i % 4) {
    case 0: return {base, base};
    case 1: return {base, base + QStringLiteral(" (USA) [!]")};
    case 2: return {base + QStringLiteral(" Part 2"), base + QStringLiteral(" Part II")};
    default: return {QStringLiteral("R.B.I. ") + base, QStringLiteral("RBI ") + base};
    }
}

// The link /nes/<i>-game is the same base under which main routes that title's data page, with
// /data appended.
QByteArray Row(int i, const QString &title)
{
    return "<tr><td class=\"rtitle\"><a href=\"/nes/" + QByteArray::number(i) + "-game\">" + title.toUtf8()
           + "</a></td><td class=\"rmain\">FAQs</td></tr>";
}

// The page count is written with at least two digits, so a last page of 5 reads "05". main rejects
// runs needing more than two digits.
QByteArray ListPage(int last, const QByteArray &rows)
{
    return "<html><body><div class=\"paginate\"><select><option>Page 1 of " + QByteArray::number(last).rightJustified(2, '0')
           + "</option> <li><a href=\"/nes/category/999-all?page=1\">Next Page</a></li></select></div><table>" + rows
           + "</table></body></html>";
}

// Two releases, JP dated 88 and US dated 89, with publisher "Maker n" and developer "Studio n".
// For i = 5 the dates are 03/06/88 and 10/15/89. main's check looks for year 1989 and a publisher
// matching "Maker % / Studio %".
QByteArray DataPage(int i, const QString &title)
{
    const QByteArray t = title.toUtf8(), n = QByteArray::number(i);
    auto release = [&](const QByteArray &region, const QByteArray &company, const QByteArray &date) {
        return "<tr><td class=\"cbox\" rowspan=\"2\"><a href=\"/nes/" + n + "-game/boxes\"><img class=\"img100\" alt=\"\" "
               "src=\"http://127.0.0.1/box/" + n + "/" + region + "_thumb.jpg\" /></a></td><td class=\"ctitle\" colspan=\"6\"><b>" + t
               + "</b></td></tr><tr><td class=\"cregion\">" + region + "</td><td class=\"datacompany\"><a href=\"/company/" + n
               + ".html\">" + company + "</a></td><td class=\"datapid\">PID-" + n + "</td><td class=\"datapid\">&nbsp;</td>"
               "<td class=\"cdate\">" + date + "</td><td class=\"datarating\">E</td></tr>\r\n";
    };
    // The 600 spaces pad every data page by the same amount of text to be read past.
    return "<html><body><h1 class=\"page-title\"><a href=\"/nes/" + n + "-game\">" + t + "</a></h1><table>"
           + release("JP", "Maker " + n, "03/0" + QByteArray::number(i % 9 + 1) + "/88")
           + release("US", "Maker " + n, "10/1" + QByteArray::number(i % 9) + "/89")
           + "</table><div class=\"pod\"><dl><dt>Genre:</dt><dd>Action &gt; Platformer</dd><dt>Developer:</dt><dd><a href=\"/company/d"
           + n + "\">Studio " + n + "</a></dd><dt>Number of Players:</dt><dd>1</dd></dl></div></div><div class=\"pod\">"
           + QByteArray(600, ' ') + "</div></body></html>";
}

// Starts th and runs this thread's event loop until it ends, as the window does during a run
// (the worker's window steps are calls queued to this thread).
void RunToEnd(QThread *th)
{
    QEventLoop loop;
    // The connection is made before start, so a thread that ends quickly still quits the loop.
    QObject::connect(th, &QThread::finished, &loop, &QEventLoop::quit);
    th->start();
    loop.exec();
    // wait makes sure the thread has fully returned before the caller destroys it.
    th->wait();
}

QString Load()
{
    // Returns the first three fields of /proc/loadavg (the 1, 5 and 15 minute averages), or "?"
    // when the file cannot be read.
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2) : QStringLiteral("?");
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Never fewer than 100 titles; the default is 5000.
    const int titles = argc > 1 ? qMax(100, atoi(argv[1])) : 5000;
    const int perPage = 100;
    // last is the zero-based index of the last list page: 5000 titles give 49, that is 50 pages;
    // 10001 titles give 100 and are rejected.
    const int last = (titles - 1) / perPage;
    if (last > 99) {
        std::fprintf(stderr, "at most 10000 titles (two digits of page number)\n");
        return 1;
    }
    QTemporaryDir tmp;
    AppDir = tmp.path() + QLatin1Char('/');
    for (const char *d : {"DB", "CFG", "TEMP", "LOG", "IMAGES"})
        QDir().mkpath(AppDir + QLatin1String(d));
    OpenCatalogs(AppDir);
    LocalHttpServer server;
    OpenSettingsFile(AppDir, QStringLiteral("Default"));
    // Points the GameFAQs host setting at the local server, so every page the run asks for is
    // served by server.
    SettingsFile->WriteString(HostsSection(), HostKey(Host::GameFAQs), server.Url(QString()));

    // the site and the catalog
    QStringList paths{QStringLiteral("/nes/category/999-all")};
    HttpRoute r;
    // The unpaged category address is routed first, with a list page holding no rows.
    r.body = ListPage(last, {});
    server.Route("/nes/category/999-all", r);
    GamesDB.BeginTransaction();
    for (int page = 0; page <= last; ++page) {
        QByteArray rows;
        for (int i = page * perPage; i < qMin(titles, (page + 1) * perPage); ++i) {
            const auto [title, name] = Pair(i);
            rows += Row(i, title);
            r.body = DataPage(i, title);
            server.Route("/nes/" + QByteArray::number(i) + "-game/data", r);
            // Each games row points at its games_7z title through the row id just inserted, all on
            // platform 1.
            GamesDB.ExecSQL(QStringLiteral("INSERT INTO games_7z(name,platform)VALUES(?,1)"), {name});
            GamesDB.ExecSQL(QStringLiteral("INSERT INTO games(id_z7,name,platform)VALUES(?,?,1)"), {GamesDB.LastInsertRowID(), name});
        }
        r.body = ListPage(last, rows);
        const QByteArray list = "/nes/category/999-all?page=" + QByteArray::number(page);
        server.Route(list, r);
        paths << QString::fromLatin1(list);
    }
    GamesDB.Commit();
    // paths ends up as the category page, every list page, then every data page. For 5000 titles
    // that is 1 + 50 + 5000 = 5051, and the exit code requires the run to make exactly that many
    // requests.
    for (int i = 0; i < titles; ++i)
        paths << QStringLiteral("/nes/%1-game/data").arg(i);

    const QString host = server.Url(QString());
    qint64 bytes = 0;
    StopFlag = false;
    // The floor runs on the same worker as the run, through the same page client: a source
    // plugged in at the local database's index that only fetches.
    SetScrapSource(6, [&](TScarpers &w, int) {
        bytes = 0;
        TScrapHttp *http = w.CreateHTTP(host);
        for (const QString &p : paths)
            bytes += http->Get(p).size();
        w.FreeHTTP();
        return QString();
    });
    // Runs one scraper pass with a single source on platform 1; source 0 is the GameFAQs source,
    // any other is the floor.
    auto work = [&](int source) {
        TScrapSteps steps;
        steps.prepare = [source](TScrapOptions &o) {
            o.platforms = {1};
            o.sources = {{source, source == 0 ? QStringLiteral("GameFAQs") : QStringLiteral("floor")}};
        };
        TScarpers w(true, steps);
        QElapsedTimer t;
        t.start();
        RunToEnd(&w);
        return t.elapsed();
    };
    auto floor = [&] { return work(6); };

    std::printf("site: %d titles on %d list pages, catalog: %d names, platform NES, information only\n", titles, last + 1, titles);
    // one untimed pass first: the first walk over the site pays for warming the server and the heap
    const qint64 warm = floor();
    std::printf("warm-up pass: %lld ms (not counted)\n", (long long)warm);
    const QString load0 = Load();
    const qint64 floor1 = floor();
    std::printf("fetch floor 1: %lld ms for %lld pages, %.1f MB (load %s)\n", (long long)floor1, (long long)paths.size(),
                bytes / 1e6, qPrintable(load0));
    // Requests are counted before the run, so runRequests covers only the run's own requests.
    const int before = int(server.Requests().size());

    RegisterWebSources();
    QStringList report;
    QStringList log;
    TScrapSteps steps;
    steps.prepare = [](TScrapOptions &o) {
        o.platforms = {1};
        o.sources = {{0, QStringLiteral("GameFAQs")}};
    };
    steps.report = [&report](const QStringList &lines, bool) { report = lines; };
    steps.logLine = [&log](const QString &l) { log << l; };
    const QString load1 = Load();
    TScarpers w(true, steps);
    QElapsedTimer t;
    t.start();
    RunToEnd(&w);
    const qint64 run = t.elapsed();
    const int runRequests = int(server.Requests().size()) - before;
    // A row counts as filled only when it got the US release's year and the publisher joined with
    // the developer.
    const qint64 filled = GamesDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM games_7z WHERE year = '1989' AND publisher LIKE 'Maker % / Studio %'"));
    std::printf("run: %lld ms, %d requests, %lld of %d rows filled (load %s)\n", (long long)run, runRequests, (long long)filled, titles,
                qPrintable(load1));
    for (const QString &l : report)
        std::printf("  report: %s\n", qPrintable(l));
    for (const QString &l : log.mid(0, 5))
        std::printf("  log: %s\n", qPrintable(l));

    const QString load2 = Load();
    const qint64 floor2 = floor();
    std::printf("fetch floor 2: %lld ms (load %s)\n", (long long)floor2, qPrintable(load2));
    // For example, a 1200 ms run against floors of 900 and 1100 ms gives 1200 / 1000 = 1.2, which
    // is met.
    const double ratio = double(run) / ((floor1 + floor2) / 2.0);
    std::printf("ratio run / mean floor: %.3f (limit 1.5): %s\n", ratio, ratio <= 1.5 ? "met" : "NOT met");
    UnregisterWebSources();
    SetScrapSource(6, {});
    // The ratio is only printed; the exit code depends on every row being filled and the request
    // count matching paths.
    return filled == titles && runRequests == paths.size() ? 0 : 3;
}
