// NES handlers of the main window: the mapper, PRG and CHR filter lists.
#include "catalog/Catalog.h"
#include "frmMain.h"
#include "nes/NesHeader.h"
#include "nes/NesWindow.h"
#include "shell/Reporting.h"

#include <QComboBox>

void FillNesFilterLists(QComboBox *mapper, QComboBox *prg, QComboBox *chr)
{
    Guard("ShowMapper", [&] {
        const QString all = QStringLiteral("Все");
        QStringList infos;
        {
            TSQLiteTable t = GamesDB.GetTable(
                QStringLiteral("SELECT DISTINCT info FROM games WHERE platform = 1 ORDER BY info"));
            for (; !t.Eof(); t.Next())
                infos << t.FieldAsString(0);
        }
        for (auto [box, field] : {std::pair{prg, 2}, std::pair{chr, 3}}) {
            box->clear();
            box->addItem(all);
            box->addItems(NesSizeList(infos, field));
            box->setCurrentIndex(0);
        }

        QStringList mappers;
        {
            TSQLiteTable t = GamesDB.GetTable(QStringLiteral(
                "SELECT DISTINCT SUBSTR(info,0,INSTR(info,'|')) FROM games WHERE platform = 1 "
                "ORDER BY CAST(info AS INTEGER)"));
            for (; !t.Eof(); t.Next())
                mappers << t.FieldAsString(0);
        }
        mapper->clear();
        mapper->addItems({all, QStringLiteral("UNKNOWN"), QStringLiteral("UNIF")});
        mapper->addItems(NesMapperList(mappers));
        mapper->setCurrentIndex(0);
    });
}
