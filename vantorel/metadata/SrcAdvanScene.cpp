/*
 * Scrapes release data for platforms 4, 5 and 16 from the AdvanScene site. GetAdvanScene first
 * walks the site's list pages into the scratch table temp_advs, then matches each games_7z row of
 * the platform by name against those releases. For each match it reads the release page for year,
 * publisher, screenshots and a cover. SiteOf holds each platform's list layout, and
 * AdvanSceneListRows, AdvanSceneRowFields, AdvanScenePageInfo and AdvanSceneScreens turn page text
 * into fields that GetAdvanScene stores. The list phase must end before any game is matched, since
 * matching reads temp_advs in region order; ScratchList empties that table at both ends of a run.
 */
#include "metadata/SrcAdvanScene.h"

#include "metadata/Artwork.h"
#include "metadata/NameIndex.h"
#include "metadata/ScrapText.h"
#include "metadata/Scrapers.h"
#include "metadata/WebSources.h"

#include "Func.h"
#include "catalog/Catalog.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"
#include "update/Hosts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The layout of one platform's release list. Pages are fetched by POSTing dropdown=<value> when
// post is set, else by GET with ?id=<key>. num, title and region are indexes into the fields
// AdvanSceneRowFields splits from a row.
struct Site {
    QString list;          // list page path
    QString prefix;        // release page prefix
    QStringList pages;     // form values (POST) or query keys (GET)
    bool post = false;
    QString rowPattern;
    // AdvanSceneListRows skips a row that has no field at the largest of these indexes.
    int num = 1, title = 2, region = 3; // fields stored
};

// The layout of platform id, or null for any other id; the three layouts are built once, on the
// first call, as function statics.
const Site *SiteOf(int id)
{
    // Pages 1 to 28 are posted as form values; rows keep num, title and region at fields 1, 2 and
    // 3.
    static const Site gba{QStringLiteral("/html/dbstart.php"), QStringLiteral("releases"), [] {
                              QStringList p;
                              for (int i = 1; i <= 28; ++i)
                                  p << QString::number(i);
                              return p;
                          }(),
                          true, QStringLiteral("<tr><td nowrap class=(.*?)</td></tr>"), 1, 2, 3};
    // 65 posted pages; this layout keeps num, title and region at fields 2, 3 and 5.
    static const Site nds{QStringLiteral("/html/dbndslst.php"), QStringLiteral("relds"), [] {
                              QStringList p;
                              for (int i = 1; i <= 65; ++i)
                                  p << QString::number(i);
                              return p;
                          }(),
                          true, QStringLiteral("<tr><td nowrap class=(.*?)</td></tr>"), 2, 3, 5};
    // Pages are fetched by GET with the key "0", then each letter A to Z, 27 keys in all.
    static const Site gbx{QStringLiteral("/html/dbgbrel.php"), QStringLiteral("relgb"), [] {
                              QStringList p{QStringLiteral("0")};
                              for (char c = 'A'; c <= 'Z'; ++c)
                                  p << QString(QLatin1Char(c));
                              return p;
                          }(),
                          false, QStringLiteral("<tr><td class=(.*?)</td></tr>"), 1, 2, 3};
    switch (id) {
    case 4: return &gba;
    case 5: return &nds;
    case 16: return &gbx;
    default: return nullptr;
    }
}

// Empties the scratch list on every way out of a run, and never leaves its transaction open.
struct ScratchList {
    // Clears rows left by an earlier run before the list phase fills the table.
    ScratchList() { LocalDB.ExecSQL(QStringLiteral("DELETE FROM temp_advs")); }
    // A transaction still open after a throw is committed before the clearing. Every error is
    // swallowed, because an exception leaving a destructor during unwinding would terminate the
    // program.
    ~ScratchList()
    {
        try {
            if (LocalDB.InTransaction())
                LocalDB.Commit();
            LocalDB.ExecSQL(QStringLiteral("DELETE FROM temp_advs"));
        } catch (...) {
        }
    }
};

} // namespace

