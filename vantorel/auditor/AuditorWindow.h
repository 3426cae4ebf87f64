#pragma once
// Window side of the auditor group.
#include <QString>
#include <functional>

class QWidget;

// Asks for a file to open (the DAT file); tests replace it. The path, empty when cancelled.
// Returns the previous asker.
using DatFileAsker = std::function<QString(const QString &caption, const QString &start, const QString &filter)>;
DatFileAsker SetDatFileAsker(DatFileAsker asker);
QString AskDatFile(QWidget *parent, const QString &caption, const QString &start, const QString &filter);
