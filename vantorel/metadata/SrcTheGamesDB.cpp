// TheGamesDB: one listing page per platform; a matched title's page gives year, publisher
// and developer (written over what the catalog holds) and the front box art.
#include "metadata/SrcTheGamesDB.h"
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
#include <QVector>

namespace {

// The site's platform number for an id, read by index. Id 0, ids past the table and empty slots
// give an empty string.
QString TheGamesDBNumber(int id)
{
    static const char *const numbers[] = {"",   "7",  "6",  "3",  "5",  "8",    "18", "17", "10", "25", "21", "11",
                                          "4913", "22", "35", "34", "4", "20", "16", "2",  "4912", "40", "9"};
    return id > 0 && id < int(std::size(numbers)) ? QString::fromLatin1(numbers[id]) : QString();
}

} // namespace

QPair<QString, QString> TheGamesDBGreyItems(QString page)
{
    // Dropping "</span>" and doubled "&nbsp;" and turning "</p>" into "<br/>" lets every grey item
    // be read as the text from its span up to the next "<br/>".
    page.remove(QStringLiteral("</span>"));
    page.remove(QStringLiteral("&nbsp;&nbsp;"));
    page.replace(QStringLiteral("</p>"), QStringLiteral("<br/>"));
    page = StripBreaks(page);
    static const QRegularExpression item = Lazy(QStringLiteral("<span class=\"grey\">(.*?)<br/>"));
    QString year, publisher;
    for (auto it = item.globalMatch(page); it.hasNext();) {
        QString text = it.next().captured(1);
        if (text.contains(QStringLiteral("Release Date:"))) {
            text.remove(QStringLiteral("Release Date:"));
            // The year is the four characters from position 6 of the text left once the label is
            // removed. A later Release Date item replaces an earlier one.
            year = text.mid(6, 4).trimmed();
        } else if (text.contains(QStringLiteral("Developer:")) || text.contains(QStringLiteral("Publisher:"))) {
            text.remove(QStringLiteral("Developer:"));
            text.remove(QStringLiteral("Publisher:"));
            const QString name = text.trimmed();
            // Each new company name goes in front of what was already read, so "A" then "B" gives
            // "B / A". A name is skipped only when it equals the whole string built so far.
            if (publisher.isEmpty())
                publisher = name;
            else if (name != publisher)
                publisher = name + QStringLiteral(" / ") + publisher;
        }
    }
    return {year.trimmed(), publisher.trimmed()};
}

QVector<TTheGamesDBEntry> TheGamesDBListEntries(const QString &page, const QString &host)
{
    // The host is escaped so its dots match literally. Group 1 is the rest of each game link up to
    // the closing heading tag.
    const QRegularExpression row = Lazy(QStringLiteral("<h3 style=\"margin-top: 0px;\"><a href=\"")
                                        + QRegularExpression::escape(host + QStringLiteral("/game/"))
                                        + QStringLiteral("(.*?)</a></h3>"));
    const QString split = QStringLiteral("/\" style=\"color: #000;\">");
    QVector<TTheGamesDBEntry> entries;
    for (auto it = row.globalMatch(page); it.hasNext();) {
        const QString g = it.next().captured(1);
        // The text before the color-style marker is the game number that GetTheGamesDB puts in
        // "/game/<number>/", and the text after it is the title.
        const qsizetype cut = g.indexOf(split);
        if (cut < 0)
            continue; // not a game link of the listing
        entries.push_back({g.left(cut), g.mid(cut + split.size())});
    }
    return entries;
}

QString TheGamesDBFrontCover(const QString &page, const QString &host)
{
    const QRegularExpression front = Lazy(QStringLiteral("</a>&nbsp;<a href=\"")
                                          + QRegularExpression::escape(host + QStringLiteral("/banners/boxart/original/front/"))
                                          + QStringLiteral("(.*?)\" target=\"_blank\">Front"));
    // Only the first matching link is used. With no match the name is empty, and GetTheGamesDB
    // then skips the cover.
    return front.match(page).captured(1);
}

