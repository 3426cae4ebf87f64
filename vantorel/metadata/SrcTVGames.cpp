// TV-Games: one list page per platform, year and publisher from the file-info blocks of a
// game page (only where the catalog has none), screenshots filed by the name's first letter.
#include "metadata/SrcTVGames.h"
#include "metadata/WebSources.h"

#include "Func.h"
#include "catalog/Catalog.h"
#include "metadata/Artwork.h"
#include "metadata/NameIndex.h"
#include "metadata/ScrapText.h"
#include "metadata/Scrapers.h"
#include "shell/Platforms.h"
#include "update/Hosts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <vector>

namespace {

// The site's path segment for a platform id. Any other id gives an empty string, which GetTVGames
// passes to SkipPlatform as false.
QString TVGamesSiteCode(int id)
{
    switch (id) {
    case 1: return QStringLiteral("nes");
    case 2: return QStringLiteral("snes");
    case 6: return QStringLiteral("megadrive");
    case 9: return QStringLiteral("3do");
    case 10: return QStringLiteral("segacd");
    case 12: return QStringLiteral("spectrum");
    case 14: return QStringLiteral("sms");
    case 15: return QStringLiteral("tg16");
    case 17: return QStringLiteral("gg");
    default: return QString();
    }
}

// The screenshot folder of a name on the site: its first letter, or "num".
QString ShotLetter(const QString &name)
{
    // Only a lowercased first character from a to z gets its own folder: "Contra" gives "c", while
    // "1942", an empty name or a non-Latin first letter give "num".
    const QString first = name.left(1).toLower();
    return !first.isEmpty() && QStringLiteral("abcdefghijklmnopqrstuvwxyz").contains(first) ? first : QStringLiteral("num");
}

} // namespace

QStringList TVGamesListEntries(const QString &page)
{
    static const QRegularExpression title = Lazy(QStringLiteral("<div class=\"infotitle\"><a href=\"(.*?)</a></div>"));
    // Each capture reads path, the "\">" marker, then the title. Replacing the marker gives
    // "path|title", which GetTVGames splits at the first "|".
    QStringList entries = FirstCaptures(title, page);
    for (QString &entry : entries)
        entry.replace(QLatin1String("\">"), QLatin1String("|"));
    return entries;
}

QVector<TTVGamesBlock> TVGamesPageBlocks(const QString &page, bool wantYear, bool wantPublisher)
{
    static const QRegularExpression block = Lazy(QStringLiteral("<ul class=\"file-info\">(.*?)</ul>"));
    static const QRegularExpression item = Lazy(QStringLiteral("<li><span>(.*?)</li>"));
    QVector<TTVGamesBlock> out;
    for (auto b = block.globalMatch(page); b.hasNext();) {
        const QString blockText = b.next().captured(1);
        TTVGamesBlock got;
        // last carries over from item to item across both year and company items, so an empty
        // value read after a filled one leaves the block uncounted.
        QString last; // the value the block read last
        for (auto m = item.globalMatch(blockText); m.hasNext();) {
            const QString it = m.next().captured(1).trimmed();
            // A later year item in the same block replaces an earlier one. An item left empty once
            // the label is removed keeps the earlier year.
            if (it.contains(QStringLiteral("Год выпуска:")) && wantYear) {
                last = QString(it).remove(QStringLiteral("Год выпуска:</span>")).trimmed();
                if (!last.isEmpty())
                    got.year = last;
            }
            if (!wantPublisher)
                continue;
            // One item is checked for both labels. The first company becomes publisher and each
            // later different one is appended: publisher "A" then developer "B" gives "A / B",
            // while "A" twice gives "A".
            for (const char *key : {"Издатель:", "Разработчик:"}) {
                const QString k = QString::fromUtf8(key);
                if (!it.contains(k))
                    continue;
                last = QString(it).remove(k + QStringLiteral("</span>")).trimmed();
                if (last.isEmpty())
                    continue;
                if (got.publisher.isEmpty())
                    got.publisher = last;
                else if (last != got.publisher)
                    got.publisher += QStringLiteral(" / ") + last;
            }
        }
        got.counted = !last.isEmpty();
        out << got;
    }
    return out;
}

QStringList TVGamesScreens(const QString &page, const QString &folder)
{
    // The folder is escaped so its dots and slashes match literally. The pattern is built on each
    // call because the folder differs by platform and by name.
    const QRegularExpression shot =
        Lazy(QStringLiteral("<a href=\"") + QRegularExpression::escape(folder) + QStringLiteral("(.*?)\" title=\""));
    return FirstCaptures(shot, page);
}

