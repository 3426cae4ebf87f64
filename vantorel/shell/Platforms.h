#pragma once
// The platform table: ids 1..24, their codes, long names and page captions.
#include <QIcon>
#include <QString>
#include <QVector>

class QComboBox;

constexpr int PlatformCount = 24;
// Ids the code treats by name.
constexpr int PlatformNES = 1, PlatformC64 = 21, PlatformMAME = 23, PlatformDOS = 24;

struct PlatformRow {
    int id;
    const char *code;
    const char *name;    // SysName
    const char *caption; // caption of chkChoose<CODE>
};

const PlatformRow *PlatformTable(); // PlatformCount rows, id order

QString SysCode(int id);
QString SysName(int id);
int SysId(const QString &code);
QString SysInfo(int id);
bool SysHasGames(int id);

// Disc platforms: titles are folders of disc files.
bool IsDiscPlatform(int id);

// The system name the published reference lists (DAT files) and their picture server use for
// a platform, e.g. "Nintendo - Nintendo Entertainment System"; empty for an unknown id.
QString DatSystemName(int id);

// Order of the check boxes on the platform page.
const QVector<int> &PlatformPageOrder();
// Platforms a scraper source covers ("GameFAQs", "TV-Games", ..., "Локальная база").
QVector<int> ScraperCoverage(const QString &source);

// imgListConsoles: icon per id, "All Systems" at 0.
QIcon PlatformIcon(int id);
QPixmap PlatformPicture(int id, bool grey);

// Selectors keep the platform id as the entry's data, as the design's image index.
int SelectedPlatform(const QComboBox *box);
int EntryPlatform(const QComboBox *box, int index);
void AddPlatformEntry(QComboBox *box, const QString &caption, int id);
// Sorts by caption; "All Systems" (id 0) stays first.
void SortPlatformBox(QComboBox *box);