// Turns the inside of one list row into its cell texts by making each </td> and each "\">" a '|'
// separator, removing the tags around them and splitting. For example, "x">12</td><td class=>Name
// becomes "x|12|Name after the replacements, then x|12|Name, then the fields x, 12, Name.
QStringList AdvanSceneRowFields(const QString &row, const QString &releasePrefix)
{
    // The region class words are dropped where they stand as a class, not inside a title
    // ("Irregular" keeps its "rreg").
    static const QRegularExpression classWords(QStringLiteral(
        "(^|class=\"?)(jreg|nobreg|dkbreg|fibreg|noreg|dkreg|fireg|jbreg|ubreg|ebreg|ibreg|fbreg|gbreg|kbreg|sbreg|lbreg|"
        "nbreg|rbreg|jereg|uereg|eereg|cbreg|creg|ureg|ereg|ireg|freg|greg|kreg|sreg|lreg|nreg|rreg)(?=[\">\\s])"));
    QString s = row;
    // The captured prefix (start of text or class=) is put back and only the word goes; the
    // lookahead needs a quote, > or space after the word.
    s.replace(classWords, QStringLiteral("\\1"));
    s.remove(QLatin1String("nowrap "));
    s.replace(QLatin1String("</td>"), QLatin1String("|"));
    s.remove(QLatin1String("<td class=>"));
    s.remove(QLatin1String("<td class=\"\">"));
    s.remove(QStringLiteral("<a href=\"Releases/db") + releasePrefix + QStringLiteral(".php?id="));
    s.replace(QLatin1String("\">"), QLatin1String("|"));
    s.remove(QLatin1String("</a>"));
    // Drops the character left ahead of the first cell, as in the example above.
    s.remove(0, 1);
    return s.split(QLatin1Char('|'));
}

// Year and publisher of a release page come from its reltdv cell values, one per line, with the
// last value dropped. The year is the first four characters of the line at index 5 (index 6 for
// platform 5), and the publisher is the line at index 3.
AdvanSceneInfo AdvanScenePageInfo(const QString &page, int id)
{
    QString p = page;
    p.replace(QStringLiteral("');\"  onMouseOut=\"return wl('');\" href=\""), QStringLiteral("*"));
    p.replace(QStringLiteral("<a class=\"reltdl\" onMouseOver=\"return wl('"), QStringLiteral("*"));
    p.remove(QStringLiteral("<img style=\"display:block\" src=\""));
    p = StripBreaks(p.trimmed());
    static const QRegularExpression value = Lazy(QStringLiteral("<td class=\"reltdv\">(.*?)</td>"));
    QStringList lines;
    for (auto it = value.globalMatch(p); it.hasNext();)
        lines << it.next().captured(1).trimmed();
    if (!lines.isEmpty())
        lines.removeLast();
    QString text = lines.join(QLatin1Char('\n'));
    text.remove(QLatin1String("\">"));
    text.remove(QLatin1String("</a>"));
    text = text.trimmed();
    // Removing "n/a" after the join leaves an empty line in its place, so the later lines keep
    // their positions.
    text.remove(QLatin1String("n/a"));
    lines = text.split(QLatin1Char('\n'));
    // A page with fewer lines than the layout has says nothing there (it is no error to retry).
    return {lines.value(id == 5 ? 6 : 5).left(4).trimmed(), lines.value(3).trimmed()};
}

// Screenshot references in page order, taken from the src of each image with border="1".
// GetAdvanScene reads them as relative to /html/Releases/.
QStringList AdvanSceneScreens(const QString &page)
{
    static const QRegularExpression shot = Lazy(QStringLiteral("\" border=\"1\" src=\"(.*?)\" "));
    QStringList refs;
    const QString p = page.trimmed();
    for (auto it = shot.globalMatch(p); it.hasNext();)
        refs << it.next().captured(1).trimmed();
    return refs;
}

// Every release row of one list page for platform id, as num, title and region; empty for a
// platform without a layout.
QVector<AdvanSceneRelease> AdvanSceneListRows(const QString &page, int id)
{
    QVector<AdvanSceneRelease> out;
    const Site *site = SiteOf(id);
    if (!site)
        return out;
    // Built on each call, since the pattern depends on the platform.
    const QRegularExpression row = Lazy(site->rowPattern);
    const QString text = StripBreaks(page);
    for (auto it = row.globalMatch(text); it.hasNext();) {
        const QStringList f = AdvanSceneRowFields(it.next().captured(1), site->prefix);
        // A row of another layout (a header, a notice) is no release.
        if (f.size() <= qMax(site->num, qMax(site->title, site->region)))
            continue;
        out.push_back({f.at(site->num), f.at(site->title), f.at(site->region)});
    }
    return out;
}

