/*
 * Exports the catalog's titles of the chosen platforms into one folder for two front ends. ES-DE
 * gets a gamelist.xml plus cover and screenshot files, and RetroArch gets a .lpl playlist plus PNG
 * thumbnails. ExportCollection makes the TOutFolder and lets TExporter count all titles for the
 * progress, then calls platform() once per id. platform() reads a platform's titles from the
 * catalog, locates each one in the collection, copies or links it when asked, gathers list entries
 * and media, and writes both lists at the end. Every write goes through TOutFolder::place,
 * per-title failures become report lines, and StopFlag is read between titles and between copy
 * pieces.
 */
#include "export/Export.h"
#include "Func.h"
#include "catalog/Catalog.h"
#include "metadata/Artwork.h"
#include "shell/Platforms.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <climits>
#include <optional>
#include <tuple>

namespace {

// The export folder. Every path written goes through place(), which refuses one that would
// lead out of it, by its name or through a link already in the folder.
class TOutFolder {
public:
    // Makes the folder, then keeps its canonical path with a trailing '/', so links in the given
    // path are resolved once and later checks compare against the real location. An unresolvable
    // folder gives an empty canonical path, which makes root_ "/" of size 1 and throws. The file
    // system root itself also gives size 1 and is refused.
    explicit TOutFolder(const QString &folder)
    {
        if (!QDir().mkpath(folder))
            throw EVantorel(QCoreApplication::translate("Export", "не удалось создать папку %1").arg(folder));
        root_ = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
        if (root_.size() < 2)
            throw EVantorel(QCoreApplication::translate("Export", "нет папки %1").arg(folder));
    }
    const QString &root() const { return root_; }

    // root + relative, its folder made; throws when that would be outside the folder.
    QString place(const QString &relative) const
    {
        // cleanPath folds any ".." in relative before the check. For example, root "/out/" with
        // "a/../../x" gives "/x", which no longer starts with "/out/".
        const QString path = QDir::cleanPath(root_ + relative);
        if (!Inside(path))
            throw EVantorel(QCoreApplication::translate("Export", "путь %1 ведёт за пределы папки экспорта").arg(relative));
        const QString dir = QFileInfo(path).path();
        if (!QDir().mkpath(dir))
            throw EVantorel(QCoreApplication::translate("Export", "не удалось создать папку %1").arg(dir));
        // A second check on the real folder after mkpath. A link already inside the export folder
        // that points elsewhere passes the name test but canonicalises outside root_.
        if (!Inside(QFileInfo(dir).canonicalFilePath() + QLatin1Char('/')))
            throw EVantorel(QCoreApplication::translate("Export", "путь %1 ведёт за пределы папки экспорта").arg(relative));
        return path;
    }

private:
    // Compares with root_ including its trailing '/', so a sibling such as "/outer" is not taken
    // for a path inside "/out/".
    bool Inside(const QString &path) const { return path.startsWith(root_) && path.size() > root_.size() - 1; }
    QString root_;
};

// QSaveFile writes to a temporary file and replaces path only on commit, so a failed write leaves
// any old file as it was.
void SaveWhole(const QString &path, const QByteArray &data)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        throw EVantorel(QCoreApplication::translate("Export", "%1 не записан: %2").arg(path, f.errorString()));
}

// Copies a file in pieces so that a stop is seen within a second even for a disc image:
// between pieces the window is let through (between) and StopFlag read. The target
// appears whole or not at all. False when stopped.
bool CopyFileStoppable(const QString &from, const QString &to, const std::function<void()> &between)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw EVantorel(QCoreApplication::translate("Export", "%1 не читается: %2").arg(from, in.errorString()));
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        throw EVantorel(QCoreApplication::translate("Export", "%1 не записан: %2").arg(to, out.errorString()));
    // Reads in 1 MiB pieces. Each piece is preceded by a call to between and a StopFlag check.
    QByteArray buf(1 << 20, Qt::Uninitialized);
    for (;;) {
        if (between)
            between();
        if (StopFlag) {
            // Cancelled writing makes commit discard the temporary file, so the target keeps
            // whatever was there before.
            out.cancelWriting();
            out.commit();
            return false;
        }
        const qint64 n = in.read(buf.data(), buf.size());
        if (n < 0)
            throw EVantorel(QCoreApplication::translate("Export", "%1 не читается: %2").arg(from, in.errorString()));
        // A read of 0 bytes means end of file and ends the loop.
        if (n == 0)
            break;
        if (out.write(buf.constData(), n) != n)
            throw EVantorel(QCoreApplication::translate("Export", "%1 не записан: %2").arg(to, out.errorString()));
    }
    if (!out.commit())
        throw EVantorel(QCoreApplication::translate("Export", "%1 не записан: %2").arg(to, out.errorString()));
    return true;
}

