// Emu-Russia: one list page per platform whose game blocks carry title, year and publisher;
// the game's own page only for its screenshots.
#include "metadata/SrcEmuRussia.h"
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

// Maps a platform id to the site's path segment for that platform. Any other id gives an empty
// code, which GetEmuRussia passes to SkipPlatform as "not supported" through !site.isEmpty().
QString EmuRussiaCode(int id)
{
    switch (id) {
    case 1: return QStringLiteral("nes");
    case 2: return QStringLiteral("snes");
    case 3: return QStringLiteral("n64");
    case 6: return QStringLiteral("gen");
    case 13: return QStringLiteral("a2600");
    case 14: return QStringLiteral("sms");
    case 15: return QStringLiteral("tg16");
    case 16: return QStringLiteral("gb");
    case 17: return QStringLiteral("gg");
    default: return QString();
    }
}

// Cuts at the first CR or LF and returns the whole string when there is neither. The game block's
// title is the first line of its stripped text.
QString FirstLine(const QString &s)
{
    const qsizetype cut = s.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return cut < 0 ? s : s.left(cut);
}

// Removes CR and LF everywhere in the string, not only at its ends, and only then trims. A value
// split over lines joins with nothing in between: " 19\r\n91 " becomes "1991".
QString NoBreaks(QString s)
{
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    return s.trimmed();
}

} // namespace

QVector<TEmuRussiaEntry> EmuRussiaListEntries(const QString &page, const QString &listAddress)
{
    // Each match spans one game block, from its right-hand cell's link up to the "</table><br>"
    // that closes it. The pattern is static, so it is compiled once for all calls.
    static const QRegularExpression block =
        Lazy(QStringLiteral("<td class=\"gdb_right_col\"><b><a href=\"(.*?)</table><br>"));
    // This pattern is built on every call because it embeds listAddress, escaped so that its dots
    // and slashes match literally. With listAddress ".../0-Z/full/", a link ".../0-Z/full/123/\"
    // ><img src=\"" captures "123".
    const QRegularExpression number =
        Lazy(QStringLiteral("<a href=\"") + QRegularExpression::escape(listAddress) + QStringLiteral("(.*?)/\" ><img src=\""));
    QVector<TEmuRussiaEntry> entries;
    for (auto it = block.globalMatch(page); it.hasNext();) {
        const QString whole = it.next().captured(0);
        TEmuRussiaEntry e;
        // A block without such a link gets an empty number, and GetEmuRussia then skips its
        // screenshots.
        e.number = number.match(whole).captured(1).trimmed();
        QString text = StripTags(whole);
        // Joins the label to the line after it, for both CRLF and LF pages, so the value that
        // stood on the next line follows the label directly.
        text.replace(QStringLiteral("Издатель/Разработчик\r\n"), QStringLiteral("Издатель/Разработчик"));
        text.replace(QStringLiteral("Издатель/Разработчик\n"), QStringLiteral("Издатель/Разработчик"));
        // Drops the edit-link text so that it cannot end up inside a field.
        text.remove(QStringLiteral("Добавить/изменить информацию об игре"));
        // Each field is trimmed on its own: a blank after a label is no part of a year.
        e.title = NoBreaks(FirstLine(text));
        e.year = NoBreaks(GetVal(text, QStringLiteral("Год выпуска")));
        e.publisher = NoBreaks(GetVal(text, QStringLiteral("Издатель/Разработчик")));
        // Every block becomes an entry, even when its title or number is empty.
        entries << e;
    }
    return entries;
}

// The pattern captures the part of each img src that follows shotAddress. GetEmuRussia puts
// shotAddress back in front of each name.
QStringList EmuRussiaScreens(const QString &page, const QString &shotAddress)
{
    const QRegularExpression shot =
        Lazy(QStringLiteral("<img src=\"") + QRegularExpression::escape(shotAddress) + QStringLiteral("(.*?)\" alt=\""));
    return FirstCaptures(shot, page);
}

