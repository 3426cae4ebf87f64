#pragma once
// Records and state shared by every part of the window program.
#include <QMetaType>
#include <QString>
#include <QVector>
#include <atomic>
#include <stdexcept>

// Program folder with a trailing '/'.
extern QString AppDir;

extern std::atomic<bool> StopFlag;     // stop request for long loops and workers
extern std::atomic<bool> ParamsLoaded; // handlers write settings only once this is set
extern std::atomic<bool> ImageMounted; // a disc image must be unmounted at close

// Attached to every row of the game and file lists.
struct TListRec {
    QString id; // games_7z id of the row's title
    bool b = false; // the title is packed
};
Q_DECLARE_METATYPE(TListRec)

// Data roles of the rows of lvGames and lvFiles: the design's image index and attached record.
enum ListRole {
    PlatformRole = Qt::UserRole + 1, // int: platform id of the row
    ListRecRole,                     // TListRec of the row
    FavRole,                         // bool: the file is a favourite (file rows)
};

using TBoolArr = QVector<bool>;

// Extraction options: b[0] numbered sub-folders of n files, b[1] no sub-folder for a
// single file, b[2] sub-folder named after the archive, b[3] first-letter sub-folders,
// b[4] NES only: skip mappers the Everdrive N8 does not support. Empty b: all off.
struct TCFG {
    int n = 0;
    TBoolArr b;
    bool opt(int i) const { return i >= 0 && i < b.size() && b[i]; }
};

// Error raised by the program's own routines; caught by Guard.
struct EVantorel : std::runtime_error {
    using std::runtime_error::runtime_error;
    explicit EVantorel(const QString &msg) : std::runtime_error(msg.toStdString()) {}
};
