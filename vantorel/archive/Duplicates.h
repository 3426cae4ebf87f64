#pragma once
// Duplicate files by MD5 over several folders, and two folders compared by file name.
// No widgets; the window supplies the progress step.
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class TSQLiteDatabase;

// MD5 of a file's content as 32 upper-case hex digits. Errors raise EVantorel.
QString FileMD5(const QString &path);

struct TDuplicateGroup {
    QString md5;
    QStringList files; // full paths, in folder-list and name order
};

// Called as files are done (done of total) and between large blocks; false stops the search.
using TSearchStep = std::function<bool(int done, int total)>;

// Files directly in each folder (not recursive). Only files that share their size with
// another and their first block with one of those are read whole: a file alone in its
// size cannot have a twin. Their digests go into table compare of db (emptied first);
// the groups are those rows, by digest. Files that could not be read (or links to
// nowhere) are named in unreadable; pipes, sockets and devices are left out. Links are
// never followed into a group, and names of one file on disk (same device and inode)
// count once, under the first name in folder-list and name order.
// Sizes are hashed on two threads; step is called only from the calling thread.
// A stop keeps what was found so far.
QVector<TDuplicateGroup> FindDuplicates(const QStringList &folders, TSQLiteDatabase &db, const TSearchStep &step,
                                        QStringList *unreadable = nullptr);

// The names of list a that do not occur in list b, letter case ignored, in a's order.
QStringList MissingNames(const QStringList &a, const QStringList &b);
