// MobyGames: list pages of 25 games by offset, year from the list row, publisher and developer
// from the game page, the front cover of the United States release where there is one, and the
// large screenshots.
#include "metadata/SrcMobyGames.h"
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
#include <iterator>
#include <vector>

namespace {

QString MobyGamesSiteCode(int id)
{
    static const char *const codes[] = {"",
                                        "nes",
                                        "snes",
                                        "n64",
                                        "gameboy-advance",
                                        "nintendo-ds",
                                        "genesis",
                                        "sega-saturn",
                                        "playstation",
                                        "3do",
                                        "sega-cd",
                                        "ps2",
                                        "zx-spectrum",
                                        "atari-2600",
                                        "sega-master-system",
                                        "turbo-grafx",
                                        "gameboy",
                                        "game-gear",
                                        "dreamcast",
                                        "gamecube",
                                        "3ds",
                                        "c64",
                                        "wii",
                                        "",
                                        "dos"};
    return id >= 0 && id < int(std::size(codes)) ? QString::fromLatin1(codes[id]) : QString();
}

// Group 1 of the first match of pattern in page through StripTags and FixPublisher, trimmed;
// empty without a match.
QString Company(const QString &page, const QRegularExpression &pattern)
{
    const QRegularExpressionMatch m = pattern.match(page);
    return m.hasMatch() ? FixPublisher(StripTags(m.captured(1))).trimmed() : QString();
}

} // namespace

// The cover name of a cover-art page: the front cover of the first United States set, else
// of the last set that has one; empty when no set has a front cover.
QString MobyGamesCoverName(QString page)
{
    // Collapsing runs of whitespace and then joining "> <" lets the set pattern below, which has
    // no space between tags, match however the page is laid out. "Countries" is folded into
    // "Country" so that a set listed under several countries matches the same label.
    page = CollapseSpaces(page);
    page.replace(QLatin1String("> <"), QLatin1String("><"));
    page.replace(QLatin1String("Countries"), QLatin1String("Country"));
    static const QRegularExpression set = Lazy(QStringLiteral(
        "Country</td><td>&nbsp;:&nbsp;</td><td><span style=\"white-space: nowrap\">(.*?)</div></div></div></div>"));
    static const QString front = QStringLiteral("Front Cover\"");
    static const QString small = QStringLiteral("/images/covers/s/");
    QString cover;
    // Each later set with a usable front cover overwrites cover, and the loop stops at the first
    // set naming the United States, so that set wins. Without one, the last usable set stands.
    for (auto it = set.globalMatch(page); it.hasNext();) {
        const QString g = it.next().captured(1);
        const qsizetype f = g.indexOf(front);
        if (f < 0)
            continue;
        QString name = g.mid(f);
        const qsizetype s = name.indexOf(small);
        if (s < 0)
            continue;
        // The name is the text after the small-cover path that follows "Front Cover", cut at the
        // first ");\">" after it. GetMobyGames fetches the same name from the large-cover path.
        name = name.mid(s + small.size());
        name = name.left(name.indexOf(QLatin1String(");\">"))).trimmed();
        if (name.isEmpty())
            continue;
        cover = name;
        if (g.contains(QLatin1String("United States")))
            break;
    }
    return cover;
}

int MobyGamesTotal(const QString &firstPage)
{
    static const QRegularExpression items = Lazy(QStringLiteral("(items 1-25 of (.*?))</td>"));
    const QRegularExpressionMatch m = items.match(firstPage);
    // Group 2 is what follows "items 1-25 of " up to "</td>". A closing parenthesis is dropped
    // before conversion, so "137)" gives 137. Text that is not a number gives 0, and qMax keeps a
    // negative at 0.
    return m.hasMatch() ? qMax(0, m.captured(2).remove(QLatin1Char(')')).trimmed().toInt()) : 0;
}

QStringList MobyGamesListEntries(const QString &page)
{
    static const QRegularExpression row = Lazy(QStringLiteral("<tr valign=\"top\">(.*?)</tr>"));
    QStringList entries;
    for (auto it = row.globalMatch(page); it.hasNext();) {
        const QString match = it.next().captured(0);
        // The path is read from the fixed offset 31 of the whole matched row up to the first "\">"
        // after it. A row without that marker gets an empty path, which GetMobyGames skips.
        const qsizetype end = match.indexOf(QLatin1String("\">"), 31);
        const QString path = end < 0 ? QString() : match.mid(31, end - 31);
        // Turning each cell boundary into "|" before stripping tags yields "path|cell|cell|...".
        // GetMobyGames reads the second and third fields as title and year.
        entries << path + QLatin1Char('|') + StripTags(QString(match).replace(QLatin1String("</td><td>"), QLatin1String("|")));
    }
    return entries;
}