QString GetEmuRussia(TScarpers &w, int id)
{
    const QString site = EmuRussiaCode(id);
    const QString host = HostAddress(Host::EmuRussia);
    // An empty site code, or any other reason SkipPlatform gives, returns its text before anything
    // is fetched.
    if (const QString skip = TScarpers::SkipPlatform(id, !site.isEmpty(), host); !skip.isEmpty())
        return skip;
    const QString code = SysCode(id);

    const QString errPrefix = QCoreApplication::translate("Scrapers", "EmuRussia ОШИБКА: ");
    const QString statusPrefix = QStringLiteral("EMU-Russia: ") + code;
    const TScrapOptions &opt = w.options();
    const bool rewrite = opt.rewrite;
    int info = 0, screens = 0;
    // The lambda captures the counters by reference, so it reports their values at the time of the
    // call. Covers always show as N because this source fetches none.
    auto report = [&] {
        return QCoreApplication::translate("Scrapers", "%1: Информация: [%2] Обложка: [N] Скриншоты: [%3]")
            .arg(code, QString::number(info), QString::number(screens));
    };

    // List phase: every game block of the one page becomes an entry.
    const QString listPath = QStringLiteral("/ru/roms/") + site + QStringLiteral("/0-Z/full/");
    QVector<TEmuRussiaEntry> entries;
    try {
        w.Status(QCoreApplication::translate("Scrapers", "%1> получаем ссылки").arg(statusPrefix));
        // The whole list is one page fetch. host + listPath is also the prefix that the game links
        // start with.
        const QString page = w.CreateHTTP(host)->Get(listPath);
        w.FreeHTTP();
        for (const TEmuRussiaEntry &e : EmuRussiaListEntries(page, host + listPath)) {
            // A stop keeps the entries read so far. The game loop then tests Stopped before its
            // first step and goes straight to the report.
            if (w.Stopped())
                break;
            entries << e;
            w.Status(QCoreApplication::translate("Scrapers", "%1> получаем ссылки %2").arg(statusPrefix, QString::number(entries.size())));
        }
    } catch (const std::exception &e) {
        // A failed list fetch frees the connection, reports through ListError and returns an empty
        // string instead of the report.
        w.FreeHTTP();
        w.ListError(errPrefix, QString::fromUtf8(e.what()));
        return QString();
    }

    // Game phase: the catalog rows as they were when the phase began.
    const std::vector<TScrapRow> rows = ScrapRows(GamesDB, QStringLiteral("games_7z"), id);
    // The index is built over the catalog names. Find gives a negative value when no name matches,
    // and the entry is then skipped.
    const TNameIndex index(ScrapRowNames(rows));
    // The argument is the last index, so it is -1 when the list phase found no entries.
    w.MainReset(int(entries.size()) - 1);
    for (int i = 0; i < entries.size() && !w.Stopped(); ++i) {
        w.MainStep(i);
        const TEmuRussiaEntry &e = entries.at(i);
        // The counters and the title; a step's sentence puts them at %1 (and a picture's number at %2).
        auto status = [&](const QString &step = QStringLiteral("%1"), int n = -1) {
            const QString head = statusPrefix + QStringLiteral("> I:[") + QString::number(info) + QStringLiteral("] P:[N] S:[")
                                 + QString::number(screens) + QStringLiteral("] ") + e.title;
            w.Status(n < 0 ? step.arg(head) : step.arg(head, QString::number(n)));
        };
        status();
        const int r = index.Find(e.title);
        if (r < 0)
            continue;
        const TScrapRow &row = rows.at(r);
        bool counted = false; // a retry writes again but counts the entry once
        const bool done = w.RetryEntry(errPrefix, e.title, [&] {
            // Each value only where its own condition holds, and always as a bound parameter.
            const bool takeYear = (rewrite || row.yearEmpty) && !e.year.isEmpty();
            const bool takePublisher = (rewrite || row.publisherEmpty) && !e.publisher.isEmpty();
            if (takeYear || takePublisher) {
                status(QCoreApplication::translate("Scrapers", "%1: Получаем информацию"));
                if (takeYear)
                    GamesDB.ExecSQL(QStringLiteral("UPDATE games_7z SET year = ? WHERE id = ?"), {e.year, row.id});
                if (takePublisher)
                    GamesDB.ExecSQL(QStringLiteral("UPDATE games_7z SET publisher = ? WHERE id = ?"), {e.publisher, row.id});
                if (!counted)
                    ++info;
                counted = true;
            }
            if (!opt.screen || e.number.isEmpty())
                return;
            // The game's own page sits under the list path: listPath + number + "/".
            const QString page = w.CreateHTTP(host)->Get(listPath + e.number + QStringLiteral("/"));
            w.FreeHTTP();
            // An empty page ends the entry without screenshots and without an error.
            if (page.trimmed().isEmpty())
                return;
            const QString shots = host + QStringLiteral("/gdb/") + site + QStringLiteral("/");
            QStringList urls;
            for (const QString &name : EmuRussiaScreens(page, shots))
                urls << shots + name;
            // GetScreens gets the URLs and a callback that turns an index into a file path. The
            // status line is shown only for files that do not exist yet, and GetScreens' result is
            // added to the screenshot count.
            screens += w.GetScreens(urls, [&](int n) {
                const QString file = ScreenshotPath(code, row.name, n);
                if (!QFileInfo::exists(file))
                    status(QCoreApplication::translate("Scrapers", "%1: Получаем скрин %2"), n + 1);
                return file;
            });
        });
        // A stop during the retries ends the routine without a report.
        if (!done && w.Stopped())
            return QString();
    }
    // Reached after the last entry or after a stop between entries.
    return report();
}
