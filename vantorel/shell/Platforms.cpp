/*
 * Maps platform ids 1..24 to codes, names, DAT system names and pictures. Rows and the names array
 * in DatSystemName are both indexed by id-1, so their order must follow the ids. Pictures are
 * drawn on demand from SVG resources named by code and kept in static caches keyed by id. Combo
 * boxes carry the id as each entry's data, and SortPlatformBox rebuilds a box through
 * AddPlatformEntry so the icons come back.
 */
#include "shell/Platforms.h"
#include "catalog/Catalog.h"
#include "shell/Reporting.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>

namespace {
// Entry i must have id i+1: SysCode, SysName and SysId's callers rely on Rows[id-1] without
// checking the id field.
const PlatformRow Rows[PlatformCount] = {
    {1, "NES", "Nintendo Entertainment System", "Nintendo"},
    {2, "SNES", "Super Nintendo Entertainment System", "Super Nintendo"},
    {3, "N64", "Nintendo 64", "Nintendo 64"},
    {4, "GBA", "Game Boy Advance", "Game Boy Advance"},
    {5, "NDS", "Nintendo DS", "Nintendo DS"},
    {6, "GEN", "SEGA Megadrive / Genesis / 32x", "SEGA Megadrive"},
    {7, "SS", "SEGA Saturn", "SEGA Saturn"},
    {8, "PSX", "SONY PlayStation", "SONY PlayStation"},
    {9, "3DO", "Panasonic 3DO", "Panasonic 3DO"},
    {10, "SCD", "SEGA CD", "SEGA CD / Mega CD"},
    {11, "PS2", "SONY PlayStation 2", "SONY PlayStation 2"},
    {12, "ZX", "ZX Spectrum", "ZX Spectrum"},
    {13, "A2600", "Atari 2600", "Atari 2600"},
    {14, "SMS", "SEGA Master System", "SEGA Master System"},
    {15, "PCE", "TurboGrafx-16 / PC Engine", "TurboGrafx-16"},
    {16, "GBX", "Game Boy / Game Boy Color", "Game Boy Color"},
    {17, "GG", "SEGA Game Gear", "SEGA Game Gear"},
    {18, "DC", "SEGA Dreamcast", "SEGA Dreamcast"},
    {19, "GC", "Nintendo GameCube", "Nintendo GameCube"},
    {20, "3DS", "Nintendo 3DS", "Nintendo 3DS"},
    {21, "C64", "Commodore 64", "Commodore 64"},
    {22, "WII", "Nintendo Wii", "Nintendo Wii"},
    {23, "MAME", "MAME", "MAME"},
    {24, "DOS", "MS-DOS", "MS-DOS"},
};

// Our own drawing of each platform's console, cartridge or machine, in its own colours.
QString PictureFile(int id)
{
    // Id 0 uses the "ALL" picture; an id outside the table gives an empty code and the path
    // ":/platforms/.svg".
    return QStringLiteral(":/platforms/") + (id == 0 ? QStringLiteral("ALL") : SysCode(id)) + QStringLiteral(".svg");
}

QImage Render(int id, QSize size)
{
    // The image starts transparent, so only what the SVG draws is opaque; the drawing is scaled to
    // the full size.
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QSvgRenderer svg(PictureFile(id));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    return img;
}

// Unchosen platforms share one light grey scale; only the shape tells them apart, as before.
QImage Greyed(QImage img)
{
    // Converted to non-premultiplied ARGB so colour and alpha are read separately. Grey maps
    // 0..255 into 150..220: black gives 150, 128 gives 150+128*70/255 = 185, white 220; alpha is
    // kept.
    img = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int grey = 150 + qGray(line[x]) * 70 / 255;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    return img;
}
} // namespace

const PlatformRow *PlatformTable() { return Rows; }

QString SysCode(int id)
{
    return (id >= 1 && id <= PlatformCount) ? QString::fromLatin1(Rows[id - 1].code) : QString();
}

QString SysName(int id)
{
    return (id >= 1 && id <= PlatformCount) ? QString::fromUtf8(Rows[id - 1].name) : QString();
}

// Exact, case-sensitive match; an unknown code gives 0, the id of "All Systems".
int SysId(const QString &code)
{
    for (const PlatformRow &r : Rows)
        if (code == QLatin1String(r.code))
            return r.id;
    return 0;
}

QString DatSystemName(int id)
{
    // Same order as Rows: names[id-1] belongs to id.
    static const char *const names[PlatformCount] = {
        "Nintendo - Nintendo Entertainment System",
        "Nintendo - Super Nintendo Entertainment System",
        "Nintendo - Nintendo 64",
        "Nintendo - Game Boy Advance",
        "Nintendo - Nintendo DS",
        "Sega - Mega Drive - Genesis",
        "Sega - Saturn",
        "Sony - PlayStation",
        "The 3DO Company - 3DO",
        "Sega - Mega-CD - Sega CD",
        "Sony - PlayStation 2",
        "Sinclair - ZX Spectrum",
        "Atari - 2600",
        "Sega - Master System - Mark III",
        "NEC - PC Engine - TurboGrafx 16",
        "Nintendo - Game Boy Color",
        "Sega - Game Gear",
        "Sega - Dreamcast",
        "Nintendo - GameCube",
        "Nintendo - Nintendo 3DS",
        "Commodore - 64",
        "Nintendo - Wii",
        "MAME",
        "DOS",
    };
    return id >= 1 && id <= PlatformCount ? QString::fromLatin1(names[id - 1]) : QString();
}