QString MobyGamesCompanies(const QString &page)
{
    static const QRegularExpression published = Lazy(QStringLiteral("Published by</div>(.*?)</a></div>"));
    static const QRegularExpression developed = Lazy(QStringLiteral("Developed by</div>(.*?)</a></div>"));
    QString publisher = Company(page, published);
    const QString developer = Company(page, developed);
    // A developer that is empty or equal to the publisher adds nothing, so a company shared by
    // both roles appears once.
    if (!developer.isEmpty() && developer != publisher)
        publisher += QStringLiteral(" / ") + developer;
    return publisher;
}

QStringList MobyGamesScreens(const QString &page)
{
    // Every small screenshot reference on the page gives its name, in page order, with repeats
    // kept.
    static const QRegularExpression shot = Lazy(QStringLiteral("/images/shots/s/(.*?)\\.jpg"));
    QStringList names;
    for (auto m = shot.globalMatch(page); m.hasNext();)
        names << m.next().captured(1);
    return names;
}

QString GetMobyGames(TScarpers &w, int id)
{
    const QString site = MobyGamesSiteCode(id);
    const QString host = HostAddress(Host::MobyGames);
    // A non-empty text from SkipPlatform ends the run and is returned in place of the report; an
    // empty site code is passed to it as false.
    if (const QString skip = TScarpers::SkipPlatform(id, !site.isEmpty(), host); !skip.isEmpty())
        return skip;
    const QString code = SysCode(id);

    const QString statusHead = QStringLiteral("MOBYGAMES: ") + code;
    const QString errPrefix = QCoreApplication::translate("Scrapers", "MobyGames ОШИБКА: ");
    const TScrapOptions &opt = w.options();
    int info = 0, covers = 0, screens = 0;
    // The report and status lambdas capture the counters by reference, so they show the values at
    // the moment they are called.
    auto report = [&] {
        return QCoreApplication::translate("Scrapers", "%1: Информация: [%2] Обложка: [%3] Скриншоты: [%4]")
            .arg(code, QString::number(info), QString::number(covers), QString::number(screens));
    };

    // List phase: the first page tells the total, then pages of 25 by offset.
    QStringList entries;
    try {
        TScrapHttp *http = w.CreateHTTP(host);
        // The first page is fetched only to read the total; the loop below requests offset 0 again
        // as its first page.
        const QString first = http->Get(QStringLiteral("/browse/games/") + site + QStringLiteral("/list-games/"));
        int total = 0, pages = 0;
        if (!first.trimmed().isEmpty()) {
            total = MobyGamesTotal(first);
            // Integer division plus the <= in the loop gives one request more than the whole
            // pages: a total of 60 makes pages 2 and requests offsets 0, 25 and 50. An empty first
            // page leaves total and pages at 0, so one request at offset 0 still goes out and
            // MainReset is not called.
            pages = total / 25;
            w.MainReset(pages);
        }
        int offset = 0;
        for (int page = 0; page <= pages && !w.Stopped(); ++page) {
            w.MainStep(page);
            const QString text = http->Get(QStringLiteral("/browse/games/") + site + QStringLiteral("/offset,")
                                           + QString::number(offset) + QStringLiteral("/so,0a/list-games/"));
            for (const QString &entry : MobyGamesListEntries(text)) {
                if (w.Stopped())
                    break;
                entries << entry;
            }
            // The offset is clamped to the total for the status line, so with 60 games it reads
            // 25, 50, then 60 of 60.
            offset = qMin(offset + 25, total);
            w.Status(QCoreApplication::translate("Scrapers", "%1> получаем ссылки: %2 из %3")
                         .arg(statusHead, QString::number(offset), QString::number(total)));
        }
        w.FreeHTTP();
    } catch (const std::exception &e) {
        w.FreeHTTP();
        // A failure in the list phase drops every entry gathered and returns an empty string
        // instead of the report.
        w.ListError(errPrefix, QString::fromUtf8(e.what()));
        return QString();
    }

    try {
        // rows and the name index share positions, so the index Find returns is used directly into
        // rows. -1 means no catalog name matched.
        const std::vector<TScrapRow> rows = ScrapRows(GamesDB, QStringLiteral("games_7z"), id);
        const TNameIndex index(ScrapRowNames(rows));

        // Steps run from 0 to size - 1, so the reset takes the last index.
        w.MainReset(int(entries.size()) - 1);
        for (int i = 0; i < entries.size() && !w.Stopped(); ++i) {
            w.MainStep(i);
            const QStringList fields = entries.at(i).split(QLatin1Char('|'));
            const QString path = fields.value(0), title = fields.value(1), year = fields.value(2).trimmed();
            // The counters and the title; a step's sentence puts them at %1 (and a picture's number at %2).
            auto status = [&](const QString &step = QStringLiteral("%1"), int n = -1) {
                const QString head = statusHead + QStringLiteral("> I:[") + QString::number(info) + QStringLiteral("] P:[")
                                     + QString::number(covers) + QStringLiteral("] S:[") + QString::number(screens)
                                     + QStringLiteral("] ") + title;
                w.Status(n < 0 ? step.arg(head) : step.arg(head, QString::number(n)));
            };
            status();
            const int r = index.Find(title);
            if (r < 0 || path.isEmpty())
                continue;
            const TScrapRow &row = rows[size_t(r)];
            // A row with both values is left alone, whatever the overwrite option: a fuller value
            // an earlier source wrote must not give way to this site's shorter one.
            const bool wantInfo = row.yearEmpty || row.publisherEmpty;
            const QString coverFile = CoverPath(code, row.name);
            // Nothing is fetched when the row needs no info and neither covers nor screenshots are
            // asked for.
            if (!wantInfo && !opt.syncImg && !opt.screen)
                continue;
            // Each pass under RetryEntry opens its own connection and frees it at the end of the
            // lambda.
            const bool done = w.RetryEntry(errPrefix, title, [&] {
                TScrapHttp *http = w.CreateHTTP(host);
                if (wantInfo) {
                    status(QCoreApplication::translate("Scrapers", "%1: Получаем информацию"));
                    const QString page = http->Get(QStringLiteral("/") + path);
                    if (!page.trimmed().isEmpty()) {
                        // The year written below comes from the list row, not from this page. It
                        // is written only when this page came back non-empty, and info counts
                        // every such page even when nothing was written.
                        const QString publisher = MobyGamesCompanies(page);
                        // an empty value never replaces one the catalog has
                        if ((row.yearEmpty || opt.rewrite) && !year.isEmpty())
                            GamesDB.ExecSQL(QStringLiteral("UPDATE games_7z SET year = ? WHERE id = ?"), {year, row.id});
                        if ((row.publisherEmpty || opt.rewrite) && !publisher.trimmed().isEmpty())
                            GamesDB.ExecSQL(QStringLiteral("UPDATE games_7z SET publisher = ? WHERE id = ?"), {publisher, row.id});
                        ++info;
                    }
                }
                // A cover already on disk is not fetched again, so the overwrite option has no
                // effect on covers.
                if (opt.syncImg && !w.Stopped() && !QFileInfo::exists(coverFile)) {
                    const QString page = http->Get(QStringLiteral("/") + path + QStringLiteral("/cover-art"));
                    if (!page.trimmed().isEmpty()) {
                        if (const QString cover = MobyGamesCoverName(page); !cover.isEmpty()) {
                            status(QCoreApplication::translate("Scrapers", "%1: Получаем обложку"));
                            // The name found under the small-cover path is fetched from the
                            // large-cover path.
                            if (w.GetArt(host + QStringLiteral("/images/covers/l/") + cover, coverFile))
                                ++covers;
                        }
                    }
                }
                if (opt.screen && !w.Stopped()) {
                    const QString page = http->Get(QStringLiteral("/") + path + QStringLiteral("/screenshots"));
                    if (!page.trimmed().isEmpty()) {
                        QStringList urls;
                        for (const QString &name : MobyGamesScreens(page))
                            urls << host + QStringLiteral("/images/shots/l/") + name;
                        // GetScreens calls the lambda to map a picture index to its target file.
                        // The status line shows a 1-based number, and only for files not yet on
                        // disk. The count it returns is added to screens.
                        screens += w.GetScreens(urls, [&](int n) {
                            const QString file = ScreenshotPath(code, row.name, n);
                            if (!QFileInfo::exists(file))
                                status(QCoreApplication::translate("Scrapers", "%1: Получаем скрин %2"), n + 1);
                            return file;
                        });
                    }
                }
                w.FreeHTTP();
            });
            // A pass that did not complete while the run was stopped ends the run with an empty
            // string and no report. A pass that did not complete without a stop moves on to the
            // next entry.
            if (!done && w.Stopped())
                return QString();
        }
    } catch (const std::exception &e) {
        w.FreeHTTP();
        // An error in the row phase is only logged; the report still shows what was counted until
        // then.
        w.LogLine(errPrefix + QString::fromUtf8(e.what()));
    }
    return report();
}