// Report text for platform id: the skip text when SkipPlatform refuses it, an empty text when the
// list phase fails, and otherwise the counts line, also after a stop or a later error.
QString GetAdvanScene(TScarpers &w, int id)
{
    const Site *site = SiteOf(id);
    const QString host = HostAddress(Host::AdvanScene);
    if (const QString skip = TScarpers::SkipPlatform(id, site != nullptr, host); !skip.isEmpty())
        return skip;
    const QString code = SysCode(id);

    const QString errPrefix = QCoreApplication::translate("Scrapers", "AdvanScene ОШИБКА: ");
    const QString head = QStringLiteral("ADVANSCENE: ") + code;
    const TScrapOptions &opt = w.options();
    const bool rewrite = opt.rewrite;
    // info counts each stored field, so one page can add 2 to it (year and publisher).
    int info = 0, covers = 0, screens = 0;
    auto report = [&] {
        return QCoreApplication::translate("Scrapers", "%1: Информация: [%2] Обложка: [%3] Скриншоты: [%4]")
            .arg(code, QString::number(info), QString::number(covers), QString::number(screens));
    };

    try {
        // Declared inside the try so that its destructor runs on every return and throw below.
        ScratchList scratch;

        // List phase: every release of the platform into the scratch list, in one transaction.
        {
            const int pages = int(site->pages.size());
            bool failed = false;
            TScrapHttp *http = w.CreateHTTP(host);
            // One transaction around all inserts. On a throw, the rows inserted so far are
            // committed, the error is logged and the run returns an empty text.
            LocalDB.BeginTransaction();
            try {
                TSQLitePrepared insert(LocalDB, QStringLiteral("INSERT INTO temp_advs VALUES(?,?,?)"));
                w.MainReset(pages);
                // A stop ends the list phase early; the rows already inserted are still committed,
                // and the counts line is returned below.
                for (int i = 0; i < pages && !w.Stopped(); ++i) {
                    w.MainStep(i + 1);
                    const QString &key = site->pages.at(i);
                    const QString text = site->post ? http->Post(site->list, "dropdown=" + key.toUtf8())
                                                    : http->Get(site->list + QStringLiteral("?id=") + key);
                    for (const AdvanSceneRelease &r : AdvanSceneListRows(text, id)) {
                        if (w.Stopped())
                            break;
                        insert.Exec({r.num, r.title, r.region});
                    }
                    w.Status(QCoreApplication::translate("Scrapers", "%1> : Получаем ссылки %2 / %3")
                                 .arg(head, QString::number(i + 1), QString::number(pages)));
                }
            } catch (const std::exception &e) {
                LocalDB.Commit();
                w.ListError(errPrefix, What(e));
                failed = true;
            }
            if (LocalDB.InTransaction())
                LocalDB.Commit();
            w.FreeHTTP();
            if (failed)
                return QString();
        }
        if (w.Stopped())
            return report();

        // The releases in region order (USA, Europe, Japan, then the others); the first one
        // whose title matches a name is that name's release.
        QStringList nums, titles, decoded;
        {
            // USA, Europe and Japan become '1', '2' and '3', which sort before any region name
            // that starts with a letter. Other regions sort by name, and ties keep insert order.
            TSQLiteTable rel = LocalDB.GetTable(QStringLiteral(
                "SELECT num,title FROM temp_advs ORDER BY CASE WHEN region = 'USA' THEN '1' WHEN region = 'Europe' THEN '2' "
                "WHEN region = 'Japan' THEN '3' ELSE region END ASC, rowid"));
            for (; !rel.Eof(); rel.Next()) {
                nums << rel.FieldAsString(0).trimmed();
                titles << rel.FieldAsString(1);
                // decoded feeds the index and titles stay raw for Compare; both lists share
                // positions.
                decoded << HTMLDecode(rel.FieldAsString(1));
            }
        }
        const TNameIndex index(decoded);
        auto releaseOf = [&](const QString &name) {
            // With no "&" in the name, the index (over decoded titles) accepts every release
            // Compare accepts and rarely one more; its first answer is checked and the walk
            // goes on behind it only when that check fails.
            int from = 0;
            if (!name.contains(QLatin1Char('&'))) {
                const int r = index.Find(name);
                if (r < 0)
                    return -1;
                if (Compare(titles.at(r), name))
                    return r;
                from = r + 1;
            }
            for (int r = from; r < titles.size(); ++r)
                if (Compare(titles.at(r), name))
                    return r;
            return -1;
        };

        // The platform's rows in name order. MainStep is 0-based here, unlike the list phase's i +
        // 1.
        TSQLiteTable rows = GamesDB.GetTable(
            QStringLiteral("SELECT id,name,year,publisher FROM games_7z WHERE platform = ? ORDER BY name"), {id});
        w.MainReset(rows.Count());
        for (int i = 0; !rows.Eof() && !w.Stopped(); rows.Next(), ++i) {
            w.MainStep(i);
            const qint64 rowId = rows.FieldAsInteger(0);
            const QString name = rows.FieldAsString(1);
            const bool yearEmpty = IsEmptyField(rows, 2), pubEmpty = IsEmptyField(rows, 3);
            auto counters = [&] {
                return head + QStringLiteral("> I:[") + QString::number(info) + QStringLiteral("] P:[") + QString::number(covers)
                    + QStringLiteral("] S:[") + QString::number(screens) + QStringLiteral("] ") + name;
            };
            w.Status(counters());
            // A name with no matching release is passed over without a log line.
            const int r = releaseOf(name);
            if (r < 0)
                continue;
            const QString num = nums.at(r);
            // RetryEntry runs the body at once and reruns it after a failure, up to RetryLimit
            // times.
            w.RetryEntry(errPrefix, name, [&] {
                QString page = w.CreateHTTP(host)->Get(QStringLiteral("/html/Releases/db") + site->prefix
                                                       + QStringLiteral(".php?id=") + num);
                w.FreeHTTP();
                // An empty page, as a stopped fetch gives, stores nothing and counts as done.
                if (page.trimmed().isEmpty())
                    return;
                if (yearEmpty || pubEmpty || rewrite) {
                    const AdvanSceneInfo got = AdvanScenePageInfo(page, id);
                    if (!got.year.isEmpty() || !got.publisher.isEmpty()) {
                        w.Status(QCoreApplication::translate("Scrapers", "%1: Получаем информацию").arg(counters()));
                        // Platform 16 never stores a year.
                        if ((yearEmpty || rewrite) && !got.year.isEmpty() && id != 16) {
                            GamesDB.ExecSQL(QStringLiteral("UPDATE games_7z SET year = ? WHERE id = ?"), {got.year, rowId});
                            ++info;
                        }
                        if ((pubEmpty || rewrite) && !got.publisher.isEmpty()) {
                            GamesDB.ExecSQL(QStringLiteral("UPDATE games_7z SET publisher = ? WHERE id = ?"),
                                            {got.publisher, rowId});
                            ++info;
                        }
                    }
                }
                const QStringList refs = AdvanSceneScreens(page);
                // Platform 5 gets no screenshots.
                if (opt.screen && id != 5) {
                    QStringList urls;
                    for (const QString &ref : refs)
                        urls << host + QStringLiteral("/html/Releases/") + ref;
                    // The status counts the pictures as they come; the total is GetScreens' own.
                    const int before = screens;
                    QString asked;
                    // GetScreens asks for one file name per url tried. A file asked at the
                    // previous call that now exists was fetched, so screens rises as pictures
                    // arrive. With three urls, the third call counts the second picture.
                    const int got = w.GetScreens(urls, [&](int n) {
                        if (!asked.isEmpty() && QFileInfo::exists(asked))
                            ++screens;
                        const QString file = ScreenshotPath(code, name, n);
                        asked.clear();
                        if (!QFileInfo::exists(file)) {
                            w.Status(QCoreApplication::translate("Scrapers", "%1: Получаем скриншот %2").arg(counters(), QString::number(n + 1)));
                            asked = file;
                        }
                        return file;
                    });
                    // The live count cannot see the last fetch, so it is set to the total
                    // GetScreens returns.
                    screens = before + got;
                }
                const QString cover = CoverPath(code, name);
                // A cover is fetched only when the page shows the boxf.png mark and no cover file
                // exists yet; platform 16 never gets one.
                if (opt.syncImg && id != 16 && page.contains(QLatin1String("<img border=\"0\" src=\"../gfx/boxf.png\">"))
                    && !QFileInfo::exists(cover)) {
                    QString picture;
                    if (id == 5)
                        picture = QStringLiteral("dsboxart/") + num;
                    else if (!refs.isEmpty() && refs.last().size() >= 11)
                        picture = QStringLiteral("boxart/") + refs.last().mid(7, 4);
                    // Without a screenshot reference a GBA cover has no name to ask for.
                    if (!picture.isEmpty()) {
                        w.Status(QCoreApplication::translate("Scrapers", "%1: Получаем обложку").arg(counters()));
                        if (w.GetArt(host + QStringLiteral("/html/Releases/") + picture + QStringLiteral("-3.jpg"), cover))
                            ++covers;
                    }
                }
            });
        }
        return report();
    } catch (const std::exception &e) {
        w.LogLine(errPrefix + What(e));
        return report();
    }
}
