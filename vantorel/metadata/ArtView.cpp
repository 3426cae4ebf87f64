/*
 * Manages a title's pictures under AppDir/IMAGES/<code>, using the cover and screenshot paths,
 * which clean the name. Screenshots are numbered from 0 without gaps. Counting stops at the first
 * missing number, and deleting or renumbering keeps the sequence packed from 0. Renames go through
 * RenameNoReplace, so an existing file is never overwritten, and a failed rename raises EVantorel.
 * The module also plans the thumbnail strip, names the temporary download file, builds the
 * image-search address and stores year and publisher in the games table.
 */
#include "metadata/ArtView.h"
#include "Func.h"
#include "catalog/Catalog.h"
#include "metadata/Artwork.h"
#include "shell/FileOps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
// CountScreenshots stops here: no title has more.
constexpr int MaxScreenshots = 1000;

QString ScrDir(const QString &code)
{
    // The same folder that ScreenshotPath builds its file names in.
    return AppDir + QStringLiteral("IMAGES/") + code + QStringLiteral("/SCR/");
}

void Move(const QString &from, const QString &to)
{
    // A nonzero return is an errno value, shown with both paths.
    if (const int err = RenameNoReplace(from, to))
        throw EVantorel(QStringLiteral("%1 -> %2: %3").arg(from, to, QString::fromLocal8Bit(std::strerror(err))));
}
} // namespace

QString ArtFile(const QString &code, const QString &name, bool screenshot, int tag)
{
    return screenshot ? ScreenshotPath(code, name, tag) : CoverPath(code, name);
}

int CountScreenshots(const QString &code, const QString &name)
{
    int n = 0;
    // A gap in the numbering hides every later file.
    while (n < MaxScreenshots && QFileInfo::exists(ScreenshotPath(code, name, n)))
        ++n;
    return n;
}

TStripPlan PlanStrip(int places, int count, int artTag)
{
    TStripPlan plan;
    // A number of places other than 6 is treated as 3. In 3-place mode only places 3 to 5 are
    // filled.
    const int s = places == StripPlaces ? StripPlaces : 3;
    int first = s == 3 ? 3 : 0;
    if (s == StripPlaces && count < 4) {
        for (int p = 0; p < 3; ++p)
            plan.place[p] = StripEmpty;
        first = 3;
    }
    const int a = artTag + 1;
    // a is the screenshot after the one shown (0 for the cover). With 6 places and 10 screenshots,
    // artTag 2 gives a = 3 ≤ 4, so places 0..5 show 3..8. With artTag 5, a = 6 > 4 and the strip
    // stays unchanged. With 6 places, 3 screenshots and the cover shown, places 0..2 go empty and
    // places 3..5 show 0..2.
    if ((s < count && a > count - s) || (s >= count && artTag != -1))
        return plan; // the end of a long series, or a short one already in view: as it is
    for (int p = first, n = a; p < StripPlaces; ++p, ++n)
        plan.place[p] = n < count ? n : StripEmpty;
    return plan;
}

int ArtHeight(int maxHeight, int w, int h)
{
    // Guards the division. For example, 908×600 at layout width 454 gives 300, unless maxHeight is
    // smaller.
    if (w <= 0)
        return 0;
    return int(std::min<qint64>(maxHeight, qint64(h) * ArtLayoutWidth / w));
}

void DeleteScreenshots(const QString &code, const QString &name, const std::function<void(const QString &)> &deleted)
{
    // Every number is tried, so files after a gap are removed too. The callback runs only for
    // files actually removed.
    for (int n = 0; n <= LastDeletedScreenshot; ++n) {
        const QString path = ScreenshotPath(code, name, n);
        if (QFileInfo::exists(path) && QFile::remove(path) && deleted)
            deleted(path);
    }
}

int ScreenshotNumber(const QString &fileName, const QString &title)
{
    // Files carry the cleaned name: a title with ":" or "?" must still find its own.
    const QString name = SafeFileName(title);
    if (!fileName.startsWith(name))
        return -1;
    const QString rest = fileName.mid(name.size()); // "_<n>.jpg"
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    // dot < 2 rejects "_." with no digits. For title "Game", "Game_12.jpg" leaves "_12.jpg", and
    // digits "12" give 12.
    if (rest.size() < 2 || rest[0] != QLatin1Char('_') || dot < 2)
        return -1;
    const QString digits = rest.mid(1, dot - 1);
    // isDigit also accepts digits of other scripts, so only ASCII 0 to 9 pass.
    for (QChar c : digits)
        if (!c.isDigit() || c.unicode() > '9')
            return -1;
    bool ok = false;
    const int n = digits.toInt(&ok);
    return ok ? n : -1;
}

