/*
 * Checks that FillNesFilterLists fills the mapper, PRG and CHR boxes from the first, second and
 * third '|' fields of platform-1 rows only, with duplicates dropped and numeric order kept ("16"
 * before "128"). Each box is headed by "Все", earlier items such as "stale" are replaced, and
 * index 0 is selected.
 */
#include "Func.h"
#include "catalog/Catalog.h"
#include "nes/NesWindow.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QStringList Items(const QComboBox &b)
{
    QStringList out;
    for (int i = 0; i < b.count(); ++i)
        out << b.itemText(i);
    return out;
}
} // namespace

TEST(NesFilterLists, FilledFromTheCatalogInNumericOrder)
{
    QTemporaryDir tmp;
    GamesDB.Open(tmp.filePath("GAMES.DB"));
    EnsureCatalogSchema(GamesDB, CatalogFile::Games);
    // Rows 255, 256 and 247 show up only as UNKNOWN and UNIF, listed ahead of the numbered
    // mappers.
    const char *infos[] = {"4|128|8", "4|128|8", "90|256|256", "1|16|0", "10|32|128", "255|64|8|NES-X",
                           "256|0|0|", "247|0|0"};
    for (const char *i : infos)
        GamesDB.ExecSQL("INSERT INTO games(id_z7,name,platform,size,info)VALUES(1,'x',1,1,?)", {QString(i)});
    // This platform-2 row must not leak 3, 1024 or 512 into the lists.
    GamesDB.ExecSQL("INSERT INTO games(id_z7,name,platform,size,info)VALUES(2,'y',2,1,'3|1024|512')");

    QComboBox mapper, prg, chr;
    prg.addItem("stale");
    FillNesFilterLists(&mapper, &prg, &chr);
    GamesDB.Close();

    EXPECT_EQ(Items(prg), (QStringList{"Все", "0", "16", "32", "64", "128", "256"}));
    EXPECT_EQ(Items(chr), (QStringList{"Все", "0", "8", "128", "256"}));
    EXPECT_EQ(Items(mapper), (QStringList{"Все", "UNKNOWN", "UNIF", "[1] MMC1", "[4] MMC3", "[10] MMC4",
                                          "[90] HUMMER/JY BOARD"}));
    EXPECT_EQ(mapper.currentIndex(), 0);
    EXPECT_EQ(prg.currentIndex(), 0);
}