// A title name that can be one file or folder name (the collection keeps titles as
// ROMs7z/<CODE>/<name>.7z and ROMs/<CODE>/<name>/).
bool UsableName(const QString &name)
{
    // Refuses empty or blank names, "." and "..", separators of either kind, and NUL. Any of these
    // would put the title somewhere other than one level under its platform folder.
    return !name.trimmed().isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// A member path of the catalog that stays inside its title folder.
bool UsableMember(const QString &member)
{
    // The path is cleaned first, so "a/../../x" is caught as "../x". Absolute paths and NUL are
    // checked on the raw text.
    const QString clean = QDir::cleanPath(member);
    return !member.isEmpty() && !QDir::isAbsolutePath(member) && clean != QLatin1String("..")
        && !clean.startsWith(QLatin1String("../")) && !member.contains(QChar(0));
}

// The file a front end starts for a title kept as a folder: a disc sheet or image by this
// order first (a DOS game's program before those), otherwise the largest file that is not
// a text or a picture.
QString MainFile(const QString &titleDir, const QStringList &members, bool dos)
{
    static const QStringList programs = {QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("bat")};
    static const QStringList discs = {QStringLiteral("m3u"), QStringLiteral("cue"), QStringLiteral("gdi"),
                                          QStringLiteral("ccd"), QStringLiteral("cdi"), QStringLiteral("mds"),
                                          QStringLiteral("chd"), QStringLiteral("iso")};
    // For DOS the programs rank before any disc file, e.g. exe is 0 and cue is 4. Otherwise m3u is
    // 0, cue is 1, and so on.
    const QStringList preferred = dos ? programs + discs : discs;
    static const QSet<QString> notGames = {QStringLiteral("nfo"), QStringLiteral("txt"), QStringLiteral("diz"),
                                           QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("png"),
                                           QStringLiteral("gif"), QStringLiteral("htm"), QStringLiteral("html"),
                                           QStringLiteral("doc"), QStringLiteral("sav")};
    QString best;
    int bestRank = INT_MAX;
    qint64 bestSize = -1;
    const auto consider = [&](const QString &rel, const QFileInfo &fi) {
        const QString ext = fi.suffix().toLower();
        if (notGames.contains(ext))
            return;
        const qsizetype p = preferred.indexOf(ext);
        // Extensions not in the list all share the rank after the last one, so among them the
        // largest file wins, and a lower rank always beats a larger size. Example, not DOS: a.cue
        // (rank 1), a.bin (rank 8, larger) and readme.txt (skipped) give a.cue.
        const int rank = p < 0 ? int(preferred.size()) : int(p);
        if (rank < bestRank || (rank == bestRank && fi.size() > bestSize)) {
            best = rel;
            bestRank = rank;
            bestSize = fi.size();
        }
    };
    // Sorted case-insensitively. Only a strictly larger size replaces the best file, so among
    // files of equal rank and size the first name in this order is kept.
    QStringList sorted = members;
    sorted.sort(Qt::CaseInsensitive);
    for (const QString &m : sorted) {
        if (!UsableMember(m))
            continue;
        const QFileInfo fi(titleDir + m);
        if (fi.isFile()) {
            consider(m, fi);
        } else if (fi.isDir() && !fi.isSymLink()) {
            // a disc title: the member is a folder of disc files
            QDirIterator it(fi.filePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            // Files of a member folder are gathered recursively, sorted, and offered relative to
            // titleDir. The result can therefore be a nested path such as "Disc/game.cue" below
            // the title folder.
            QStringList inner;
            while (it.hasNext())
                inner << it.next();
            inner.sort(Qt::CaseInsensitive);
            for (const QString &f : inner)
                consider(QDir(titleDir).relativeFilePath(f), QFileInfo(f));
        }
    }
    return best;
}

QString WithoutSuffix(const QString &relative)
{
    // Cuts the last suffix only when the dot lies in the last path segment and is not its first
    // character. "Game/disc.cue" gives "Game/disc", while "dir.x/file" and ".hidden" stay as they
    // are.
    const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = relative.lastIndexOf(QLatin1Char('.'));
    return dot > slash + 1 ? relative.left(dot) : relative;
}

// One title as the export needs it. The catalog fields come from readTitles; entry and rel are
// filled in by locate.
struct TTitle {
    QString name;
    bool packed = true;
    QString year, publisher, developer, genre;
    bool fav = false;
    // Set only for a title with exactly one member that has a stored checksum.
    std::optional<quint32> crc;
    QStringList members; // its members as the catalog lists them
    QString entry;   // the archive, or the title folder, in the collection
    // "<name>.7z" for an archive, or "<name>/<started file>" for a folder. The ES-DE path and the
    // ES-DE media names are built from it.
    QString rel;     // the started file below the system's game folder
};

// ---- gamelist.xml: read whole, merged, written back ----

struct TXmlNode {
    // Holds an element's attributes, text and child elements in document order, so a gamelist read
    // and written back keeps elements this code does not know.
    QString name;
    QXmlStreamAttributes attributes;
    QString text;
    QVector<TXmlNode> children;
    // Once true, text is not written: a node is written either as a container or as a leaf.
    bool hasElements = false;

    // Returns the first child of that name. Later children with the same name are not seen by
    // child, childText or set.
    TXmlNode *child(const QString &n)
    {
        for (TXmlNode &c : children)
            if (c.name == n)
                return &c;
        return nullptr;
    }
    QString childText(const QString &n) const
    {
        for (const TXmlNode &c : children)
            if (c.name == n)
                return c.text;
        return QString();
    }
    // Changes the first child of that name. If there is none, appends a new child at the end and
    // marks this node as having elements.
    void set(const QString &n, const QString &value)
    {
        if (TXmlNode *c = child(n)) {
            c->text = value;
            return;
        }
        TXmlNode c;
        c.name = n;
        c.text = value;
        children.push_back(c);
        hasElements = true;
    }
    // Removes every child of that name, not just the first.
    void remove(const QString &n)
    {
        children.erase(std::remove_if(children.begin(), children.end(), [&](const TXmlNode &c) { return c.name == n; }),
                       children.end());
    }
};

// Called with the reader on a start element. Reads up to the matching end element, recursing for
// children, so the caller continues after this element.
TXmlNode ReadNode(QXmlStreamReader &r)
{
    TXmlNode n;
    n.name = r.name().toString();
    n.attributes = r.attributes();
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            n.children.push_back(ReadNode(r));
            n.hasElements = true;
        } else if (r.isCharacters() && !r.isWhitespace()) {
            n.text += r.text();
        } else if (r.isCharacters() && !n.hasElements) {
            n.text += r.text();
        } else if (r.isEndElement()) {
            break;
        }
    }
    if (n.hasElements)
        n.text.clear();
    return n;
}