QStringList ScreenshotFiles(const QString &code, const QString &name)
{
    // Listed whole and matched here: a name with "[" or "*" is not a wildcard.
    QStringList out;
    const QStringList all = QDir(ScrDir(code)).entryList(QDir::Files, QDir::Name);
    for (const QString &f : all)
        if (f.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) && ScreenshotNumber(f, name) >= 0)
            out << f;
    // The name order puts "_10" before "_9", so a stable numeric sort gives the screenshot order.
    std::stable_sort(out.begin(), out.end(), [&](const QString &a, const QString &b) {
        return ScreenshotNumber(a, name) < ScreenshotNumber(b, name);
    });
    return out;
}

void DeleteAndRenumber(const QString &code, const QString &name, const QStringList &files, const QSet<int> &selected)
{
    const QString dir = ScrDir(code);
    // A file that is already gone counts as deleted. Only a file that is still present raises.
    for (int i = 0; i < files.size(); ++i)
        if (selected.contains(i) && !QFile::remove(dir + files[i]) && QFileInfo::exists(dir + files[i]))
            throw EVantorel(QCoreApplication::translate("ArtView", "не удалось удалить %1").arg(dir + files[i]));
    int k = 0;
    // Renames run in ascending order, so each target is one freed by an earlier delete or move.
    // For _0, _1 and _2 with _0 selected, _1 becomes _0 and then _2 becomes _1.
    for (int i = 0; i < files.size(); ++i) {
        if (selected.contains(i))
            continue;
        const QString target = ScreenshotPath(code, name, k);
        if (dir + files[i] != target && !QFileInfo::exists(target))
            Move(dir + files[i], target);
        ++k;
    }
}

int FirstFreeScreenshot(const QString &code, const QString &name)
{
    int n = 0;
    while (QFileInfo::exists(ScreenshotPath(code, name, n)))
        ++n;
    return n;
}

void SwapScreenshots(const QString &code, const QString &name, int n, int partner)
{
    const QString a = ScreenshotPath(code, name, n), b = ScreenshotPath(code, name, partner);
    const QString parked = a + QStringLiteral(".move");
    // Parking a under a third name frees it for b, because RenameNoReplace will not overwrite it.
    Move(a, parked);
    try {
        Move(b, a);
    } catch (...) {
        RenameNoReplace(parked, a); // the first picture keeps its own name
        throw;
    }
    Move(parked, b);
}

QString LinkTempFile(const QString &link)
{
    // QUrl's path leaves out the query and fragment, so "pic.jpg?s=1" still yields ".jpg".
    // Surrounding spaces are trimmed first.
    const QString path = QUrl(link.trimmed()).path();
    const QString file = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : file.mid(dot).left(4);
    return AppDir + QStringLiteral("TEMP/img") + ext;
}

QString ImageSearchUrl(const QString &host, const QString &sysName, const QString &title)
{
    // Spaces become "+". "&" is removed, so the title cannot start a new query key. "+" is left
    // unencoded, so it keeps its space meaning: "NES" and "Super Game" give "NES+Super+Game".
    QString query = sysName + QLatin1Char('+') + QString(title).replace(QLatin1Char(' '), QLatin1Char('+'));
    query.remove(QLatin1Char('&'));
    return host + QStringLiteral("/search?newwindow=1&hl=ru&site=imghp&tbm=isch&source=hp&biw=1920&bih=938&q=")
        + QString::fromLatin1(QUrl::toPercentEncoding(query, "+"));
}

void SaveTitleInfo(int platform, const QString &id, const QString &year, const QString &publisher)
{
    bool ok = false;
    // Parsing the id to a number means only digits reach the SQL text. Year and publisher go
    // through QuotedStr.
    const qint64 n = id.toLongLong(&ok);
    if (!ok)
        throw EVantorel(QCoreApplication::translate("ArtView", "неверный id: %1").arg(id));
    GamesDB.ExecSQL(QStringLiteral("UPDATE games_7z SET year = ") + QuotedStr(year.trimmed())
                    + QStringLiteral(", publisher = ") + QuotedStr(publisher.trimmed())
                    + QStringLiteral(" WHERE platform = ") + QString::number(platform) + QStringLiteral(" AND id = ")
                    + QString::number(n));
}
