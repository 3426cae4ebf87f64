#pragma once
// Catalog titles as containers: extraction with the user's options, the game
// extraction for playing (TEMP as a cache), and the 7z command line.
#include "Func.h"
#include "archive/ArchiveView.h"
#include <QHash>
#include <QString>
#include <functional>
#include <utility>

// Catalog members of one title: name (separators removed) -> mapper number text.
using TMemberMap = QHash<QString, QString>;

// Members of title titleId as the extraction filter reads them; filter is appended
// to the statement as it is (a condition the game list built).
TMemberMap QueryMembers(int platform, const QString &titleId, const QString &filter);

// Extracts a whole archive into dest; with platform > 0 keeps only the catalog's
// members of title titleId. Returns true when the archive was extracted.
bool ExtractAllToFolder(const QString &archive, const QString &dest, const QString &titleId, const TCFG &o,
                        int platform);
// The same with the members given instead of read from the catalog.
bool ExtractAllToFolder(const QString &archive, const QString &dest, const TCFG &o, int platform,
                        const std::function<TMemberMap()> &members);

// One game of a list row (caption, platform, record) into folder target (TEMP as a
// cache: what is already there is returned as it is). busy: enter busy mode while
// an archive is read. Returns the game's path, empty on failure.
QString ExtractRom(const QString &caption, int platform, const TListRec &rec, const QString &target, bool busy);

// Copies or extracts one title of the archive list (caption = title name) into dest
// with the user's options; folders it made and left empty are removed again.
// True when the title was extracted or copied.
bool Extract(const QString &caption, int platform, const TListRec &rec, const QString &dest, const TCFG &o);

// True where a title's catalog rows name every file of its archive (cartridge
// platforms), so extraction may drop what the catalog does not list.
bool CatalogListsEveryMember(int platform);

// The archive file of a title: AppDir/ROMs7z/<CODE>/<title>.7z as it is spelled on
// disk (any letter case, the exact spelling first); that path as given when none exists.
QString TitleArchive(int platform, const QString &title);

// Which first-letter folder a title goes into: "#" for a non-letter, a–z upper-cased,
// any other letter as it is.
QString AlphabetFolder(const QString &title);

// The standard switch string for creating 7z archives.
QString Default7zArgs();
// The 7-Zip program: AppDir/UTILS/7z/7zz, else 7zz on PATH; empty when there is none.
QString SevenZipProgram();
// Arguments for creating archive from sourcePattern with the switch string.
QStringList SevenZipCreateArgs(const QString &switches, const QString &archive, const QString &sourcePattern);
// Runs the 7-Zip program and waits for it, keeping the window responsive.
// Returns its exit code (-1 when it could not run); output gets what it printed.
int RunSevenZip(const QStringList &args, const QString &workDir, QString *output = nullptr);

// Bar maximum and position for a 64-bit progress event.
std::pair<int, int> ScaleArchiveProgress(qint64 value, qint64 maximum);
