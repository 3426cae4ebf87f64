/*
 * Matches a platform's archive titles against one or more DAT files by rom size and CRC-32, and
 * turns the matches into verdicts, reports and catalog rows. TDatIndex::Impl::Read loads each DAT
 * into flat vectors of games and roms, plus a hash of (size, CRC) keys chained through an entry
 * list. JudgeTitles walks those chains for every file of a title and picks one game per title;
 * MissingGames lists the DAT games no verdict claims. RunDatCheck drives one platform through
 * titles, VerifyTitles, StoreVerdicts into games_dat and the text report under LOG/. The rest
 * reads DAT headers, keeps the chosen DAT files in the settings, and gives the window its marks,
 * hints and filter entries.
 */
#include "verify/DatVerify.h"

#include "DatReader.h"
#include "Func.h"
#include "metadata/Artwork.h"
#include "shell/IniFile.h"
#include "shell/Platforms.h"
#include "shell/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>

// Raised from the reader's game handler when the run is stopped.
struct TDatStopped {};

// Identifies a rom by its size and CRC-32 together; equal CRCs with different sizes are different
// keys.
struct TDatRomKey {
    uint64_t size;
    uint32_t crc;
    bool operator==(const TDatRomKey &) const = default;
};
struct TDatRomKeyHash {
    size_t operator()(const TDatRomKey &k) const noexcept
    {
        // Multiplies the size by a fixed constant to spread it over 64 bits, then mixes the CRC in
        // by XOR before the standard hash.
        return std::hash<uint64_t>()(k.size * 0x9E3779B97F4A7C15ull ^ k.crc);
    }
};

