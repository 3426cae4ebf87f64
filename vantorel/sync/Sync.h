#pragma once
// Makes the catalog agree with the collection folders ROMs/<CODE> and ROMs7z/<CODE>.
#include <QString>
#include <QStringList>
#include <functional>

#include "Func.h"

// Members a DOS title keeps, by extension (substring test on the list).
extern const QString DosDirExts;     // folder titles
extern const QString Dos7zExts;      // archive titles

// Walks AppDir/ROMs7z/<CODE>/*.7z: new archives become titles with their members,
// titles whose archive is gone are deleted. A title is written with its members or not
// at all; a title without member rows is read again. An archive that cannot be read is
// logged as "Sync7z: <file>: ..." and skipped until the next pass. One transaction: a
// failure of the catalog itself rolls the pass back, is logged as "Sync7z: ..." and
// returns 0. Returns the member rows inserted.
int Sync7z(int platform);
// The same for the folders of AppDir/ROMs/<CODE>/ ("SyncDir: ...").
int SyncDir(int platform);

// Told when a pass takes up an entry (entries done so far, their count, the entry's file
// name), when a walk starts and when it ends (no name). The window moves its second bar and
// handles pending events there, so the stop button is seen. Returns the previous sink.
using TSyncProgress = std::function<void(int done, int count, const QString &entry)>;
TSyncProgress SetSyncProgress(TSyncProgress p);

struct TVersionNfo {
    QString year;
    QString publisher;
};
// Year and "publisher / programmer" of a C64 version.nfo.
TVersionNfo ParseVersionNfo(const QStringList &lines);
// Reads a version.nfo file (UTF-8, or Latin-1 when it is not valid UTF-8).
TVersionNfo ReadVersionNfo(const QString &path);

// Removes a title and its members from the catalog; with files, also its archive or
// folder from disk. Errors are logged as "DeleteItem: ...".
void DeleteItem(const TListRec &rec, const QString &caption, int platform, bool withFiles);