void WriteNode(QXmlStreamWriter &w, const TXmlNode &n)
{
    w.writeStartElement(n.name);
    w.writeAttributes(n.attributes);
    if (n.hasElements) {
        for (const TXmlNode &c : n.children)
            WriteNode(w, c);
    } else if (!n.text.isEmpty()) {
        w.writeCharacters(n.text);
    }
    w.writeEndElement();
}

// The top-level elements of gameList; false (with why) when the file is not such a list.
bool ReadGamelist(const QString &path, QVector<TXmlNode> &entries, QString &why)
{
    QFile f(path);
    // A missing file is not an error: entries stay empty and the merge writes a new list.
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        why = f.errorString();
        return false;
    }
    QXmlStreamReader r(&f);
    bool root = false;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        // Only the first start element is checked against gameList. Since ReadNode consumes each
        // element's descendants, every later start element seen here is a direct child of the
        // root.
        if (!root) {
            if (r.name() != QLatin1String("gameList")) {
                why = QCoreApplication::translate("Export", "корневой элемент не gameList");
                return false;
            }
            root = true;
            continue;
        }
        entries.push_back(ReadNode(r));
    }
    // A parse error anywhere refuses the whole file. writeGamelist then leaves the file untouched
    // rather than overwriting entries it could not read.
    if (r.hasError()) {
        why = QCoreApplication::translate("Export", "строка %1: %2").arg(r.lineNumber()).arg(r.errorString());
        return false;
    }
    return true;
}

// Drops outer spaces and any number of leading "./", so "./x.7z", "x.7z" and " ././x.7z" all match
// one entry.
QString PathKey(const QString &path)
{
    QString p = path.trimmed();
    while (p.startsWith(QLatin1String("./")))
        p = p.mid(2);
    return p;
}

struct TEsDeEntry {
    QString path, name, releasedate, developer, publisher, genre;
    bool fav = false;
};

