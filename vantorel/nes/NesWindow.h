#pragma once
// NES pieces of the main window.
#include "Func.h"
#include <QString>
#include <QVector>

class QComboBox;
class TMainForm;

// Connects the split command (mnuPRGCHR) of the main window.
void WireNes(TMainForm *f);
// The split command over the selected rows of the list the user is in.
void mnuPRGCHRClick(TMainForm *f);

// A NES row of the game lists with its PRG and CHR columns (KB).
struct TNesRowRef {
    QString caption;
    int platform = 1;
    TListRec rec;
    QString prg, chr;
};

// The split command: each image into TEMP/<caption>_PRG.bin and _CHR.bin (joined as
// "<n>in1" for several), then moved into the folder the user picks. Returns the base name.
QString PrgChrCommand(const QVector<TNesRowRef> &rows);

// Refills the NES filter lists from the catalog: "Все" first, then PRG and CHR
// sizes in numeric order, and "UNKNOWN", "UNIF" and the mapper names.
void FillNesFilterLists(QComboBox *mapper, QComboBox *prg, QComboBox *chr);
