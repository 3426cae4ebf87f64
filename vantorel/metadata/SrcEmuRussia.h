#pragma once
// The page readers of the Emu-Russia source (GetEmuRussia is declared in WebSources.h).
#include <QString>
#include <QStringList>
#include <QVector>

// One game block of a list page: the number of the game's own page, its title, year and
// publisher, each on one line and trimmed.
struct TEmuRussiaEntry {
    QString number, title, year, publisher;
};
// The game blocks of a list page; listAddress is the list page's full address (host and
// path), which the links to the game pages start with.
QVector<TEmuRussiaEntry> EmuRussiaListEntries(const QString &page, const QString &listAddress);

// The screenshot names of a game page under shotAddress (host + "/gdb/" + site + "/").
QStringList EmuRussiaScreens(const QString &page, const QString &shotAddress);
