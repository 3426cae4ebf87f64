#pragma once
// NES images: iNES, UNIF and FDS headers, the info text kept in games.info,
// mapper names and the Everdrive N8 set, the PRG/CHR split.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// What a UNIF image declares: PRG and CHR in KB, the board name.
struct TUNFInfo {
    QString prg;
    QString chr;
    QString map;
};

// "mapper|prg|chr" (iNES), "255|prg|chr|board" (UNIF), "247|0|0" (FDS),
// "256|0|0|" (anything else); empty for an empty image.
QString NesInfoBytes(const QByteArray &image);
// The same for a file; throws EVantorel when it cannot be read.
QString NesInfo(const QString &path);

QString GetMapNum(quint8 b6, quint8 b7);
TUNFInfo ReadUnif(const QByteArray &image);

// "[N] name"; "[N] " for a number without a name.
QString MapperName(const QString &n);
bool EverdriveSupported(int n);

// Text of the "Маппер" column for an info text.
QString MapperText(const QString &info);
// A NES row whose mapper column reads like this is drawn as unsupported.
bool MapperTextUnsupported(const QString &mapperText);

// Field (1-based) of every info text, each value once, trimmed, in numeric order.
QStringList NesSizeList(const QStringList &infos, int field);
// Entries of the mapper filter after "Все", "UNKNOWN", "UNIF", for the distinct
// first fields of the info texts in the order given.
QStringList NesMapperList(const QStringList &mappers);

// Copies count bytes from offset of source into a new target.
// Errors are logged as "SeporatePRGCHR: ..."; returns false on failure.
bool SeporatePRGCHR(const QString &source, const QString &target, qint64 offset, qint64 count);
// Concatenates the files (names in TEMP or full paths) into TEMP/<target>;
// returns how many were joined.
int JoinFiles(const QStringList &names, const QString &target);

struct TSplitItem {
    QString caption; // the list row's name
    QString image;   // the extracted image
    int prg = 0;     // KB
    int chr = 0;     // KB
};
// Where the PRG and CHR parts of an image lie: after the 16-byte iNES header (sizes
// in KB as the list row gives them, the header's own when the row gives no PRG), or
// in the PRG0 and CHR0 chunks of a UNIF image. error: why the image cannot be split
// (Russian, for the user); the ranges are then meaningless.
struct TPrgChrParts {
    qint64 prgOffset = 0, prgSize = 0;
    qint64 chrOffset = 0, chrSize = 0;
    QString error;
};
TPrgChrParts LocatePrgChr(const QByteArray &image, int prgKB, int chrKB);

// Writes TEMP/<B>_PRG.bin and TEMP/<B>_CHR.bin for the images and returns B:
// the caption for one image, "<n>in1" for several. Every image is checked first:
// when one is missing or cannot be split, the user is told why, nothing is left in
// TEMP and the result is empty.
QString SplitPrgChr(const QVector<TSplitItem> &items);

// Gives path the extension ext (".unf") unless it has it already (a–z case ignored);
// a file of the new name is deleted first. Returns the new path. Raises EVantorel.
QString ReplaceExt(const QString &path, const QString &ext);
// Renames the UNIF images of folder to ".unf"; errors are logged as "CheckUnif: ...".
void CheckUnif(const QString &folder);
