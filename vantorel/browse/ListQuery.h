#pragma once
// Turns the filters of the list group into the statement of the game list.
#include <QString>
#include <QStringList>
#include <QVector>

#include "Func.h"

enum TListMode : int { lmArchive = 0, lmFiles = 1, lmFav = 2, lmCat = 3 };

// What the window shows when a build starts.
struct TListFilter {
    int mode = lmArchive;
    int platform = 0;              // selected id; 0 = "All Systems" or nothing selected
    QVector<int> listedPlatforms;  // ids of the selector's entries after "All Systems"
    QString year;                  // "Все" or empty: no filter
    QString publisher;
    QString include;               // cbbSearch, terms split at ';'
    QString exclude;               // cbbSearch2
    QString size;                  // edtSize
    QString sizeUnit;              // "B", "KB", "MB"
    int nesMapperIndex = 0;
    QString nesMapperCaption;
    int nesPrgIndex = 0;
    QString nesPrgCaption;
    int nesChrIndex = 0;
    QString nesChrCaption;
    bool showYear = false;         // chkShowYear
    bool showPublisher = false;    // chkShowPublisher
    bool yearPubFiles = false;     // chkYearPubFiles
    QString catRegSort;            // cbbCatRegSort, "r1,r2,r3"
    int datState = -1;             // cbbDat: titles of that DAT verdict (TDatState); -1 every title
    bool datColumn = false;        // the archive view shows the "DAT" column (a DAT check has been run)
};

struct TListQuery {
    QString sql;
    QString fileFilter;   // include, exclude, NES and size conditions on [games]
    bool local = false;   // runs on LocalDB (catalog view)
};

// A size text that is not an optional '<' or '>' followed by digits, or does not fit.
struct ESizeFilter : EVantorel {
    using EVantorel::EVantorel;
};

// LIKE pattern of a search term as a quoted literal: '*' and blanks become '%', wrapped in '%'.
QString MakeLike(const QString &text);

// The size condition's operator and value in bytes. Raises ESizeFilter.
struct TSizeCond {
    QString op;       // "=", "<=", ">="
    qint64 bytes = 0;
};
TSizeCond ParseSizeFilter(const QString &text, const QString &unit);

// The statement for the filter state. Raises ESizeFilter on a bad size.
TListQuery BuildListQuery(const TListFilter &f);

// Statement of the file list of one title.
QString FilesOfTitleSQL(const QString &titleId, const QString &fileFilter);
