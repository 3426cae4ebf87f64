/*
 * Matches a platform's titles against offline metadata lists and DAT names, then uses the match
 * either to fill in year and publisher or to fetch named thumbnails. MatchMetaTitles loads meta_db
 * rows into hashes keyed by checksum and by lowered name, and collects verified DAT names and each
 * title's member checksums from GamesDB. For each scrap row it then picks a list row by checksum,
 * then by exact name, then through the name index. GetOfflineMeta writes the matched year and
 * publisher in one transaction. GetDatThumbnails builds thumbnail addresses from the DAT name and
 * downloads the cover and screenshots through the scraper window.
 */
#include "metadata/MetaSources.h"

#include "Func.h"
#include "catalog/Catalog.h"
#include "metadata/Artwork.h"
#include "metadata/NameIndex.h"
#include "metadata/Scrapers.h"
#include "shell/Platforms.h"
#include "sync/MetaImport.h"
#include "update/Hosts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QUrl>
#include <optional>
#include <vector>

namespace {
// Sheets, track lists and notes beside a disc's images: no game member of their own.
bool IsDiscGameMember(const QString &name)
{
    static const QStringList other = {QStringLiteral("cue"), QStringLiteral("gdi"), QStringLiteral("m3u"),
                                      QStringLiteral("ccd"), QStringLiteral("mds"), QStringLiteral("sub"),
                                      QStringLiteral("sbi"), QStringLiteral("txt"), QStringLiteral("nfo"),
                                      QStringLiteral("diz"), QStringLiteral("sfv"), QStringLiteral("md5"),
                                      QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("pdf")};
    // The suffix is lowered before the lookup, so "x.CUE" is not a member while "x.bin" and a name
    // without a suffix are.
    return !other.contains(QFileInfo(name).suffix().toLower());
}

bool MetaTableExists(TSQLiteDatabase &db, const QString &table)
{
    // Checking sqlite_master first keeps queries off a table that is absent; without meta_db the
    // lists stay empty and only DAT names can match.
    return db.GetInt64(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"), 0, {table}) > 0;
}
} // namespace

TMetaMatch MatchMetaTitles(int P, const std::function<bool()> &stopped)
{
    TMetaMatch m;
    // A null callback never stops the match.
    const auto stop = [&] { return stopped && stopped(); };

    // The lists: one hash per key.
    QHash<quint32, int> byCrc;
    QHash<QString, int> byName;
    QStringList names;
    if (MetaTableExists(LocalDB, QStringLiteral("meta_db"))) {
        // sized once: the maps do not grow step by step
        const qsizetype count = qsizetype(LocalDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM meta_db WHERE platform = ?"), 0, {P}));
        m.rows.reserve(count);
        byCrc.reserve(count);
        byName.reserve(count);
        names.reserve(count);
        for (TSQLiteTable t = LocalDB.GetTable(QStringLiteral("SELECT crc,name,year,publisher,developer,genre FROM meta_db"
                                                              " WHERE platform = ? ORDER BY rowid"),
                                               {P});
             !t.Eof(); t.Next()) {
            const int row = int(m.rows.size());
            m.rows.push_back({t.FieldAsString(1), t.FieldAsString(2), t.FieldAsString(3), t.FieldAsString(4), t.FieldAsString(5)});
            // The first row with a given checksum keeps it, and the same holds for names below;
            // checksums are compared as 32-bit values.
            if (!t.FieldIsNull(0) && !byCrc.contains(quint32(t.FieldAsInteger(0))))
                byCrc.insert(quint32(t.FieldAsInteger(0)), row);
            // Trimmed and lowered, so "Name " and "name" share one key.
            const QString key = m.rows.back().name.trimmed().toLower();
            if (!key.isEmpty() && !byName.contains(key))
                byName.insert(key, row);
            // Every row is added here, duplicates included, so names[i] stays aligned with
            // rows[i]; the name index's result is used as a row number.
            names << m.rows.back().name;
        }
    }
    // The name rule's index costs a pass over every name: made when a title first needs it.
    std::optional<TNameIndex> nameIndex;

    // The DAT names a verification found by checksum.
    QHash<qint64, QString> verified;
    // Only verified states count, and empty DAT names are left out.
    if (MetaTableExists(GamesDB, QStringLiteral("games_dat")))
        for (TSQLiteTable t = GamesDB.GetTable(QStringLiteral("SELECT id_z7,dat_game FROM games_dat WHERE platform = ? AND state IN (?,?)"),
                                               {P, int(TDatState::Verified), int(TDatState::VerifiedRenamed)});
             !t.Eof(); t.Next())
            if (!t.FieldAsString(1).isEmpty())
                verified.insert(t.FieldAsInteger(0), t.FieldAsString(1));

    // Members' checksums in member order, one run per title in one array; a disc keeps only its
    // first game member.
    std::vector<quint32> crcList;
    QHash<qint64, QPair<int, int>> crcs; // title -> start and count in crcList
    // Built only when there are checksum keys to match and GamesHaveCrc holds.
    if (!byCrc.isEmpty() && GamesHaveCrc()) {
        const bool disc = IsDiscPlatform(P);
        qint64 id = -1;
        QPair<int, int> *run = nullptr;
        for (TSQLiteTable t = GamesDB.GetTable(QStringLiteral("SELECT id_z7,name,crc FROM games WHERE platform = ?"
                                                              " AND crc IS NOT NULL ORDER BY id_z7,name"),
                                               {P});
             !t.Eof(); t.Next()) {
            // Rows are ordered by id_z7, so one title's members come together, and a new id opens
            // a new run. For example (5,a),(5,b),(7,c) give crcs[5]={0,2} and crcs[7]={2,1}.
            if (const qint64 next = t.FieldAsInteger(0); next != id || !run) {
                id = next;
                run = &crcs[id];
                *run = {int(crcList.size()), 0};
            }
            // On a disc platform, sheets and notes are skipped, and so is every member after the
            // first: "x.cue" is passed over and "x.bin" is kept.
            if (disc && (run->second > 0 || !IsDiscGameMember(t.FieldAsString(1))))
                continue;
            crcList.push_back(quint32(t.FieldAsInteger(2)));
            ++run->second;
        }
    }

    for (const TScrapRow &r : ScrapRows(GamesDB, QStringLiteral("games_7z"), P)) {
        if (stop())
            break;
        TMetaTitle title;
        title.id = r.id;
        title.name = r.name;
        title.yearEmpty = r.yearEmpty;
        title.publisherEmpty = r.publisherEmpty;
        title.datName = verified.value(r.id);
        // A title without checksums gets {0,0}, so the loop below does nothing.
        const QPair<int, int> run = crcs.value(r.id);
        // The first member whose checksum appears in the lists decides the match.
        for (int i = run.first; i < run.first + run.second; ++i) {
            if (const auto it = byCrc.constFind(crcList[size_t(i)]); it != byCrc.constEnd()) {
                title.meta = *it;
                title.byCrc = true;
                break;
            }
        }
        // The name rules run only when no checksum matched and some list rows exist.
        if (title.meta < 0 && !names.isEmpty()) {
            // by the DAT name where a verification gave one, else by the title's own name
            const QString key = title.datName.isEmpty() ? r.name : title.datName;
            title.meta = byName.value(key.trimmed().toLower(), -1);
            if (title.meta < 0) {
                // Built once, when the first title needs it, and kept for the titles after it.
                if (!nameIndex)
                    nameIndex.emplace(names);
                title.meta = nameIndex->Find(key);
            }
        }
        // Without a verified name, the matched row's name stands in, so thumbnails can still be
        // looked up by it.
        if (title.datName.isEmpty() && title.meta >= 0)
            title.datName = m.rows.at(title.meta).name;
        m.titles.push_back(std::move(title));
    }
    return m;
}

QString ThumbnailName(const QString &datName)
{
    QString s = datName;
    // Each listed character becomes '_': "A/B: C" gives "A_B_ C".
    for (QChar &c : s)
        if (QStringView(u"&*/:`<>?\\|\"").contains(c))
            c = QLatin1Char('_');
    return s;
}

QString ThumbnailUrl(const QString &host, const QString &system, const QString &kind, const QString &datName)
{
    // what may stand in a path as it is stays, so the server's log reads like the name
    const QByteArray keep = "()!',;=@$+";
    // The system and file name are percent-encoded except for the kept characters, while kind is
    // used as given. For example system "A B" and name "G (USA)" give
    // host/A%20B/kind/G%20(USA).png.
    return host + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(system, keep)) + QLatin1Char('/') + kind
        + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(ThumbnailName(datName) + QStringLiteral(".png"), keep));
}