static QString DatQ(const std::string &s)
{
    // Takes the length from the string, so the whole byte range is converted even when it holds a
    // zero byte.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Owns every DAT read into one index. Games and roms are flat vectors appended DAT by DAT, and a
// game names its roms as the range firstRom to firstRom+romCount. heads maps each key to its
// newest entry, and entries link the older ones of the same key through next.
struct TDatIndex::Impl {
    struct Rom {
        bool bad = false;
        bool nodump = false;
    };
    struct Game {
        std::string name;
        bool clone = false;
        uint32_t dat = 0;
        uint32_t firstRom = 0, romCount = 0;
        uint32_t required = 0; // roms a whole copy must have: all but "nodump" ones
    };
    struct Entry {
        uint32_t game, rom; // rom: index into roms
        int32_t next;       // next entry of the same key, -1 none
    };
    std::vector<TDatInfo> dats;
    std::vector<Game> games;
    std::vector<Rom> roms;
    std::vector<Entry> entries;
    std::unordered_map<TDatRomKey, int32_t, TDatRomKeyHash> heads;

    // Parses one DAT through the given reader into local vectors and merges them only on success.
    // It returns false either when stopped, leaving error unset, or when the reader fails, filling
    // error with file, line and reason.
    bool Read(const QString &file, const std::function<bool(const dat::Handlers &, dat::Error &)> &read,
              std::optional<TDatReadError> &error, const std::atomic_bool *stop)
    {
        // Read aside first: a DAT that fails halfway adds nothing.
        std::vector<Game> newGames;
        std::vector<Rom> newRoms;
        std::vector<std::pair<TDatRomKey, uint32_t>> keys; // key, rom index in newRoms
        TDatInfo info;
        info.file = file;
        // The number this DAT will have once appended to dats; each of its games stores it.
        const uint32_t datNo = uint32_t(dats.size());
        dat::Handlers h;
        h.onHeader = [&](const dat::Header &head) {
            info.name = DatQ(head.name);
            info.description = DatQ(head.description);
            info.version = DatQ(head.version);
        };
        h.onGame = [&](dat::Game &&g) {
            // Checked per game, so a large DAT stops within one game; the exception leaves read
            // and is caught below.
            if (stop && *stop)
                throw TDatStopped{};
            Game game;
            game.name = std::move(g.name);
            game.clone = !g.cloneof.empty();
            game.dat = datNo;
            // The index this game's first rom will have after the merge. For example, with 10 roms
            // already held and 4 read earlier from this DAT, the game starts at 14.
            game.firstRom = uint32_t(roms.size() + newRoms.size());
            for (const dat::Rom &r : g.roms) {
                Rom rom;
                rom.bad = r.BadDump();
                rom.nodump = r.NoDump();
                // A nodump rom is listed but neither required nor indexed, so no file is ever
                // matched to it.
                if (!rom.nodump) {
                    ++game.required;
                    uint32_t crc = 0;
                    uint64_t size = 0;
                    // A CRC or size that is present but unparsable ends the whole DAT as a fault
                    // at its line; one that is absent is allowed.
                    if (r.crc && !dat::ParseCrc32(*r.crc, crc))
                        throw dat::Fault{r.crcLine > 0 ? r.crcLine : r.line, "bad crc \"" + *r.crc + "\""};
                    if (r.size && !dat::ParseSize(*r.size, size))
                        throw dat::Fault{r.line, "bad size \"" + *r.size + "\""};
                    // a rom known by its size and CRC-32 alone is found by them
                    if (r.crc && r.size)
                        keys.push_back({TDatRomKey{size, crc}, uint32_t(newRoms.size())});
                }
                newRoms.push_back(rom);
                ++game.romCount;
            }
            newGames.push_back(std::move(game));
        };
        dat::Error e;
        bool ok = false;
        try {
            ok = read(h, e);
        } catch (const TDatStopped &) {
            return false;
        }
        if (!ok) {
            error = TDatReadError{file, e.line, DatQ(e.reason)};
            return false;
        }
        // From here the read succeeded, and the new games and roms get indices after everything
        // already held.
        const uint32_t gameBase = uint32_t(games.size()), romBase = uint32_t(roms.size());
        // rom -> game of the new roms, to fill the index entries
        std::vector<uint32_t> romGame(newRoms.size());
        // For example, with romBase 10, a new game with firstRom 12 and romCount 2 fills
        // romGame[2] and romGame[3] with its global game index.
        for (uint32_t gi = 0; gi < newGames.size(); ++gi)
            for (uint32_t k = 0; k < newGames[gi].romCount; ++k)
                romGame[newGames[gi].firstRom - romBase + k] = gameBase + gi;
        entries.reserve(entries.size() + keys.size());
        heads.reserve(heads.size() + keys.size());
        // Each key is pushed onto the front of its chain: the new entry's next is the old head (-1
        // for a fresh key) and the head becomes the new entry. Chains therefore run from the last
        // rom read back to the first.
        for (const auto &[key, r] : keys) {
            auto [it, fresh] = heads.try_emplace(key, -1);
            entries.push_back({romGame[r], romBase + r, it->second});
            it->second = int32_t(entries.size() - 1);
        }
        // Counts only this DAT's games.
        info.games = int(newGames.size());
        games.insert(games.end(), std::make_move_iterator(newGames.begin()), std::make_move_iterator(newGames.end()));
        roms.insert(roms.end(), newRoms.begin(), newRoms.end());
        dats.push_back(std::move(info));
        return true;
    }
};

QString TDatReadError::Text() const
{
    // A line of 0 or less means no position is known, giving "file: reason" instead of "file:12:
    // reason".
    if (line <= 0)
        return file + QStringLiteral(": ") + reason;
    return file + QLatin1Char(':') + QString::number(line) + QStringLiteral(": ") + reason;
}

// Impl lives behind a unique_ptr so the index moves cheaply; the destructor and moves are
// defaulted here, where Impl is complete.
TDatIndex::TDatIndex() : d_(std::make_unique<Impl>()) {}
TDatIndex::~TDatIndex() = default;
TDatIndex::TDatIndex(TDatIndex &&) noexcept = default;
TDatIndex &TDatIndex::operator=(TDatIndex &&) noexcept = default;

bool TDatIndex::Add(const QString &file, std::optional<TDatReadError> &error, const std::atomic_bool *stop)
{
    // The reader takes a std::string path, so the name is encoded the way the file system expects.
    const std::string path = QFile::encodeName(file).toStdString();
    return d_->Read(
        file, [&](const dat::Handlers &h, dat::Error &e) { return dat::ReadDatFile(path, h, e); }, error, stop);
}

bool TDatIndex::AddText(const std::string &text, const QString &file, std::optional<TDatReadError> &error)
{
    // Text input takes no stop flag; file labels the DAT and its errors.
    return d_->Read(
        file, [&](const dat::Handlers &h, dat::Error &e) { return dat::ReadDatText(text, file.toStdString(), h, e); },
        error, nullptr);
}

const std::vector<TDatInfo> &TDatIndex::Dats() const { return d_->dats; }
// Counts the games of every DAT read, including a game repeated across DATs.
int TDatIndex::GameCount() const { return int(d_->games.size()); }

namespace {
// An ignored file is not counted among the title's files, so it cannot keep a title from being
// whole.
bool DatIgnored(const TVerifyFile &f)
{
    // the year and publisher note sync reads is the collection's own, never a DAT's
    return f.name.compare(QStringLiteral("version.nfo"), Qt::CaseInsensitive) == 0;
}

// The title bears the game's name: as the DAT writes it, or as a file name can hold it.
bool DatSameName(const QString &title, const std::string &game)
{
    const QString g = DatQ(game);
    return title == g || title == SafeFileName(g);
}

// Kept per title and game: how many of the title's files hit one of the game's roms, which rom
// indices were hit (sorted and deduplicated before use), and whether any of them is a bad dump.
struct TDatHits {
    uint32_t files = 0;
    std::vector<uint32_t> roms;
    bool bad = false;
};
} // namespace

// Gives one verdict per title, in the order of titles. A title with no file hitting any indexed
// rom is Unknown; otherwise the best game decides between Verified, VerifiedRenamed, BadDump and
// Partial.
std::vector<TDatVerdict> JudgeTitles(const TDatIndex &index, const std::vector<TVerifyTitle> &titles)
{
    const TDatIndex::Impl &d = index.impl();
    std::vector<TDatVerdict> out;
    out.reserve(titles.size());
    std::unordered_map<uint32_t, TDatHits> hits;
    std::vector<uint32_t> fileGames;
    for (const TVerifyTitle &t : titles) {
        TDatVerdict v;
        v.id = t.id;
        v.title = t.name;
        v.packed = t.packed;
        // hits and fileGames are reused across titles to keep their storage; clearing them keeps
        // counts from leaking from one title into the next.
        hits.clear();
        uint32_t files = 0;
        for (const TVerifyFile &f : t.files) {
            if (DatIgnored(f))
                continue;
            // Counted before the content check: a file without CRC or size matches nothing, yet it
            // still raises files and keeps the title from being whole.
            ++files;
            if (!f.crc || f.size < 0)
                continue; // unknown content is never taken for good
            auto head = d.heads.find(TDatRomKey{uint64_t(f.size), *f.crc});
            if (head == d.heads.end())
                continue;
            // fileGames makes one file count once per game even when several roms of that game
            // share its key.
            fileGames.clear();
            for (int32_t e = head->second; e >= 0; e = d.entries[size_t(e)].next) {
                const TDatIndex::Impl::Entry &en = d.entries[size_t(e)];
                TDatHits &h = hits[en.game];
                h.roms.push_back(en.rom);
                h.bad = h.bad || d.roms[en.rom].bad;
                if (std::find(fileGames.begin(), fileGames.end(), en.game) == fileGames.end()) {
                    fileGames.push_back(en.game);
                    ++h.files;
                }
            }
        }
        // the best candidate: a whole game first, then the one of the title's name, a parent
        // before its clones, then the one with most files, then DAT order
        int64_t best = -1;
        bool bestWhole = false, bestName = false;
        // Orders candidates strictly by whole, name, parent, file count and game index. Because
        // ties end at the index, the pick does not depend on the unordered map's iteration order.
        auto better = [&](uint32_t g, const TDatHits &h, bool whole, bool name) {
            if (best < 0)
                return true;
            const TDatHits &b = hits.at(uint32_t(best));
            if (whole != bestWhole)
                return whole;
            if (name != bestName)
                return name;
            const bool clone = d.games[g].clone, bestClone = d.games[size_t(best)].clone;
            if (clone != bestClone)
                return !clone;
            if (h.files != b.files)
                return h.files > b.files;
            return g < uint32_t(best);
        };
        bool anyBad = false;
        for (auto &[g, h] : hits) {
            std::sort(h.roms.begin(), h.roms.end());
            h.roms.erase(std::unique(h.roms.begin(), h.roms.end()), h.roms.end());
            const TDatIndex::Impl::Game &game = d.games[g];
            // Whole means every counted file hit this game and at least the required roms are
            // covered. For example, 3 files all hitting a game of 2 required roms, two of them the
            // same rom, give 2 distinct roms and a whole match.
            const bool whole = h.files == files && h.roms.size() >= game.required;
            const bool name = DatSameName(t.name, game.name);
            // anyBad looks at every candidate, not only the best one.
            anyBad = anyBad || h.bad;
            if (better(g, h, whole, name)) {
                best = g;
                bestWhole = whole;
                bestName = name;
            }
        }
        if (best < 0) {
            v.state = TDatState::Unknown;
        } else {
            uint32_t g = uint32_t(best);
            if (bestWhole) {
                // A whole match to a game with a bad-dump rom is BadDump even when the game's name
                // is the title's.
                v.state = hits.at(g).bad ? TDatState::BadDump
                                         : bestName ? TDatState::Verified : TDatState::VerifiedRenamed;
            } else if (anyBad) {
                // part of it equals a bad dump: the title is named after that game
                int64_t badGame = -1;
                // The bad candidate with the most files, ties going to the lower game index,
                // replaces the best one. For example, bad games 7 and 3 with 2 files each give 3.
                for (const auto &[other, h] : hits)
                    if (h.bad && (badGame < 0 || h.files > hits.at(uint32_t(badGame)).files
                                  || (h.files == hits.at(uint32_t(badGame)).files && other < uint32_t(badGame))))
                        badGame = other;
                g = uint32_t(badGame);
                v.state = TDatState::BadDump;
            } else {
                // Some game was hit, but no match is whole and none is bad.
                v.state = TDatState::Partial;
            }
            v.game = int(g);
            v.datGame = DatQ(d.games[g].name);
            // The DAT file recorded is the one the chosen game came from.
            v.datFile = d.dats[d.games[g].dat].file;
        }
        out.push_back(std::move(v));
    }
    return out;
}

// Lists every DAT game that no verdict claims, in DAT order, each name once.
QStringList MissingGames(const TDatIndex &index, const std::vector<TDatVerdict> &verdicts)
{
    const TDatIndex::Impl &d = index.impl();
    // by name: a game two DATs of the platform both list is had once it is had from either
    QSet<QString> had;
    // A Partial verdict does not count as having the game; a BadDump verdict does.
    for (const TDatVerdict &v : verdicts)
        if (v.game >= 0 && v.state != TDatState::Partial)
            had.insert(v.datGame);
    QStringList out;
    QSet<QString> listed;
    // listed drops a name that a second DAT repeats.
    for (const TDatIndex::Impl::Game &g : d.games) {
        const QString name = DatQ(g.name);
        if (!had.contains(name) && !listed.contains(name)) {
            listed.insert(name);
            out << name;
        }
    }
    return out;
}

int TDatPlatformResult::Count(TDatState s) const
{
    return int(std::count_if(verdicts.begin(), verdicts.end(), [s](const TDatVerdict &v) { return v.state == s; }));
}

// Builds the index from the given DAT files, then judges the titles. A DAT that fails adds nothing
// but an error. A stop after any DAT returns at once with stopped set and no verdicts.
TDatPlatformResult VerifyTitles(int platform, const QStringList &datFiles, const std::vector<TVerifyTitle> &titles,
                                const std::atomic_bool *stop)
{
    TDatPlatformResult r;
    r.platform = platform;
    TDatIndex index;
    for (const QString &file : datFiles) {
        std::optional<TDatReadError> error;
        // A read cut off by the stop leaves error empty, so only read faults are recorded.
        if (!index.Add(file, error, stop) && error)
            r.errors.push_back(*error);
        if (stop && *stop) {
            r.stopped = true;
            return r;
        }
    }
    r.dats = index.Dats();
    r.datGames = index.GameCount();
    if (r.dats.empty())
        return r; // no DAT to judge by: nothing is said of the titles
    r.verdicts = JudgeTitles(index, titles);
    r.missing = MissingGames(index, r.verdicts);
    return r;
}

// Replaces the platform's rows in one transaction, so a failure leaves the old rows. An empty game
// or file goes in as NULL, and only the DAT's file name is kept.
void StoreVerdicts(int platform, const std::vector<TDatVerdict> &verdicts)
{
    RunInTransaction(GamesDB, [&] {
        GamesDB.ExecSQL(QStringLiteral("DELETE FROM games_dat WHERE platform = ?"), {platform});
        TSQLitePrepared ins(GamesDB,
                            QStringLiteral("INSERT INTO games_dat(id_z7,platform,state,dat_game,dat_file)VALUES(?,?,?,?,?)"));
        for (const TDatVerdict &v : verdicts)
            ins.Exec({v.id, platform, int(v.state), v.datGame.isEmpty() ? QVariant() : QVariant(v.datGame),
                      v.datFile.isEmpty() ? QVariant() : QVariant(QFileInfo(v.datFile).fileName())});
    });
}

// Builds the plain-text report: one line per DAT and per unread DAT, then five sections, each with
// a header carrying its count.
QByteArray DatReportText(const TDatPlatformResult &r)
{
    QString s;
    QStringList versions, names;
    for (const TDatInfo &d : r.dats) {
        s += QStringLiteral("DAT: %1 (%2) %3, %4 games\n")
                 .arg(d.name.isEmpty() ? d.description : d.name, d.version, QFileInfo(d.file).fileName())
                 .arg(d.games);
        versions << d.version;
        // A DAT without a header name is known by its file's base name. For example, two DATs
        // named A and B of versions 1 and 2 give "A + B" and "1+2" in the headers.
        names << (d.name.isEmpty() ? QFileInfo(d.file).completeBaseName() : d.name);
    }
    for (const TDatReadError &e : r.errors)
        s += QStringLiteral("DAT not read: %1\n").arg(e.Text());
    s += QLatin1Char('\n');
    const QString known = names.join(QStringLiteral(" + "));
    const QString version = versions.join(QLatin1Char('+'));

    QStringList have, renamed, unknown, partial, bad;
    // BadDump titles count among those had, with a mark; any state not listed, Unknown included,
    // goes to the unknown section.
    for (const TDatVerdict &v : r.verdicts) {
        switch (v.state) {
        case TDatState::Verified:
            have << v.datGame;
            break;
        case TDatState::VerifiedRenamed:
            have << v.datGame;
            renamed << v.title + QStringLiteral(" -> ") + v.datGame;
            break;
        case TDatState::BadDump:
            have << v.datGame + QStringLiteral(" [bad dump]");
            bad << v.title + QStringLiteral(" -> ") + v.datGame;
            break;
        case TDatState::Partial:
            partial << v.title + QStringLiteral(" -> ") + v.datGame;
            break;
        default:
            unknown << v.title;
            break;
        }
    }
    // The listed sections are sorted case-insensitively; the missing list keeps DAT order.
    for (QStringList *l : {&have, &renamed, &unknown, &partial, &bad})
        l->sort(Qt::CaseInsensitive);
    auto section = [&](const QString &head, const QStringList &lines) {
        s += QLatin1Char(' ') + head + QStringLiteral("\n\n");
        for (const QString &l : lines)
            s += l + QLatin1Char('\n');
        s += QLatin1Char('\n');
    };
    section(QStringLiteral("You have %1 of %2 known %3 games (V%4)").arg(have.size()).arg(r.datGames).arg(known, version),
            have);
    section(QStringLiteral("You are missing %1 of %2 known %3 games (V%4)")
                .arg(r.missing.size())
                .arg(r.datGames)
                .arg(known, version),
            r.missing);
    section(QStringLiteral("Unknown: %1 titles match no game of the DAT").arg(unknown.size()), unknown);
    section(QStringLiteral("Partly known: %1 titles match part of a game").arg(partial.size()), partial);
    section(QStringLiteral("Renamed: %1 titles are a game the DAT names otherwise").arg(renamed.size()), renamed);
    section(QStringLiteral("Bad dumps: %1 titles").arg(bad.size()), bad);
    return s.toUtf8();
}

// Writes the report to LOG/<code>Dat.txt and returns its path. On failure it returns empty and,
// when why is given, fills it with the text of errno.
QString WriteDatReport(const TDatPlatformResult &r, const QString &appDir, QString *why)
{
    const QString dir = appDir + QStringLiteral("LOG/");
    QDir().mkpath(dir);
    const QString path = dir + SysCode(r.platform) + QStringLiteral("Dat.txt");
    if (!WriteAtomically(path, DatReportText(r))) {
        if (why)
            *why = QString::fromLocal8Bit(strerror(errno));
        return QString();
    }
    return path;
}

// Runs one platform's check end to end. The titles come from source when it is set, otherwise from
// the catalog's files.
TDatPlatformResult RunDatCheck(int platform, const QStringList &datFiles, const TTitleSource &source,
                               const std::atomic_bool *stop)
{
    const std::vector<TVerifyTitle> titles = source ? source(platform, stop) : PlatformTitleFiles(platform, AppDir, stop);
    TDatPlatformResult r;
    // Stopped while the titles were gathered, so nothing is judged and nothing is stored.
    if (stop && *stop) {
        r.platform = platform;
        r.stopped = true;
        return r;
    }
    r = VerifyTitles(platform, datFiles, titles, stop);
    // Without a readable DAT, or after a stop, the games_dat rows are left untouched.
    if (r.stopped || r.dats.empty())
        return r;
    StoreVerdicts(platform, r.verdicts);
    QString why;
    r.report = WriteDatReport(r, AppDir, &why);
    // A failed report becomes an error with no line, so its Text reads "path: reason".
    if (r.report.isEmpty())
        r.errors.push_back({AppDir + QStringLiteral("LOG/") + SysCode(platform) + QStringLiteral("Dat.txt"), 0, why});
    return r;
}

// Reads only as far as the header to give a DAT's display name: the header name, else the
// description, else the file's base name. Returns empty and sets error when the reader fails.
QString DatHeaderName(const QString &file, QString *error)
{
    QString name, description;
    dat::Handlers h;
    h.onHeader = [&](const dat::Header &head) {
        name = DatQ(head.name);
        description = DatQ(head.description);
        // Throwing ends the read as soon as the header is seen. onGame throws too, so a DAT whose
        // games come before any header stops at its first game.
        throw TDatStopped{};
    };
    h.onGame = [](dat::Game &&) { throw TDatStopped{}; };
    dat::Error e;
    try {
        if (!dat::ReadDatFile(QFile::encodeName(file).toStdString(), h, e)) {
            if (error)
                *error = TDatReadError{file, e.line, DatQ(e.reason)}.Text();
            return QString();
        }
    } catch (const TDatStopped &) {
    }
    if (!name.isEmpty())
        return name;
    return description.isEmpty() ? QFileInfo(file).completeBaseName() : description;
}

namespace {
QString DatSettingsKey(int platform)
{
    return QStringLiteral("DatFiles") + SysCode(platform);
}
} // namespace

QStringList StoredDatFiles(int platform)
{
    if (!SettingsFile)
        return {};
    // The files are kept as one value joined by '|'. Empty pieces are dropped, so a missing key
    // gives an empty list; without a settings file the list is empty too.
    return SettingsFile->ReadString(SettingsSection(), DatSettingsKey(platform), QString()).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

void StoreDatFiles(int platform, const QStringList &files)
{
    if (!SettingsFile)
        return;
    // An empty list removes the key rather than storing an empty value.
    if (files.isEmpty())
        SettingsFile->DeleteKey(SettingsSection(), DatSettingsKey(platform));
    else
        SettingsFile->WriteString(SettingsSection(), DatSettingsKey(platform), files.join(QLatin1Char('|')));
}

// Short marks for the title list; any state not listed, such as Unchecked, gets an empty mark.
QString DatMark(TDatState state)
{
    switch (state) {
    case TDatState::Verified:
        return QStringLiteral("OK");
    case TDatState::VerifiedRenamed:
        return QStringLiteral("OK*");
    case TDatState::BadDump:
        return QStringLiteral("BAD");
    case TDatState::Partial:
        return QStringLiteral("~");
    case TDatState::Unknown:
        return QStringLiteral("?");
    default:
        return QString();
    }
}

QString DatHint(TDatState state, const QString &datGame, const QString &datFile)
{
    // The DAT file, when known, follows the game name in brackets.
    const QString from = datFile.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(datFile);
    switch (state) {
    case TDatState::Verified:
        return QCoreApplication::translate("DatCheck", "Проверено по DAT: %1%2").arg(datGame, from);
    case TDatState::VerifiedRenamed:
        return QCoreApplication::translate("DatCheck", "Проверено, в DAT называется: %1%2").arg(datGame, from);
    case TDatState::BadDump:
        return QCoreApplication::translate("DatCheck", "Плохой дамп: %1%2").arg(datGame, from);
    case TDatState::Partial:
        return QCoreApplication::translate("DatCheck", "Частично совпадает с: %1%2").arg(datGame, from);
    case TDatState::Unknown:
        return QCoreApplication::translate("DatCheck", "Нет в DAT");
    default:
        return QString();
    }
}

// Filter entries for the window, where -1 shows all states. Each entry keeps the translated label
// and the untranslated source text. QT_TRANSLATE_NOOP only marks the strings for translation;
// translate is applied when the entry is made.
QVector<TDatFilterEntry> DatFilterEntries()
{
    auto e = [](const char *s, int state) {
        return TDatFilterEntry{QCoreApplication::translate("DatCheck", s), state, QString::fromUtf8(s)};
    };
    return {
        e(QT_TRANSLATE_NOOP("DatCheck", "Все"), -1),
        e(QT_TRANSLATE_NOOP("DatCheck", "Проверено"), int(TDatState::Verified)),
        e(QT_TRANSLATE_NOOP("DatCheck", "Другое имя"), int(TDatState::VerifiedRenamed)),
        e(QT_TRANSLATE_NOOP("DatCheck", "Плохой дамп"), int(TDatState::BadDump)),
        e(QT_TRANSLATE_NOOP("DatCheck", "Частично"), int(TDatState::Partial)),
        e(QT_TRANSLATE_NOOP("DatCheck", "Неизвестно"), int(TDatState::Unknown)),
        e(QT_TRANSLATE_NOOP("DatCheck", "Не проверено"), int(TDatState::Unchecked)),
    };
}