// Our entries replace the fields they know in an entry of the same path (the front end's
// own fields, play counts and the like, stay); entries for other files are kept as they are.
QByteArray MergeGamelist(QVector<TXmlNode> existing, const QVector<TEsDeEntry> &ours)
{
    QHash<QString, int> at;
    // Only game elements are indexed. When two share a path, the later index replaces the earlier
    // one, so only that entry gets updated.
    for (int i = 0; i < existing.size(); ++i)
        if (existing[i].name == QLatin1String("game"))
            at.insert(PathKey(existing[i].childText(QStringLiteral("path"))), i);
    for (const TEsDeEntry &e : ours) {
        const auto found = at.constFind(PathKey(e.path));
        TXmlNode *n;
        if (found != at.constEnd()) {
            n = &existing[*found];
        } else {
            TXmlNode g;
            g.name = QStringLiteral("game");
            // The pointer is taken after push_back, because growing the vector may move its
            // elements.
            existing.push_back(g);
            n = &existing.back();
            // Indexed at once, so a second entry of ours with the same path updates this new node
            // instead of adding another.
            at.insert(PathKey(e.path), int(existing.size() - 1));
        }
        n->set(QStringLiteral("path"), e.path);
        n->set(QStringLiteral("name"), e.name);
        const std::pair<const char *, const QString *> fields[] = {{"releasedate", &e.releasedate},
                                                                   {"developer", &e.developer},
                                                                   {"publisher", &e.publisher},
                                                                   {"genre", &e.genre}};
        // Empty fields leave the front end's value in place, while path and name are always set.
        for (const auto &[tag, value] : fields)
            if (!value->isEmpty())
                n->set(QLatin1String(tag), *value);
        // favorite is written only as "true". When the title is not a favourite, any existing
        // favorite element is removed.
        if (e.fav)
            n->set(QStringLiteral("favorite"), QStringLiteral("true"));
        else
            n->remove(QStringLiteral("favorite"));
    }
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(-1); // tabs, as the front end writes its own lists
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("gameList"));
    // Every top-level element read, game or not, is written back in its original order, and new
    // games follow them.
    for (const TXmlNode &n : existing)
        WriteNode(w, n);
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// ---- one platform ----

class TExporter {
public:
    TExporter(const TExportOptions &o, TOutFolder &out, TExportResult &result, const TExportProgress &progress)
        : o_(o), out_(out), r_(result), progress_(progress)
    {
    }

    // Exports one platform. Titles are handled in catalog name order, and the gamelist and
    // playlist are written only when the pass was not stopped.
    void platform(int id)
    {
        id_ = id;
        code_ = SysCode(id);
        sysName_ = SysName(id);
        esSystem_ = EsDeSystem(id);
        // Copies go under ROMs/<ES-DE system>, or under the lower-cased platform code when ES-DE
        // has no such system.
        gamesFolder_ = esSystem_.isEmpty() ? code_.toLower() : esSystem_;
        QVector<TTitle> titles = readTitles(id);
        const bool esde = o_.esde && !esSystem_.isEmpty();
        if (o_.esde && esSystem_.isEmpty())
            line(QCoreApplication::translate("Export", "%1: в ES-DE такой системы нет, пропущена").arg(sysName_));

        // In place, a system's games are one folder: the archives when there are any,
        // otherwise the title folders.
        bool esPacked = true;
        if (o_.games == TExportGames::InPlace) {
            // True when at least one title is an archive. In place, ES-DE can point at only one
            // collection folder, so titles of the other kind are left out of its list and counted
            // in leftOut.
            esPacked = std::any_of(titles.begin(), titles.end(), [](const TTitle &t) { return t.packed; });
        }
        QVector<TEsDeEntry> esEntries;
        QJsonArray items;
        const QString playlist = DatSystemName(id) + QStringLiteral(".lpl");
        int leftOut = 0;
        const int count = int(titles.size());
        // StopFlag ends the loop between titles.
        for (int i = 0; i < count && !StopFlag; ++i) {
            TTitle &t = titles[i];
            if (progress_)
                progress_(done_, total_, t.name);
            // Counted before the work, so a title that is skipped or fails still moves the
            // progress. between() reports done_ - 1 for the same title.
            ++done_;
            QString game; // what the lists point at
            // A failure in locate or bring becomes one report line, and the next title is tried.
            try {
                if (!locate(t))
                    continue;
                game = t.entry;
                if (o_.games != TExportGames::InPlace) {
                    game = bring(t);
                    if (game.isEmpty())
                        break; // stopped in a copy
                }
            } catch (const std::exception &e) {
                line(QStringLiteral("%1: %2").arg(sysName_, QString::fromUtf8(e.what())));
                continue;
            }
            bool listed = false;
            if (esde) {
                if (o_.games == TExportGames::InPlace && t.packed != esPacked) {
                    ++leftOut;
                } else {
                    TEsDeEntry e;
                    // ES-DE paths are relative to the system's games folder, e.g. "./Name.7z" or
                    // "./Name/disc.cue".
                    e.path = QStringLiteral("./") + t.rel;
                    e.name = t.name;
                    e.releasedate = EsDeReleaseDate(t.year);
                    e.publisher = t.publisher;
                    e.developer = t.developer;
                    e.genre = t.genre;
                    e.fav = t.fav;
                    esEntries.push_back(e);
                    esMedia(t);
                    listed = true;
                }
            }
            if (o_.retroarch) {
                QJsonObject item;
                // RetroArch gets the absolute path of the game, either in the collection or in the
                // export folder.
                item.insert(QStringLiteral("path"), game);
                item.insert(QStringLiteral("label"), t.name);
                item.insert(QStringLiteral("core_path"), QStringLiteral("DETECT"));
                item.insert(QStringLiteral("core_name"), QStringLiteral("DETECT"));
                // Eight upper-case hex digits followed by "|crc", e.g. 0x1a2b gives
                // "00001A2B|crc". Without a checksum the digits are all zeros.
                item.insert(QStringLiteral("crc32"),
                            (t.crc ? QStringLiteral("%1").arg(*t.crc, 8, 16, QLatin1Char('0')).toUpper()
                                   : QStringLiteral("00000000"))
                                + QStringLiteral("|crc"));
                item.insert(QStringLiteral("db_name"), playlist);
                items.append(item);
                raMedia(t, DatSystemName(id));
                listed = true;
            }
            // A title counts once in r_.games even when it went into both lists.
            if (listed)
                ++r_.games;
        }
        if (StopFlag)
            return; // a list is written for what was done only when the pass ended
        if (esde)
            writeGamelist(esEntries, esPacked, leftOut);
        if (o_.retroarch)
            writePlaylist(playlist, items);
    }

