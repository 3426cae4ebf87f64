#pragma once
// Makes the catalog agree with the collection folders ROMs/<CODE> and ROMs7z/<CODE>.
#include <QString>
#include <QStringList>

#include "Func.h"

// Members a DOS title keeps, by extension (substring test on the list).
extern const QString DosDirExts;     // folder titles
extern const QString Dos7zExts;      // archive titles

// Walks AppDir/ROMs7z/<CODE>/*.7z: new archives become titles with their members,
// titles whose archive is gone are deleted. One transaction; a pass that fails is
// rolled back, logged as "Sync7z: ..." and returns 0. Returns the member rows inserted.
int Sync7z(int platform);
// The same for the folders of AppDir/ROMs/<CODE>/ ("SyncDir: ...").
int SyncDir(int platform);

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
