#pragma once
// Finds the catalog row a site title belongs to with the answers of Compare, without walking
// every row for every title: the rows are keyed by each normalised form the five matches
// compare, and a title looks up its own forms.
#include <QHash>
#include <QString>
#include <QStringList>

class TNameIndex {
public:
    TNameIndex() = default;
    // names in the order the walk visits them (name order).
    explicit TNameIndex(const QStringList &names);

    // The first row (in the given order) that Compare accepts for title; -1 for none.
    int Find(const QString &title) const;
    int size() const { return int(names_.size()); }
    const QString &name(int row) const { return names_.at(row); }

private:
    QStringList names_;
    // One map per match: normalised catalog form -> first row that has it.
    QHash<QString, int> plain_, proper_, pre_, decoded_, fix_;
};

// The reference: walks names in order and returns the first row Compare accepts; -1 for none.
int FindByWalk(const QStringList &names, const QString &title);