QString GetOfflineMeta(TScarpers &w, int id)
{
    // A platform that cannot be handled returns its skip text as the report.
    if (const QString skip = TScarpers::SkipPlatform(id, true); !skip.isEmpty())
        return skip;
    const QString code = SysCode(id);
    const TScrapOptions &opt = w.options();
    const TMetaMatch m = MatchMetaTitles(id, [&w] { return w.Stopped(); });
    // With no list rows there is nothing to match and nothing is written.
    if (m.rows.isEmpty())
        return QCoreApplication::translate("MetaSources", "%1 (НЕТ СПИСКОВ МЕТАДАННЫХ)").arg(code);
    int byCrc = 0, byName = 0, info = 0;
    w.MainReset(int(m.titles.size()));
    try {
    RunInTransaction(GamesDB, [&] {
        TSQLitePrepared setYear(GamesDB, QStringLiteral("UPDATE games_7z SET year = ? WHERE id = ?"));
        TSQLitePrepared setPublisher(GamesDB, QStringLiteral("UPDATE games_7z SET publisher = ? WHERE id = ?"));
        int n = 0;
        for (const TMetaTitle &t : m.titles) {
            if (w.Stopped())
                break; // what is written stays
            w.MainStep(++n);
            if (t.meta < 0)
                continue;
            // Matches are counted by how they were made, even when no field ends up written.
            ++(t.byCrc ? byCrc : byName);
            const TMetaRecord &rec = m.rows.at(t.meta);
            const QString year = MetaCleanYear(rec.year);
            const QString publisher = MetaPublisherText(rec.publisher, rec.developer);
            // The rewrite option overwrites filled fields, but an empty cleaned value is never
            // written.
            const bool takeYear = (t.yearEmpty || opt.rewrite) && !year.isEmpty();
            const bool takePublisher = (t.publisherEmpty || opt.rewrite) && !publisher.isEmpty();
            if (takeYear)
                setYear.Exec({year, t.id});
            if (takePublisher)
                setPublisher.Exec({publisher, t.id});
            if (takeYear || takePublisher) {
                // info counts titles that got at least one field.
                ++info;
                w.Status(QCoreApplication::translate("MetaSources", "Метаданные (офлайн): %1> I:[%2] %3").arg(code).arg(info).arg(t.name));
            }
        }
    });
    } catch (const std::exception &e) {
        w.LogLine(QStringLiteral("GetOfflineMeta: ") + QString::fromUtf8(e.what()));
        // The error is logged and the report shows zeros for every count.
        byCrc = byName = info = 0; // rolled back
    }
    return QCoreApplication::translate("MetaSources", "%1: По CRC: [%2] По имени: [%3] Информация: [%4]").arg(code).arg(byCrc).arg(byName).arg(info);
}