bool IsDiscPlatform(int id)
{
    // The ids are compared as numbers, so they must be changed along with Rows.
    return id == 7 || id == 8 || id == 9 || id == 10 || id == 18 || id == 19;
}

const QVector<int> &PlatformPageOrder()
{
    // Each of the 24 ids appears once, in page order rather than id order.
    static const QVector<int> order = {1, 16, 4, 3, 5, 2, 19, 22, 20, 14, 6, 10, 17, 7, 18, 8, 11, 9, 15, 13, 12, 21, 23, 24};
    return order;
}

QVector<int> ScraperCoverage(const QString &source)
{
    // Inclusive on both ends: range(1, 22) gives 22 ids.
    auto range = [](int a, int b) {
        QVector<int> v;
        for (int i = a; i <= b; ++i)
            v << i;
        return v;
    };
    if (source == QLatin1String("GameFAQs") || source == QLatin1String("TheGamesDB"))
        return range(1, 22);
    if (source == QLatin1String("TV-Games"))
        return {1, 2, 6, 9, 10, 12, 14, 15, 17};
    // Ids 1..22 and then 24, skipping 23.
    if (source == QLatin1String("MobyGames"))
        return range(1, 22) << 24;
    if (source == QLatin1String("Emu-Russia"))
        return {1, 2, 3, 6, 13, 14, 15, 16, 17};
    if (source == QLatin1String("AdvanScene"))
        return {4, 5, 16};
    // Compared with the translated caption, so the text must match the box entry in the current
    // language; a source that matches nothing gives an empty list.
    if (source == QCoreApplication::translate("TMainForm", "Локальная база")) // the box's caption, in the language shown
        return range(1, 24);
    if (source == QCoreApplication::translate("TMainForm", "Метаданные (офлайн)")
        || source == QCoreApplication::translate("TMainForm", "Обложки по имени DAT"))
        return range(1, 24);
    return {};
}

QPixmap PlatformPicture(int id, bool grey)
{
    static QHash<int, QPixmap> cache;
    // Each id gets two slots: id 5 uses 10 in colour and 11 greyed.
    const int key = id * 2 + (grey ? 1 : 0);
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    // Rendered once per key at 96x64 and kept for the program's life.
    const QImage img = Render(id, QSize(96, 64));
    const QPixmap pm = QPixmap::fromImage(grey ? Greyed(img) : img);
    cache.insert(key, pm);
    return pm;
}

QIcon PlatformIcon(int id)
{
    static QHash<int, QIcon> cache;
    auto it = cache.constFind(id);
    if (it != cache.constEnd())
        return *it;
    // Drawn at list size, so the small icon stays sharp.
    QIcon icon;
    // Two sizes in one icon let Qt pick the closer one for the size shown.
    icon.addPixmap(QPixmap::fromImage(Render(id, QSize(24, 16))));
    icon.addPixmap(QPixmap::fromImage(Render(id, QSize(48, 32))));
    cache.insert(id, icon);
    return icon;
}

int EntryPlatform(const QComboBox *box, int index)
{
    // An empty box has current index -1, which comes back as 0 like "All Systems".
    if (index < 0 || index >= box->count())
        return 0;
    return box->itemData(index).toInt();
}

int SelectedPlatform(const QComboBox *box) { return EntryPlatform(box, box->currentIndex()); }

void AddPlatformEntry(QComboBox *box, const QString &caption, int id)
{
    box->addItem(PlatformIcon(id), caption, id);
}

void SortPlatformBox(QComboBox *box)
{
    struct Entry {
        QString caption;
        int id;
    };
    QVector<Entry> entries;
    for (int i = 0; i < box->count(); ++i)
        entries.push_back({box->itemText(i), EntryPlatform(box, i)});
    const QString current = box->currentText();
    // Id 0 entries come first, the rest in locale order of caption; the stable sort keeps equal
    // captions in their old order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if ((a.id == 0) != (b.id == 0))
            return a.id == 0;
        return QString::localeAwareCompare(a.caption, b.caption) < 0;
    });
    // Signals are held so clearing and refilling emits no selection changes; the earlier blocking
    // state is restored after.
    const bool blocked = box->blockSignals(true);
    box->clear();
    for (const Entry &e : entries)
        AddPlatformEntry(box, e.caption, e.id);
    // The selection is found again by caption; when it is gone, findText gives -1 and the first
    // entry is chosen.
    box->setCurrentIndex(std::max(0, box->findText(current)));
    box->blockSignals(blocked);
}

QString SysInfo(int id)
{
    QString txt;
    Guard("SysInfo", [&] {
        // Only the first row's txt is used; without a row the result stays empty.
        TSQLiteTable t = LocalDB.GetTable(QStringLiteral("SELECT txt FROM SysInfo WHERE pl = ") + QString::number(id));
        if (!t.Eof())
            txt = t.FieldAsString(0);
    });
    return txt;
}

bool SysHasGames(int id)
{
    // The design's statement with a LIMIT: only "is there a row" is asked.
    TSQLiteTable t = GamesDB.GetTable(QStringLiteral("SELECT id_z7 FROM games WHERE platform = ") + QString::number(id)
        + QStringLiteral(" LIMIT 1"));
    return t.Count() > 0;
}
