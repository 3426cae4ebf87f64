#pragma once
// Window-level archive commands.
#include "Func.h"
#include <QString>
#include <QVector>

class TMainForm;

// Connects the archive commands of the main window: the extract command (N6) and
// the 7z switch buttons.
void WireArchive(TMainForm *f);
// The extract command over the selected rows of lvGames.
void N6Click(TMainForm *f);

// A row of the game lists: caption, platform (image index) and its record.
struct TTitleRef {
    QString caption;
    int platform = 0;
    TListRec rec;
};

// The archive list's extract command over the selected rows: folder chooser, options
// dialog, optional emptying of the folder, then Extract for each row with progress.
// nes: the current row is a NES title.
void ExtractCommand(const QVector<TTitleRef> &rows, bool nes);

class QLineEdit;
class QProgressBar;
class QWidget;

// Archive progress on the download dialog's bar.
void ArchiveProgress2(QProgressBar *prbDownload, qint64 value, qint64 maximum);

// "Умол.": the standard switch string back into edtKMArgs and into KM7zArgs.
void Reset7zArgs(QLineEdit *edtKMArgs);
// "?": the 7-Zip program's own help in a window.
void Show7zHelp(QWidget *parent);
