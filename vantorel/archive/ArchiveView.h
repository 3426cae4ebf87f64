#pragma once
// How archive work shows itself in the window: the second bar, the main bar and the taskbar
// entry, lblInfo, pending window events, and the game list's file filter. The window installs
// its hooks when it is made, so archive code calls nothing of the window; without them (tests,
// no window) nothing is shown and the filter is empty.
#include <QString>

struct TArchiveView {
    void (*archiveProgress)(qint64 value, qint64 maximum) = nullptr;
    void (*mainProgress)(qint64 value, qint64 maximum) = nullptr;
    void (*infoLabel)(const QString &text) = nullptr;
    void (*breathe)() = nullptr;
    QString (*fileFilter)() = nullptr;
};
// view must outlive every archive run (a static object); null: no window.
void SetArchiveView(const TArchiveView *view);

// Archive progress on the main window's second bar.
void ArchiveProgress(qint64 value, qint64 maximum);
// The game list's file filter condition when "Фильтровать архивы" is on, else empty.
QString CurrentFileFilter();
// Shows text in lblInfo and the status bar and lets the window catch up.
void ShowArchiveInfo(const QString &text);
// The main progress bar and the taskbar entry.
void MainProgress(qint64 value, qint64 maximum);
// lblInfo alone.
void ShowInfoLabel(const QString &text);
// Lets pending window events through.
void LetWindowBreathe();
