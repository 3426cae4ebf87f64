// GameFAQs: the site's list of a platform, matched against the catalog; for each matched title
// the cover, screenshots, year and publisher, or in catalog mode every release into cat_temp.
#include "metadata/SrcGameFAQs.h"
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
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <vector>

namespace {
QString ErrPrefix() { return QCoreApplication::translate("Scrapers", "GameFaqs ОШИБКА: "); }

// QStringList::value returns an empty string for an index out of range, so a short row gives empty
// fields instead of failing.
QString Field(const QStringList &fields, int i) { return fields.value(i); }

// Text after the first "\">" of s, trimmed; empty when there is none.
QString AfterLink(const QString &s)
{
    // For example, "x\">Capcom " becomes "Capcom".
    const qsizetype p = s.indexOf(QLatin1String("\">"));
    return p < 0 ? QString() : s.mid(p + 2).trimmed();
}


// Page links are paths on the site; pictures usually live on another host.
QString OnSite(const QString &host, const QString &link)
{
    if (link.startsWith(QLatin1String("http://")) || link.startsWith(QLatin1String("https://")))
        return link;
    if (link.startsWith(QLatin1String("//")))
        return QStringLiteral("http:") + link;
    return link.startsWith(QLatin1Char('/')) ? host + link : host + QLatin1Char('/') + link;
}

QString FullPicture(const QString &page)
{
    // Takes the src of the first full_boxshot image and returns empty when there is none. Covers
    // and screenshots both read their picture this way.
    static const QRegularExpression full = Lazy(QStringLiteral("\"><img class=\"full_boxshot\" src=\"(.*?)\" alt=\""));
    const QRegularExpressionMatch m = full.match(page);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The writes of the game phase go in one transaction: a commit per statement costs a disk
// flush each, which on a busy disk outweighs the page fetches. What was written is kept when
// the phase ends early.
class TWriteBatch {
public:
    // Opens a transaction only when none is open. own_ records this, so Commit never ends a
    // transaction that the caller started.
    explicit TWriteBatch(TSQLiteDatabase &db) : db_(db)
    {
        if (!db_.InTransaction()) {
            db_.BeginTransaction();
            own_ = true;
        }
    }
    // Commits in the destructor and swallows any exception, because a destructor that throws while
    // an exception is unwinding the stack ends the program. When the game phase throws, this
    // commit runs before the catch block does.
    ~TWriteBatch()
    {
        try {
            Commit();
        } catch (...) {
        }
    }
    // Clearing own_ makes a second call do nothing, so the explicit Commit followed by the
    // destructor commits only once.
    void Commit()
    {
        if (own_ && db_.InTransaction())
            db_.Commit();
        own_ = false;
    }

private:
    TSQLiteDatabase &db_;
    bool own_ = false;
};

} // namespace

QStringList GameFAQsListEntries(QString page)
{
    static const QRegularExpression row = Lazy(QStringLiteral("<td class=\"rtitle\"><a href=\"(.*?)</a></td>"));
    // Removing these attributes lets the links of cancelled and unreleased games match the row
    // pattern like any other row.
    page.remove(QLatin1String("class=\"cancel\" "));
    page.remove(QLatin1String("class=\"unrel\" "));
    QStringList out;
    for (auto it = row.globalMatch(page); it.hasNext();) {
        QString e = it.next().captured(1);
        // Turns each capture "path\">title" into "path|title", for example
        // "/nes/587-tetris\">Tetris" into "/nes/587-tetris|Tetris".
        e.replace(QLatin1String("\">"), QLatin1String("|"));
        out << e;
    }
    return out;
}

int GameFAQsLastPage(const QString &firstPage, const QString &siteCode)
{
    const qsizetype p =
        firstPage.indexOf(QStringLiteral("<li><a href=\"/") + siteCode + QStringLiteral("/category/999-all?page"));
    // Without a pager link the list has a single page, and only page 0 is read.
    if (p < 0)
        return 0;
    // the two characters twelve places before the link are the last page's number
    const QString digits = p >= 12 ? firstPage.mid(p - 12, 2).trimmed() : QString();
    bool ok = false;
    const int last = digits.toInt(&ok);
    // A link fewer than twelve characters from the start gives empty digits, which fail toInt. The
    // exception is turned into a list error by GetGameFAQs.
    if (!ok || last < 0)
        throw EVantorel(QCoreApplication::translate("Scrapers", "Номер последней страницы не прочитан: [%1]").arg(digits));
    return last;
}

QStringList GameFAQsReleaseLines(const QString &dataPage)
{
    static const QRegularExpression release =
        Lazy(QStringLiteral("<tr><td class=\"cbox\" rowspan=\"2\">(.*?)</td><td class=\"datarating\">"));
    // The order matters. "</a></td><td class=\"datapid\">" must be replaced before its suffix
    // "</td><td class=\"datapid\">". "\">" comes last because it is part of ".html\">" and of the
    // longer separators.
    static const char *const seps[] = {"</b></td></tr><tr><td class=\"cregion\">",
                                       "</td><td class=\"datacompany\"><a href=\"",
                                       ".html\">",
                                       "</a></td><td class=\"datapid\">",
                                       "</td><td class=\"datapid\">",
                                       "</td><td class=\"cdate\">",
                                       "\">"};
    QStringList out;
    for (auto it = release.globalMatch(dataPage); it.hasNext();) {
        QString s = it.next().captured(1);
        for (const char *sep : seps)
            s.replace(QString::fromUtf8(sep), QStringLiteral("|"));
        // A row without a box link is cut to after the title head and gets a leading "|". Field 0,
        // the box, is then empty and the title stays at field 1.
        if (!s.contains(QLatin1String("<a href=\"/"))) {
            const QString head = QStringLiteral("colspan=\"6|<b>");
            const qsizetype p = s.indexOf(head);
            if (p >= 0)
                s = s.mid(p + head.size());
            s.prepend(QLatin1Char('|'));
        } else {
            // A row with a box is cut to after "/box/", the thumbnail is joined to the title with
            // "|", and "_thumb.jpg" is dropped. Field 0 is then the box image name.
            const qsizetype p = s.indexOf(QLatin1String("/box/"));
            if (p >= 0)
                s = s.mid(p + 5);
            s.replace(QStringLiteral("\" /></a></td><td class=\"ctitle\" colspan=\"6|<b>"), QStringLiteral("|"));
            s.remove(QLatin1String("_thumb.jpg"));
        }
        // Virtual Console releases are left out of the lines entirely.
        if (s.contains(QLatin1String("Virtual Console")))
            continue;
        out << s;
    }
    return out;
}

QString GameFAQsGenre(const QString &dataPage)
{
    static const QRegularExpression genre = Lazy(QStringLiteral("Genre:</dt><dd>(.*?)</div></div><div class=\"pod\">"));
    QString out;
    // out is overwritten on every match, so the last genre block wins. "Action &gt; Platformer"
    // becomes "Action, Platformer", and the developer link is joined to it with "|".
    for (auto it = genre.globalMatch(dataPage); it.hasNext();) {
        QString g = it.next().captured(1);
        g.replace(QLatin1String(" &gt; "), QLatin1String(", "));
        g.replace(QLatin1String("</dd><dt>Developer:</dt><dd><a href=\""), QLatin1String("|"));
        g.replace(QLatin1String(".html\">"), QLatin1String("|"));
        out = g.trimmed();
    }
    return out;
}

TGameFAQsValues GameFAQsValues(const QStringList &releases, const QString &genre)
{
    TGameFAQsValues v;
    // With no releases, found stays false and the caller writes nothing.
    if (releases.isEmpty())
        return v;
    QString chosen = releases.first();
    // The scan runs from the end, so the last release whose region field (field 2) is "US" is
    // chosen. Without one, the first release is used.
    for (qsizetype i = releases.size() - 1; i >= 0; --i)
        if (Field(releases.at(i).split(QLatin1Char('|')), 2) == QLatin1String("US")) {
            chosen = releases.at(i);
            break;
        }
    const QStringList r = chosen.split(QLatin1Char('|'));
    const QStringList f =
        (FixGameFAQsData(Field(r, 4) + QLatin1Char('|') + Field(r, 7) + QLatin1Char('|') + genre) + QLatin1Char('|'))
            .split(QLatin1Char('|'));
    const QString publisher = Field(f, 0);
    const QString developer = AfterLink(Field(f, 3));
    v.found = true;
    // The developer is appended only when it is non-empty and differs from the trimmed publisher:
    // "Nintendo / Intelligent Systems".
    v.publisher = publisher + (!developer.isEmpty() && developer != publisher.trimmed() ? QStringLiteral(" / ") + developer
                                                                                          : QString());
    // An empty date comes out of the data fix as "N/A", which is no year.
    const QString date = Field(f, 1);
    v.hasYear = date != QLatin1String("N/A");
    v.year = v.hasYear ? FixYear(date) : QString();
    return v;
}

TGameFAQsCatRow GameFAQsCatalogRow(const QString &release, const QString &genre)
{
    const QStringList r = release.split(QLatin1Char('|'));
    const QStringList g = FixGameFAQsData(genre).split(QLatin1Char('|'));
    TGameFAQsCatRow c;
    const QString developer = AfterLink(Field(g, 1));
    const QString company = Field(r, 4).trimmed();
    // A developer equal to the company is written once. When both are present and differ, they are
    // joined with " / ". Otherwise whichever one is non-empty is used.
    if (!developer.isEmpty() && developer == company)
        c.publisher = developer;
    else if (!developer.isEmpty() && !company.isEmpty())
        c.publisher = company + QStringLiteral(" / ") + developer;
    else
        c.publisher = company.isEmpty() ? developer : company;
    c.date = Field(r, 7);
    const QStringList parts = c.date.split(QLatin1Char('/'));
    // "03/15/1991" becomes "15.03.1991". A date with fewer than three parts is kept as it is.
    if (parts.size() >= 3)
        c.date = parts.at(1) + QLatin1Char('.') + parts.at(0) + QLatin1Char('.') + parts.at(2);
    c.productId = Field(r, 5);
    if (c.productId == QLatin1String("&nbsp;"))
        c.productId.clear();
    // Keeps only the first comma section, so "Action, Platformer" becomes "Action".
    c.genre = Field(g, 0).section(QLatin1Char(','), 0, 0);
    c.title = Field(r, 1);
    c.region = Field(r, 2);
    c.box = Field(r, 0);
    return c;
}

QString GetGameFAQs(TScarpers &w, int id, const QString &siteCode)
{
    const QString code = GameFAQsReportCode(id, siteCode);
    // the shared texts, with the list's own code ("32X" and "GBC" for the second lists)
    const QString skip = TScarpers::SkipReason(id, !siteCode.isEmpty(), code);
    if (!skip.isEmpty())
        return skip;
    const QString host = HostAddress(Host::GameFAQs);
    // Without a configured host, only a "not configured" line is returned.
    if (host.isEmpty())
        return QCoreApplication::translate("Scrapers", "%1 (НЕ НАСТРОЕН)").arg(code);

    const TScrapOptions &opt = w.options();
    const bool rewrite = opt.rewrite, covers = opt.syncImg, screens = opt.screen, catalogMode = opt.getCat;
    const QString sys = SysCode(id);
    const QString status = QStringLiteral("GAMEFAQS: ") + sys;
    int info = 0, coverCount = 0, screenCount = 0;
    auto report = [&] {
        return QCoreApplication::translate("Scrapers", "%1: Информация: [%2] Обложка: [%3] Скриншоты: [%4]")
            .arg(code, QString::number(info), QString::number(coverCount), QString::number(screenCount));
    };

    // List phase: path|title of every game of the site's list.
    QStringList entries;
    try {
        TScrapHttp *http = w.CreateHTTP(host);
        const QString list = QStringLiteral("/") + siteCode + QStringLiteral("/category/999-all");
        // The first list page is fetched here only to read the last page number, and it is fetched
        // again as page 0 in the loop.
        const int last = GameFAQsLastPage(http->Get(list), siteCode);
        w.MainReset(last);
        for (int page = 0; page <= last && !w.Stopped(); ++page) {
            w.MainStep(page);
            const QStringList rows = GameFAQsListEntries(http->Get(list + QStringLiteral("?page=") + QString::number(page)));
            entries << rows;
            // one status per page: every row of a page would show the same text
            if (!rows.isEmpty())
                w.Status(QCoreApplication::translate("Scrapers", "%1> получаем ссылки %2 из %3")
                             .arg(status, QString::number(page + 1), QString::number(last)));
        }
        w.FreeHTTP();
    } catch (const std::exception &e) {
        // A failed list phase returns an empty string instead of the report.
        w.FreeHTTP();
        w.ListError(ErrPrefix(), QString::fromUtf8(e.what()));
        return QString();
    }

    try {
        // Catalog mode works on LocalDB's catalog table; otherwise it works on GamesDB's games_7z.
        TSQLiteDatabase &db = catalogMode ? LocalDB : GamesDB;
        if (catalogMode && !w.Stopped()) {
            // A stopped list is incomplete: it must not take the place of the stored one.
            const bool first = !w.catalogFilled.contains(id);
            FillCatalog(entries, id, first);
            if (first)
                w.catalogFilled << id;
        }

        // The rows are read after FillCatalog, so in catalog mode they include what it has just
        // written.
        const std::vector<TScrapRow> rows =
            ScrapRows(db, catalogMode ? QStringLiteral("catalog") : QStringLiteral("games_7z"), id);
        const TNameIndex index(ScrapRowNames(rows));
        static const QRegularExpression boxshot = Lazy(QStringLiteral("<div class=\"img boxshot\"><a href=\"(.*?)</div></div></td>"));
        static const QRegularExpression thumb =
            Lazy(QStringLiteral("<td class=\"thumb\"><a href=\"(.*?)\"><img class=\"imgboxart\" src=\""));
        static const QRegularExpression canonical = Lazy(QStringLiteral("<h1 class=\"page-title\">(.*?)</a></h1>"));

        // The batch covers the whole game phase. On an exception its destructor commits before the
        // catch block below runs.
        TWriteBatch batch(db);
        w.MainReset(int(entries.size()) - 1);
        for (int i = 0; i < entries.size() && !w.Stopped(); ++i) {
            w.MainStep(i);
            // The path is everything before the first "|" and the title is all the rest, so a
            // title that contains "|" stays whole.
            const QString path = entries.at(i).section(QLatin1Char('|'), 0, 0);
            const QString title = entries.at(i).section(QLatin1Char('|'), 1);
            auto counters = [&] {
                return status + QStringLiteral("> I:[") + QString::number(info) + QStringLiteral("] P:[")
                    + QString::number(coverCount) + QStringLiteral("] S:[") + QString::number(screenCount)
                    + QStringLiteral("] ") + title;
            };
            w.Status(counters());
            const int r = index.Find(title);
            if (r < 0)
                continue;
            const TScrapRow &row = rows[size_t(r)];
            const bool infoNeeded = row.yearEmpty || row.publisherEmpty || rewrite;
            // An entry that needs no information, covers or screenshots is skipped before any
            // fetch.
            if (!infoNeeded && !covers && !screens)
                continue;
            const QString fileName = SafeFileName(row.name);
            bool counted = false; // a retried entry counts its information once
            w.RetryEntry(ErrPrefix(), title, [&] {
                TScrapHttp *http = w.CreateHTTP(host);
                QString images;
                // The images page is fetched once and serves both covers and screenshots.
                if (covers || screens)
                    images = http->Get(path + QStringLiteral("/images"));

                if (covers && !images.trimmed().isEmpty()) {
                    QString first, eu, us;
                    bool haveFirst = false;
                    // Region is the first two letters of field 3, lowercased. The first US box
                    // wins and ends the scan; otherwise the last EU box is used, and otherwise the
                    // first box.
                    for (auto it = boxshot.globalMatch(images); it.hasNext();) {
                        QString g = it.next().captured(1);
                        for (const char *sep : {"\" /></a><div class=\"region\">", "\" alt=\"",
                                                "\"><img class=\"img100 imgboxart\" src=\""})
                            g.replace(QString::fromUtf8(sep), QStringLiteral("|"));
                        const QStringList f = g.split(QLatin1Char('|'));
                        const QString region = Field(f, 3).left(2).toLower().trimmed();
                        if (!haveFirst) {
                            haveFirst = true;
                            first = Field(f, 0);
                        }
                        if (region == QLatin1String("eu"))
                            eu = Field(f, 0);
                        if (region == QLatin1String("us")) {
                            us = Field(f, 0);
                            break;
                        }
                    }
                    const QString coverFile = CoverPath(sys, fileName);
                    // An existing cover file is never fetched again, even with rewrite set.
                    if (!QFileInfo::exists(coverFile)) {
                        const QString box = !us.isEmpty() ? us : !eu.isEmpty() ? eu : first;
                        if (!box.isEmpty()) {
                            // The chosen box is a page link; the picture shown on that page is
                            // what gets stored.
                            const QString picture = FullPicture(http->Get(box));
                            if (!picture.isEmpty()) {
                                w.Status(QCoreApplication::translate("Scrapers", "%1: Получаем обложку").arg(counters()));
                                if (w.GetArt(OnSite(host, picture), coverFile))
                                    ++coverCount;
                            }
                        }
                    }
                }

                if (screens) {
                    // A reference that yields no picture gives its number to the next one, as a
                    // failed fetch does: the store shows screenshots up to the first gap.
                    int n = 0;
                    for (auto it = thumb.globalMatch(images); it.hasNext() && !w.Stopped();) {
                        const QString ref = it.next().captured(1);
                        // When scr_b is set, the loop stops once n reaches scr_num.
                        if (w.scr_b && n >= w.scr_num)
                            break;
                        const QString file = ScreenshotPath(sys, fileName, n);
                        // An existing file takes its number without a fetch, so new pictures fill
                        // the following slots.
                        if (QFileInfo::exists(file)) {
                            ++n;
                            continue;
                        }
                        const QString picture = FullPicture(http->Get(ref));
                        if (picture.isEmpty())
                            continue;
                        w.Status(QCoreApplication::translate("Scrapers", "%1: Получаем скрин %2").arg(counters(), QString::number(n + 1)));
                        // A failed download keeps n, so the next picture takes the same slot.
                        if (w.GetArt(OnSite(host, picture), file)) {
                            ++screenCount;
                            ++n;
                        }
                    }
                }

                if (infoNeeded) {
                    w.Status(QCoreApplication::translate("Scrapers", "%1: Получаем информацию").arg(counters()));
                    const QString data = http->Get(path + QStringLiteral("/data"));
                    if (!data.trimmed().isEmpty()) {
                        QString cname;
                        // cname is the page heading's text after its link, trimmed. It stays empty
                        // when the page has no heading.
                        if (const QRegularExpressionMatch m = canonical.match(data); m.hasMatch()) {
                            cname = m.captured(1);
                            const qsizetype p = cname.indexOf(QLatin1String("\">"));
                            if (p >= 0)
                                cname = cname.mid(p + 2);
                            cname = cname.trimmed();
                        }
                        const QStringList releases = GameFAQsReleaseLines(data);
                        const QString genre = GameFAQsGenre(data);
                        if (!catalogMode) {
                            const TGameFAQsValues v = GameFAQsValues(releases, genre);
                            if (v.found) {
                                if (!counted)
                                    ++info;
                                counted = true;
                                w.Status(QCoreApplication::translate("Scrapers", "%1: Обновляем информацию").arg(counters()));
                                // The year needs hasYear as well. The publisher has no such test
                                // and is written whenever it is empty or rewrite is set.
                                if (v.hasYear && (row.yearEmpty || rewrite))
                                    GamesDB.ExecSQL(QStringLiteral("UPDATE games_7z SET year = ? WHERE id = ?"), {v.year, row.id});
                                if (row.publisherEmpty || rewrite)
                                    GamesDB.ExecSQL(QStringLiteral("UPDATE games_7z SET publisher = ? WHERE id = ?"),
                                                    {v.publisher, row.id});
                            }
                        } else {
                            // Releases are inserted from last to first. A row equal to an existing
                            // one in all seven columns is skipped, so a retry adds no duplicates.
                            for (qsizetype k = releases.size() - 1; k >= 0; --k) {
                                const TGameFAQsCatRow c = GameFAQsCatalogRow(releases.at(k), genre);
                                const TSQLiteTable dup = LocalDB.GetTable(
                                    QStringLiteral("SELECT name FROM cat_temp WHERE name = ? AND year = ? AND publisher = ? AND "
                                                   "region = ? AND productid = ? AND cname = ? AND platform = ?"),
                                    {c.title, c.date, c.publisher, c.region, c.productId, cname, id});
                                if (!dup.Eof())
                                    continue;
                                LocalDB.ExecSQL(QStringLiteral("INSERT INTO cat_temp(name,cname,year,publisher,region,productid,"
                                                               "scrlink,genre,platform)VALUES(?,?,?,?,?,?,?,?,?)"),
                                                {c.title, cname, c.date, c.publisher, c.region, c.productId, c.box, c.genre, id});
                            }
                        }
                    }
                }
                w.FreeHTTP();
            });
        }
        // Commits the game phase's writes here. The destructor's later call then does nothing.
        batch.Commit();
    } catch (const std::exception &e) {
        w.FreeHTTP();
        // An error in the game phase is only logged, and the report with the counts so far is
        // still returned.
        w.LogLine(ErrPrefix() + QString::fromUtf8(e.what()));
    }
    return report();
}