QString GetDatThumbnails(TScarpers &w, int id)
{
    const QString system = DatSystemName(id);
    const QString host = HostAddress(Host::Thumbnails);
    // A platform without a DAT system name is passed to SkipPlatform as unusable.
    if (const QString skip = TScarpers::SkipPlatform(id, !system.isEmpty(), host); !skip.isEmpty())
        return skip;
    const QString code = SysCode(id);
    const TScrapOptions &opt = w.options();
    int covers = 0, screens = 0, named = 0;
    // With neither covers nor screenshots asked for, nothing is matched or fetched, and the report
    // shows zeros.
    if (opt.syncImg || opt.screen) {
        const TMetaMatch m = MatchMetaTitles(id, [&w] { return w.Stopped(); });
        // Most names have no picture of some kind: a missing one is a miss, not a log line.
        const TScarpers::QuietMisses quiet(w);
        w.MainReset(int(m.titles.size()));
        int n = 0;
        for (const TMetaTitle &t : m.titles) {
            if (w.Stopped())
                break;
            w.MainStep(++n);
            // A title with neither a verified nor a matched name has nothing to look up.
            if (t.datName.isEmpty())
                continue;
            ++named;
            w.Status(QCoreApplication::translate("MetaSources", "Обложки по имени DAT: %1> P:[%2] S:[%3] %4").arg(code).arg(covers).arg(screens).arg(t.datName));
            const QString cover = CoverPath(code, t.name);
            // The cover is fetched only when its file is missing; screenshots are always passed to
            // GetScreens.
            if (opt.syncImg && !QFileInfo::exists(cover)
                && w.GetArt(ThumbnailUrl(host, system, QStringLiteral("Named_Boxarts"), t.datName), cover))
                ++covers;
            if (opt.screen)
                screens += w.GetScreens({ThumbnailUrl(host, system, QStringLiteral("Named_Snaps"), t.datName),
                                         ThumbnailUrl(host, system, QStringLiteral("Named_Titles"), t.datName)},
                                        [&](int k) { return ScreenshotPath(code, t.name, k); });
        }
    }
    return QCoreApplication::translate("MetaSources", "%1: Имя DAT: [%2] Обложка: [%3] Скриншоты: [%4]").arg(code).arg(named).arg(covers).arg(screens);
}