QString GetTheGamesDB(TScarpers &w, int id)
{
    const QString site = TheGamesDBNumber(id);
    const QString host = HostAddress(Host::TheGamesDB);
    if (const QString skip = TScarpers::SkipPlatform(id, !site.isEmpty(), host); !skip.isEmpty())
        return skip;
    const QString code = SysCode(id);

    const QString errPrefix = QCoreApplication::translate("Scrapers", "TheGamesDB ОШИБКА: ");
    const QString statusPrefix = QStringLiteral("TheGamesDB: ") + code;
    const TScrapOptions &opt = w.options();

    QVector<TTheGamesDBEntry> entries;
    try {
        w.Status(QCoreApplication::translate("Scrapers", "%1> получаем ссылки").arg(statusPrefix));
        // One request asks for the whole list sorted by title with a limit of 10000, so there is
        // no paging.
        const QString page = w.CreateHTTP(host)->Get(QStringLiteral("/browse/") + site
                                                     + QStringLiteral("/?sortBy=g.GameTitle&limit=10000&searchview=listing"));
        // The connection is freed right after the download, before the page is parsed.
        w.FreeHTTP();
        for (const TTheGamesDBEntry &e : TheGamesDBListEntries(page, host)) {
            if (w.Stopped())
                break;
            entries.push_back(e);
            w.Status(QCoreApplication::translate("Scrapers", "%1> получаем ссылки %2").arg(statusPrefix, QString::number(entries.size())));
        }
    } catch (const std::exception &e) {
        w.FreeHTTP();
        w.ListError(errPrefix, QString::fromUtf8(e.what()));
        return QString();
    }
    // A stop during listing, or an empty list, ends the run with an empty string instead of the
    // report.
    if (w.Stopped() || entries.isEmpty())
        return QString();

    const std::vector<TScrapRow> rows = ScrapRows(GamesDB, QStringLiteral("games_7z"), id);
    const TNameIndex index(ScrapRowNames(rows));
    int info = 0, covers = 0;
    w.MainReset(int(entries.size()) - 1);
    for (int i = 0; i < entries.size() && !w.Stopped(); ++i) {
        w.MainStep(i);
        const TTheGamesDBEntry &e = entries.at(i);
        // The counters and the title; a step's sentence puts them at %1.
        auto status = [&](const QString &step = QStringLiteral("%1")) {
            w.Status(step.arg(statusPrefix + QStringLiteral("> I:[") + QString::number(info) + QStringLiteral("] P:[")
                              + QString::number(covers) + QStringLiteral("] S:[N] ") + e.title));
        };
        status();
        const int r = index.Find(e.title);
        if (r < 0)
            continue;
        // rows and the index share positions, so Find's result indexes rows directly.
        const TScrapRow &row = rows.at(r);
        const bool needInfo = row.yearEmpty || row.publisherEmpty;
        // An entry is fetched only when a value is missing or covers are asked for; the overwrite
        // option plays no part here.
        if (!needInfo && !opt.syncImg)
            continue;
        bool counted = false; // a retry writes again but counts the entry once
        w.RetryEntry(errPrefix, e.title, [&] {
            // Each pass of RetryEntry downloads the game page again and frees the connection
            // before the page is read.
            const QString page = w.CreateHTTP(host)->Get(QStringLiteral("/game/") + e.number + QStringLiteral("/"));
            w.FreeHTTP();
            if (needInfo) {
                status(QCoreApplication::translate("Scrapers", "%1: получаем информацию"));
                const auto [year, publisher] = TheGamesDBGreyItems(page);
                // Whatever the catalog holds and whatever the overwrite option says.
                if (!publisher.isEmpty())
                    GamesDB.ExecSQL(QStringLiteral("UPDATE games_7z SET publisher = ? WHERE id = ?"), {publisher, row.id});
                if (!year.isEmpty())
                    GamesDB.ExecSQL(QStringLiteral("UPDATE games_7z SET year = ? WHERE id = ?"), {year, row.id});
                if ((!publisher.isEmpty() || !year.isEmpty()) && !counted) {
                    ++info;
                    counted = true;
                }
            }
            const QString cover = CoverPath(code, row.name);
            // An existing cover file is never replaced, and without the cover option the pass ends
            // here.
            if (!opt.syncImg || QFileInfo::exists(cover))
                return;
            const QString front = TheGamesDBFrontCover(page, host);
            if (front.isEmpty())
                return;
            status(QCoreApplication::translate("Scrapers", "%1: Получаем обложку"));
            if (w.GetArt(host + QStringLiteral("/banners/boxart/original/front/") + front, cover))
                ++covers;
        });
    }
    // Screenshots are not fetched from this source, so the report shows N in their place.
    return QCoreApplication::translate("Scrapers", "%1: Информация: [%2] Обложка: [%3] Скриншоты: [N]")
        .arg(code, QString::number(info), QString::number(covers));
}
