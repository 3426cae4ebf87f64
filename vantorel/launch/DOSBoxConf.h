#pragma once
// The shared DOSBox configuration file (AppDir/CFG/dosbox.conf): the keys the dialog edits,
// reading them with their defaults, and writing them back with the [autoexec] lines.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

struct TDOSBoxKey {
    enum Kind { Bool, Choice, Int, File, Folder, Text };
    QString section, key;
    Kind kind;
    QString def;
    QStringList choices; // Choice
    int min = 0, max = 1 << 30; // Int
    QString hint;
    // chk/cbb/edt + SECTION + key
    QString controlName() const;
};
// Every key the dialog shows, in the order of the file's sections.
const QVector<TDOSBoxKey> &DOSBoxKeys();

QString DOSBoxConfFile(); // AppDir + "CFG/dosbox.conf"

// Control name -> text: every key read from file (its default when missing).
QHash<QString, QString> ReadDOSBoxValues(const QString &file);
// The lines after the first "[autoexec]" line; empty when there is none. Raises EVantorel
// when the file cannot be read.
QString ReadAutoexec(const QString &file);
// Writes every key from values (control name -> text; keys the dialog does not know stay),
// then exactly one [autoexec] section with autoexec's lines at the end. The file is replaced
// in one step. Raises EVantorel.
void WriteDOSBoxValues(const QString &file, const QHash<QString, QString> &values, const QString &autoexec);
