#pragma once
// Reference lists derived from the archive collections (kestmerge, zx_temp) and the release
// years and publishers read from metadata lists into local_db.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// Told of each archive member (or archive) taken up; the window shows the text and lets
// events through so the stop button is seen.
using TAuxShow = std::function<void(const QString &text)>;

// Rebuilds the kestmerge rows of a platform from AppDir/ROMs7z/<CODE>/*.7z: one row per
// member (archive name and member path, both without extension). One transaction: an archive
// that cannot be read raises EVantorel and leaves the previous rows. Returns the rows written.
int GetMerge(int platform, const TAuxShow &show = {});

// Year and publisher of a ZX archive from its member names "Title (year)(publisher)...".
// Each is a null QVariant when unknown; the year is a number.
struct TZxInfo {
    QVariant year, publisher;
};
TZxInfo ZxYearPublisher(const QStringList &members);

// Rebuilds zx_temp from AppDir/ROMs7z/ZX/*.7z. One transaction, as GetMerge. Returns the rows.
int GetZX(const TAuxShow &show = {});

// Release years and publishers from metadata lists in the parenthesised text form (one block
// per game: name, releaseyear, publisher, developer) into local_db for a platform. A game
// already in local_db (name compared as the local-database source compares it) gets only its
// empty fields filled; the others are added. One transaction over all files: a malformed file
// raises EVantorel naming it, its line and column, and nothing is written.
struct TReleaseImport {
    int added = 0, completed = 0;
    int games = 0;    // game blocks read
    int withInfo = 0; // of them, with a name and a year or publisher
};
TReleaseImport ImportReleaseInfo(const QStringList &files, int platform, const TAuxShow &show = {});
