#pragma once
// The MAME set list (tables mame and mame_files of LOCAL.DB) and the catalog rows of the
// MAME platform built from it and from the set archives in ROMs7z/MAME.
#include <QString>
#include <functional>

// Imports a set list: XML (root element with "game" children; other children such as a
// header are skipped) or the same list in the parenthesised text form. The file is read as a
// stream. The old list is replaced inside the import's transaction: a malformed file raises
// EVantorel naming line and column and leaves the previous list as it was. afterSet(id) runs
// after each set; when StopFlag is raised the sets read so far are committed. current holds
// the name of the set in hand (for the error text). Returns the number of sets written.
int ImportMameList(const QString &path, const std::function<void(int id)> &afterSet, QString &current);

struct TMameSyncOptions {
    bool merged = false;       // "Merged": every clone of a present parent is listed
    bool noBiosDevice = false; // BIOS and device sets get no rows
};

// step 1 walks the archives, step 2 the parents; the window moves its bars and lets events
// through so the stop button is seen.
using TMameProgress = std::function<void(int step, int done, int count)>;

// Marks present sets (ex, size) by archive name and rebuilds the MAME titles and members.
// Stopped in step 1: the catalog rows stay as they were and 0 is returned. Any failure rolls
// the step back, is logged as "SyncMAME7z: " and returns 0. Returns the member rows inserted.
int SyncMAME7z(const TMameSyncOptions &options, const TMameProgress &progress = {});