    // Sums the catalog rows of all platforms before any export, so the progress total covers the
    // whole run.
    void countTitles(const QVector<int> &platforms)
    {
        for (int id : platforms)
            total_ += int(GamesDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM games_7z WHERE platform = ?"), 0, {id}));
    }

private:
    void line(const QString &text) { r_.report << text; }

    // Uses three queries: titles in name order, then their members with favourite marks and
    // checksums, then genres. byId links member rows to titles by games_7z.id.
    QVector<TTitle> readTitles(int id)
    {
        QHash<qint64, int> byId;
        QVector<TTitle> titles;
        TSQLiteTable t = GamesDB.GetTable(
            QStringLiteral("SELECT id,name,year,publisher,[7z] FROM games_7z WHERE platform = ? ORDER BY name"), {id});
        for (; !t.Eof(); t.Next()) {
            TTitle x;
            x.name = t.FieldAsString(1);
            x.year = t.FieldAsString(2).trimmed();
            std::tie(x.publisher, x.developer) = SplitPublisher(t.FieldAsString(3));
            // A NULL [7z] counts as an archive, like any nonzero value; only 0 means a folder.
            x.packed = t.FieldIsNull(4) || t.FieldAsInteger(4) != 0;
            byId.insert(t.FieldAsInteger(0), int(titles.size()));
            titles.push_back(x);
        }
        // The crc column is requested only when the games table has it. Otherwise NULL keeps the
        // query valid and no title gets a checksum.
        const bool withCrc = GamesHaveCrc();
        TSQLiteTable m = GamesDB.GetTable(
            QStringLiteral("SELECT id_z7,name,fav,") + (withCrc ? QStringLiteral("crc") : QStringLiteral("NULL"))
                + QStringLiteral(" FROM games WHERE platform = ?"),
            {id});
        QHash<qint64, int> memberCount;
        for (; !m.Eof(); m.Next()) {
            const auto i = byId.constFind(m.FieldAsInteger(0));
            // Members whose title is not among this platform's titles are skipped.
            if (i == byId.constEnd())
                continue;
            // A checksum survives only for a title with one member. The first row sets it, or
            // clears it when NULL, and any second row clears it for good.
            TTitle &x = titles[*i];
            x.members << m.FieldAsString(1);
            // One favourite member makes the whole title a favourite.
            if (m.FieldAsInteger(2) != 0)
                x.fav = true;
            // a title of one member is that member; several have no one checksum
            if (++memberCount[m.FieldAsInteger(0)] == 1 && !m.FieldIsNull(3))
                x.crc = quint32(m.FieldAsInteger(3));
            else
                x.crc.reset();
        }
        // Genres come from the GameFAQs catalog, matched by release or canonical name.
        QHash<QString, QString> genres;
        TSQLiteTable g = LocalDB.GetTable(
            QStringLiteral("SELECT name,cname,genre FROM cat_temp WHERE platform = ? AND genre <> ''"), {id});
        for (; !g.Eof(); g.Next()) {
            const QString genre = g.FieldAsString(2).trimmed();
            // Both the release name and the canonical name become keys, and the first genre met
            // for a key is kept.
            for (int c : {0, 1}) {
                const QString key = LowerAZ(g.FieldAsString(c).trimmed());
                if (!key.isEmpty() && !genres.contains(key))
                    genres.insert(key, genre);
            }
        }
        for (TTitle &x : titles)
            x.genre = genres.value(LowerAZ(x.name.trimmed()));
        return titles;
    }

    // Finds the title's file in the collection; false (with a report line) when there is none.
    bool locate(TTitle &t)
    {
        if (!UsableName(t.name)) {
            line(QCoreApplication::translate("Export", "%1: «%2» — имя не годится для имени файла, пропущено").arg(sysName_, t.name));
            return false;
        }
        // An archive is looked for at ROMs7z/<CODE>/<name>.7z under AppDir and must be a regular
        // file.
        if (t.packed) {
            t.entry = AppDir + QStringLiteral("ROMs7z/") + code_ + QLatin1Char('/') + t.name + QStringLiteral(".7z");
            t.rel = t.name + QStringLiteral(".7z");
            if (!QFileInfo(t.entry).isFile()) {
                line(QCoreApplication::translate("Export", "%1: «%2» — нет архива %3, пропущено").arg(sysName_, t.name, t.entry));
                return false;
            }
            return true;
        }
        const QString dir = AppDir + QStringLiteral("ROMs/") + code_ + QLatin1Char('/') + t.name + QLatin1Char('/');
        // A folder title needs a file to start. For DOS, programs rank first.
        const QString main = MainFile(dir, t.members, id_ == PlatformDOS);
        if (main.isEmpty()) {
            line(QCoreApplication::translate("Export", "%1: «%2» — в папке игры нет файла для запуска, пропущено").arg(sysName_, t.name));
            return false;
        }
        // entry is the absolute path of the started file; rel is the same file below the platform
        // folder, e.g. "Name/disc.cue".
        t.entry = dir + main;
        t.rel = t.name + QLatin1Char('/') + main;
        return true;
    }

    // The copy or link of the title in the export folder: the path of its started file
    // there; empty when a copy was stopped.
    QString bring(const TTitle &t)
    {
        // Both kinds land under ROMs/<games folder>/ in the export: an archive as <name>.7z, and a
        // folder title as <name>/ with its whole tree.
        const QString base = QStringLiteral("ROMs/") + gamesFolder_ + QLatin1Char('/');
        const QString source = t.packed ? t.entry
                                        : AppDir + QStringLiteral("ROMs/") + code_ + QLatin1Char('/') + t.name;
        const QString target = out_.place(base + (t.packed ? t.name + QStringLiteral(".7z") : t.name));
        const QFileInfo have(target);
        // Link mode links the archive or the whole title folder. A link to another target is
        // replaced, a link to this source is kept, and a real file or folder there is left alone
        // with a report line.
        if (o_.games == TExportGames::Link) {
            if (have.isSymLink()) {
                if (have.symLinkTarget() != QFileInfo(source).absoluteFilePath() && !QFile::remove(target))
                    throw EVantorel(QCoreApplication::translate("Export", "ссылка %1 не заменена").arg(target));
            } else if (have.exists()) {
                line(QCoreApplication::translate("Export", "%1: %2 уже есть и не ссылка, оставлен как есть").arg(sysName_, target));
            }
            // Nothing is created when a file, folder or link is already there after the steps
            // above.
            if (!QFileInfo(target).exists() && !QFileInfo(target).isSymLink() && !QFile::link(source, target))
                throw EVantorel(QCoreApplication::translate("Export", "ссылка %1 не создана").arg(target));
        } else if (t.packed) {
            // An archive already there with the same size is taken as copied and skipped. A
            // stopped copy makes the result empty.
            if (!(have.isFile() && have.size() == QFileInfo(source).size()) && !CopyFileStoppable(source, target, between(t)))
                return QString();
        } else {
            QDirIterator it(source, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                // Each file is placed on its own, so a link inside the export tree is refused per
                // file. Files already there with the same size are skipped, so a run that was
                // stopped earlier continues where it left off.
                const QString to = out_.place(base + t.name + QLatin1Char('/') + QDir(source).relativeFilePath(file));
                const QFileInfo was(to);
                if (was.isFile() && was.size() == QFileInfo(file).size())
                    continue;
                if (!CopyFileStoppable(file, to, between(t)))
                    return QString();
            }
        }
        // The started file's path in the export, e.g. root + "ROMs/nes/Name.7z".
        return out_.root() + base + t.rel;
    }

    // The progress told again between the pieces of a copy, for the same title.
    std::function<void()> between(const TTitle &t) const
    {
        if (!progress_)
            return {};
        // Captures the name by value and the exporter by pointer, so the function must not outlive
        // the exporter; the copy calls that use it end before bring returns.
        return [this, name = t.name] { progress_(done_ - 1, total_, name); };
    }

    void esMedia(const TTitle &t)
    {
        // Files go to downloaded_media/<system>/covers and /screenshots. They are named after rel
        // without its suffix plus the extension ImageKind gives, e.g. rel "Name/disc.cue" gives
        // covers/Name/disc followed by that extension.
        const QString base = QStringLiteral("ES-DE/downloaded_media/") + esSystem_ + QLatin1Char('/');
        const QString stem = WithoutSuffix(t.rel);
        const std::pair<const char *, QString> kinds[] = {{"covers/", CoverPath(code_, t.name)},
                                                          {"screenshots/", ScreenshotPath(code_, t.name, 0)}};
        for (const auto &[folder, source] : kinds) {
            if (!QFileInfo::exists(source))
                continue;
            QString why;
            const QString kind = ImageKind(source, why);
            QFile in(source);
            // An unknown or empty kind, or a file that cannot be opened, is reported, and the
            // other picture is still tried.
            if (kind == QLatin1String(".unk") || kind.isEmpty() || !in.open(QIODevice::ReadOnly)) {
                line(QCoreApplication::translate("Export", "%1: картинка %2 не прочитана").arg(sysName_, source));
                continue;
            }
            try {
                // The bytes are copied unchanged; only the extension comes from ImageKind.
                SaveWhole(out_.place(base + QLatin1String(folder) + stem + kind), in.readAll());
                ++r_.pictures;
            } catch (const std::exception &e) {
                line(QStringLiteral("%1: %2").arg(sysName_, QString::fromUtf8(e.what())));
            }
        }
    }

    void raMedia(const TTitle &t, const QString &playlistName)
    {
        // Pictures are decoded and written again as PNG under thumbnails/<playlist
        // name>/Named_Boxarts and /Named_Snaps.
        const QString base = QStringLiteral("RetroArch/thumbnails/") + playlistName + QLatin1Char('/');
        const QString name = RetroArchThumbnailName(t.name) + QStringLiteral(".png");
        const std::pair<const char *, QString> kinds[] = {{"Named_Boxarts/", CoverPath(code_, t.name)},
                                                          {"Named_Snaps/", ScreenshotPath(code_, t.name, 0)}};
        for (const auto &[folder, source] : kinds) {
            if (!QFileInfo::exists(source))
                continue;
            QImage picture;
            QString why;
            if (!ReadPicture(source, picture, &why)) {
                line(QCoreApplication::translate("Export", "%1: картинка %2 не прочитана: %3").arg(sysName_, source, why));
                continue;
            }
            try {
                const QString target = out_.place(base + QLatin1String(folder) + name);
                QSaveFile f(target);
                QImageWriter writer(&f, "png");
                // QSaveFile keeps any old thumbnail unless the whole PNG was written and
                // committed.
                if (!f.open(QIODevice::WriteOnly) || !writer.write(picture) || !f.commit())
                    throw EVantorel(QCoreApplication::translate("Export", "%1 не записан: %2").arg(target, writer.errorString()));
                ++r_.pictures;
            } catch (const std::exception &e) {
                line(QStringLiteral("%1: %2").arg(sysName_, QString::fromUtf8(e.what())));
            }
        }
    }

    // Merges into an existing gamelist.xml rather than replacing it. A list that cannot be read is
    // left untouched and reported.
    void writeGamelist(const QVector<TEsDeEntry> &entries, bool packed, int leftOut)
    {
        const QString rel = QStringLiteral("ES-DE/gamelists/") + esSystem_ + QStringLiteral("/gamelist.xml");
        try {
            const QString path = out_.place(rel);
            QVector<TXmlNode> existing;
            QString why;
            if (!ReadGamelist(path, existing, why)) {
                line(QCoreApplication::translate("Export", "%1: %2 не прочитан (%3), оставлен как есть").arg(sysName_, path, why));
                return;
            }
            SaveWhole(path, MergeGamelist(existing, entries));
        } catch (const std::exception &e) {
            line(QStringLiteral("%1: %2").arg(sysName_, QString::fromUtf8(e.what())));
            return;
        }
        QString folder;
        // The report names the folder ES-DE should use for the games: the collection folder in
        // place, otherwise the export's ROMs folder.
        if (o_.games == TExportGames::InPlace)
            folder = AppDir + (packed ? QStringLiteral("ROMs7z/") : QStringLiteral("ROMs/")) + code_;
        else
            folder = out_.root() + QStringLiteral("ROMs/") + gamesFolder_;
        line(QCoreApplication::translate("Export", "%1: ES-DE «%2», игр: %3, папка игр: %4").arg(sysName_, esSystem_).arg(entries.size()).arg(folder));
        // leftOut grows only in place mode, for titles of the other kind than esPacked.
        if (leftOut > 0)
            line(QCoreApplication::translate("Export", "%1: ES-DE: %2 игр из другой папки коллекции не вошли в список (выберите копирование или ссылки)")
                     .arg(sysName_)
                     .arg(leftOut));
    }

    // Fixed header values, with DETECT cores set per item. The playlist is written anew each time,
    // not merged.
    void writePlaylist(const QString &playlist, const QJsonArray &items)
    {
        QJsonObject doc;
        doc.insert(QStringLiteral("version"), QStringLiteral("1.5"));
        doc.insert(QStringLiteral("default_core_path"), QString());
        doc.insert(QStringLiteral("default_core_name"), QString());
        doc.insert(QStringLiteral("label_display_mode"), 0);
        doc.insert(QStringLiteral("right_thumbnail_mode"), 0);
        doc.insert(QStringLiteral("left_thumbnail_mode"), 0);
        doc.insert(QStringLiteral("sort_mode"), 0);
        doc.insert(QStringLiteral("items"), items);
        try {
            SaveWhole(out_.place(QStringLiteral("RetroArch/playlists/") + playlist),
                            QJsonDocument(doc).toJson(QJsonDocument::Indented));
        } catch (const std::exception &e) {
            line(QStringLiteral("%1: %2").arg(sysName_, QString::fromUtf8(e.what())));
            return;
        }
        line(QCoreApplication::translate("Export", "%1: RetroArch «%2», игр: %3").arg(sysName_, playlist).arg(items.size()));
    }

    const TExportOptions &o_;
    TOutFolder &out_;
    TExportResult &r_;
    const TExportProgress &progress_;
    int id_ = 0;
    QString code_, sysName_, esSystem_, gamesFolder_;
    int done_ = 0, total_ = 0;
};

} // namespace

