#pragma once
// Turning folders of game archives into 7z archives with the 7-Zip program.
// No widgets: progress and texts go through the hooks the window installs (ArchiveView.h),
// which do nothing without a window.
#include <QString>

struct TRepackOptions {
    bool copyName = false;       // chkCopyName: cut the output name before copyNameChar
    QString copyNameChar = QStringLiteral("(");
    bool afterKill = false;      // chkAfterKill: delete a source once its 7z archive is sound
    QString switches;            // KM7zArgs
};

// The output file name of a source archive: its name without extension, cut before
// the first copyNameChar (when on and the cut leaves something), trimmed, + ".7z".
QString RepackName(const QString &fileName, const TRepackOptions &o);

// The title a disc archive groups under: the text before the blank ahead of the first
// "(", cut before the first " v<digit>." (digits tried 0 to 9), trimmed. A name without
// "(" (or nothing before it) is its own title: the name without extension.
QString RedumpTitle(const QString &fileName);

// True when both paths name one folder.
bool SameFolder(const QString &a, const QString &b);

// Packs the content of workDir into archive with the switch string, then tests the new
// archive. Empty on success; otherwise why, and the broken archive is removed.
// archive must not exist beforehand.
QString PackAndTest(const QString &switches, const QString &archive, const QString &workDir);

// "Repack To 7z" from source into dest (two different folders already chosen).
void RepackTo7z(const QString &source, const QString &dest, const TRepackOptions &o);
// "Redump Repack" from source into dest; the elapsed time of the summary is counted here.
void RedumpRepack(const QString &source, const QString &dest, const QString &switches);
