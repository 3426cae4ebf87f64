// What the picture panel and the title editor do with the stored pictures, without widgets:
// which files to show, the thumbnail strip, deleting, renumbering and swapping screenshots.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

// Thumbnail places of the strip (imgScr0 to imgScr5).
constexpr int StripPlaces = 6;
// The width the big picture is laid out for.
constexpr int ArtLayoutWidth = 454;
// DeleteImg removes the screenshots numbered 0 to this.
constexpr int LastDeletedScreenshot = 30;

// The big picture's file: screenshot `tag` when screenshot, else the cover.
QString ArtFile(const QString &code, const QString &name, bool screenshot, int tag);
// The number of screenshots: the first n whose file is missing.
int CountScreenshots(const QString &code, const QString &name);

// Per strip place: the screenshot it shows, StripEmpty or StripUntouched.
constexpr int StripEmpty = -1, StripUntouched = -2;
struct TStripPlan {
    QVector<int> place = QVector<int>(StripPlaces, StripUntouched);
};
// places: 3 or 6; count: screenshots of the title; artTag: what the big picture shows (-1 the cover).
TStripPlan PlanStrip(int places, int count, int artTag);

// Height of the big picture for a picture of w x h: the height at the layout width, at most maxHeight.
int ArtHeight(int maxHeight, int w, int h);

// Deletes screenshots 0 to 30 of the title; deleted gets each path removed.
void DeleteScreenshots(const QString &code, const QString &name, const std::function<void(const QString &)> &deleted);

// The number in a screenshot file name "<name>_<n>.jpg" (the text after the cleaned name, from
// its second character up to the "."); -1 when that is not a number.
int ScreenshotNumber(const QString &fileName, const QString &title);
// File names (no folder) of the title's screenshots "<name>_<n>.jpg", ordered by number.
QStringList ScreenshotFiles(const QString &code, const QString &name);

// Deletes the selected files (names in list order) and renumbers the others from 0 in list
// order; a target name that is taken leaves that file where it is. Raises EVantorel.
void DeleteAndRenumber(const QString &code, const QString &name, const QStringList &files, const QSet<int> &selected);
// The lowest screenshot number without a file: a gap left by a failed fetch is filled first.
int FirstFreeScreenshot(const QString &code, const QString &name);
// Swaps screenshots n and partner through a third name. Raises EVantorel.
void SwapScreenshots(const QString &code, const QString &name, int n, int partner);

// The temporary file a picture link is fetched into: TEMP/img + the first four characters of the
// extension of the link's path (".jpeg" gives ".jpe"; none without an extension).
QString LinkTempFile(const QString &link);
// The image search for a title: host + "/search" with the fixed query keys.
QString ImageSearchUrl(const QString &host, const QString &sysName, const QString &title);
// Stores year and publisher of a title (trimmed; empty stays empty text). Raises EVantorel.
void SaveTitleInfo(int platform, const QString &id, const QString &year, const QString &publisher);