// Indexed by platform id from 1. Any other id gives an empty name, which platform() treats as a
// system ES-DE lacks.
QString EsDeSystem(int platform)
{
    // id order; every platform of the collection has a system there
    static const char *const systems[PlatformCount] = {
        "nes",      "snes",       "n64",       "gba",          "nds",      "genesis",  "saturn", "psx",
        "3do",      "segacd",     "ps2",       "zxspectrum",   "atari2600", "mastersystem", "pcengine", "gbc",
        "gamegear", "dreamcast",  "gc",        "n3ds",         "c64",      "wii",      "mame",   "dos",
    };
    return platform >= 1 && platform <= PlatformCount ? QString::fromLatin1(systems[platform - 1]) : QString();
}

QString EsDeReleaseDate(const QString &year)
{
    // Matches a four-digit year at the start, optionally followed by a month and a day separated
    // by -, . or /. Trailing text is ignored, so "1997 (JP)" still matches.
    static const QRegularExpression date(QStringLiteral("^\\s*(\\d{4})(?:[-./](\\d{1,2})(?:[-./](\\d{1,2}))?)?"));
    const QRegularExpressionMatch m = date.match(year);
    if (!m.hasMatch())
        return QString();
    const int y = m.captured(1).toInt();
    int month = m.captured(2).isEmpty() ? 1 : m.captured(2).toInt();
    int day = m.captured(3).isEmpty() ? 1 : m.captured(3).toInt();
    // Years before 1900 give no date.
    if (y < 1900)
        return QString();
    if (month < 1 || month > 12 || day < 1 || day > 31)
        month = day = 1; // a year with an odd rest: the year is still known
    // Examples: "1995" gives 19950101T000000, "1996-7-3" gives 19960703T000000, and "1994-13-05"
    // gives 19940101T000000.
    return QStringLiteral("%1%2%3T000000").arg(y).arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
}

