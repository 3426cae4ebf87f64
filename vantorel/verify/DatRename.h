#pragma once
// Renaming archive titles that a DAT check found under another name to the DAT's game name,
// and undoing it from its log. No widgets here.
#include <QString>
#include <QStringList>

struct TDatRenameResult {
    int renamed = 0;
    int refused = 0;   // the target existed or the name could not be a file name
    int cleaned = 0;   // names the file system could not hold as the DAT writes them
    QString log;       // the log written (rename) or read (undo)
    QStringList problems; // one line per refusal or failure, for the window's one box
};

// The archive name a DAT game gets: the characters a file name cannot carry are blanked as in
// the picture names, control characters too. Empty when no file name can be made of it.
QString DatArchiveName(const QString &datGame);

// Renames every archive title of the platform whose last verdict is "verified under another
// name" (games_dat) to its DAT game's name: ROMs7z/<CODE>/<title>.7z -> <game>.7z, and the
// catalog title with it, and its pictures (cover and screenshots under IMAGES/<CODE>/) to the
// new name. An existing file is never replaced: a title whose archive name is taken, or that has
// pictures while the new name has some too, is refused. Each step is a line of
// LOG/DatRename-<CODE>-<time>.log, written as it happens. The catalog changes in one
// transaction; when it fails, the archives and pictures renamed so far are renamed back.
TDatRenameResult RenameToDat(int platform, const QString &appDir);

// Renames back what a rename log lists (archives and their pictures), last first, and puts the
// catalog titles back (one transaction). A file that is gone, or whose old name is taken again,
// stays as it is and is reported; the pictures of an archive that stays stay with it. What was undone is appended to the log, so a second undo does nothing.
TDatRenameResult UndoDatRename(const QString &logFile, const QString &appDir);

// The most recent rename log of the platform under appDir, empty when none.
QString LastDatRenameLog(int platform, const QString &appDir);