QString GetTVGames(TScarpers &w, int id)
{
    const QString site = TVGamesSiteCode(id);
    const QString host = HostAddress(Host::TVGames);
    if (const QString skip = TScarpers::SkipPlatform(id, !site.isEmpty(), host); !skip.isEmpty())
        return skip;
    const QString code = SysCode(id);

    const QString statusHead = QStringLiteral("TV-GAMES: ") + code;
    const QString errPrefix = QCoreApplication::translate("Scrapers", "TVGames ОШИБКА: ");
    const TScrapOptions &opt = w.options();
    int info = 0, screens = 0;
    auto report = [&] {
        return QCoreApplication::translate("Scrapers", "%1: Информация: [%2] Обложка: [N] Скриншоты: [%3]")
            .arg(code, QString::number(info), QString::number(screens));
    };

    // List phase: every game of the platform on one page.
    QStringList entries;
    try {
        w.Status(QCoreApplication::translate("Scrapers", "%1> получаем список").arg(statusHead));
        // All games of a platform come from a single page, so this phase has no page count and no
        // progress reset.
        const QString page = w.CreateHTTP(host)->Get(QStringLiteral("/games/") + site + QStringLiteral(".html"));
        for (const QString &entry : TVGamesListEntries(page)) {
            if (w.Stopped())
                break;
            entries << entry;
            w.Status(QCoreApplication::translate("Scrapers", "%1> получаем ссылки %2").arg(statusHead, QString::number(entries.size())));
        }
        w.FreeHTTP();
    } catch (const std::exception &e) {
        w.FreeHTTP();
        // A list failure returns an empty string and no report.
        w.ListError(errPrefix, QString::fromUtf8(e.what()));
        return QString();
    }

    try {
        const std::vector<TScrapRow> rows = ScrapRows(GamesDB, QStringLiteral("games_7z"), id);
        const TNameIndex index(ScrapRowNames(rows));

        w.MainReset(int(entries.size()) - 1);
        for (int i = 0; i < entries.size() && !w.Stopped(); ++i) {
            w.MainStep(i);
            // The path is the text before the first "|" and the title is everything after it, so a
            // title that contains "|" stays whole.
            const QString path = entries.at(i).section(QLatin1Char('|'), 0, 0);
            const QString title = entries.at(i).section(QLatin1Char('|'), 1);
            // The counters and the title; a step's sentence puts them at %1 (and a picture's number at %2).
            auto status = [&](const QString &step = QStringLiteral("%1"), int n = -1) {
                const QString head = statusHead + QStringLiteral("> I:[") + QString::number(info) + QStringLiteral("] P:[N] S:[")
                                     + QString::number(screens) + QStringLiteral("] ") + title;
                w.Status(n < 0 ? step.arg(head) : step.arg(head, QString::number(n)));
            };
            status();
            const int r = index.Find(title);
            if (r < 0)
                continue;
            const TScrapRow &row = rows[size_t(r)];
            // A row is skipped only when both values are filled and no overwrite, screenshot or
            // cover option is set.
            if (!row.yearEmpty && !row.publisherEmpty && !opt.rewrite && !opt.screen && !opt.syncImg)
                continue;
            // RetryEntry's result is not checked here; a stop ends the loop through its condition.
            w.RetryEntry(errPrefix, title, [&] {
                TScrapHttp *http = w.CreateHTTP(host);
                const QString page = http->Get(QStringLiteral("/") + path);
                // An empty game page ends this pass with no counting and no screenshots.
                if (page.trimmed().isEmpty()) {
                    w.FreeHTTP();
                    return;
                }
                status(QCoreApplication::translate("Scrapers", "%1: Получаем информацию"));
                // Passing the row's empty flags means a filled year is never read, so it is never
                // rewritten. Companies are read only when the catalog has no publisher.
                for (const TTVGamesBlock &b : TVGamesPageBlocks(page, row.yearEmpty, row.publisherEmpty)) {
                    if (w.Stopped())
                        break;
                    if (!b.year.isEmpty())
                        GamesDB.ExecSQL(QStringLiteral("UPDATE games_7z SET year = ? WHERE id = ?"), {FixYear(b.year), row.id});
                    if ((opt.rewrite || row.publisherEmpty) && !b.publisher.isEmpty())
                        GamesDB.ExecSQL(QStringLiteral("UPDATE games_7z SET publisher = ? WHERE id = ?"), {b.publisher, row.id});
                    // info counts blocks rather than games, so a game page with two counted blocks
                    // adds two.
                    if (b.counted)
                        ++info;
                }
                if (opt.screen) {
                    // For site "nes" and a catalog name "Contra", the folder is "images/nes/i/c/".
                    // Each url is the host, "/", that folder and the captured name.
                    const QString folder = QStringLiteral("images/") + site + QStringLiteral("/i/") + ShotLetter(row.name) + QLatin1Char('/');
                    QStringList urls;
                    for (const QString &name : TVGamesScreens(page, folder))
                        urls << host + QLatin1Char('/') + folder + name;
                    screens += w.GetScreens(urls, [&](int n) {
                        const QString file = ScreenshotPath(code, row.name, n);
                        if (!QFileInfo::exists(file))
                            status(QCoreApplication::translate("Scrapers", "%1: Получаем скриншот %2"), n + 1);
                        return file;
                    });
                }
                w.FreeHTTP();
            });
        }
    } catch (const std::exception &e) {
        w.FreeHTTP();
        // Row-phase errors are logged, and the counts so far are still reported.
        w.LogLine(errPrefix + QString::fromUtf8(e.what()));
    }
    return report();
}