std::pair<QString, QString> SplitPublisher(const QString &publisher)
{
    // Only the first " / " splits: "A / B / C" gives A and "B / C". Without one, everything goes
    // to the publisher.
    const qsizetype p = publisher.indexOf(QLatin1String(" / "));
    if (p < 0)
        return {publisher.trimmed(), QString()};
    return {publisher.left(p).trimmed(), publisher.mid(p + 3).trimmed()};
}

QString RetroArchThumbnailName(const QString &label)
{
    QString s = label;
    for (QChar &c : s)
        if (QStringView(u"&*/:`<>?\\|").contains(c))
            c = QLatin1Char('_');
    return s;
}

// A std::exception escaping the folder setup, the counting or a platform's catalog reads ends the
// whole run with one report line. Ids outside 1..PlatformCount are skipped.
TExportResult ExportCollection(const TExportOptions &options, const TExportProgress &progress)
{
    TExportResult result;
    try {
        TOutFolder out(options.folder);
        TExporter x(options, out, result, progress);
        x.countTitles(options.platforms);
        for (int id : options.platforms) {
            if (StopFlag)
                break;
            if (id < 1 || id > PlatformCount)
                continue;
            x.platform(id);
        }
    } catch (const std::exception &e) {
        result.report << QString::fromUtf8(e.what());
    }
    // stopped reflects StopFlag at the end, whether it was set during a copy, between titles or
    // between platforms.
    result.stopped = StopFlag;
    if (result.stopped)
        result.report << QCoreApplication::translate("Export", "Экспорт остановлен");
    return result;
}
