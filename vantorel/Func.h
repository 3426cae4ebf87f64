#pragma once
// Records and state shared by every part of the window program.
#include <QString>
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

// Error raised by the program's own routines; caught by Guard.
struct EVantorel : std::runtime_error {
    using std::runtime_error::runtime_error;
    explicit EVantorel(const QString &msg) : std::runtime_error(msg.toStdString()) {}
};
