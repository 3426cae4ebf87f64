#pragma once
// The year and publisher filter lists: cat_temp of LocalDB in catalog view, games_7z of
// GamesDB in the other views.
#include <QString>
#include <QStringList>

// What the lists are drawn from: view and platform (0: every platform).
struct TInfoScope {
    bool catalog = false;
    int platform = 0;
};

// Distinct years, sorted, of the titles whose publisher contains `publisher` (trimmed; empty:
// any). Raises EVantorel.
QStringList InfoYears(const TInfoScope &scope, const QString &publisher);
// Publisher names of the titles of `year` (empty: any year), split and sorted (PublisherNames).
// Raises EVantorel.
QStringList InfoPublishers(const TInfoScope &scope, const QString &year);
// A value "developer / publisher" gives both names, each trimmed; others are taken unchanged.
// Sorted without letter case, each name once (the first spelling met stays).
QStringList PublisherNames(const QStringList &values);
