// Hostile MAME set lists, XML and the parenthesised text form (the first character picks one):
// the import into an in-memory LOCAL.DB that already holds a list. A list that fails must
// leave that list as it was, with an error naming its place; one that succeeds replaces it
// and counts what it wrote.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QString>

#include "FuzzSupport.h"
#include "Func.h"
#include "catalog/Catalog.h"
#include "sync/Mame.h"

namespace {

void Fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "MAME list import broken: %s: \"%s\"\n", what, detail.toUtf8().constData());
    std::abort();
}

void OpenOnce()
{
    static const bool opened = [] {
        LocalDB.Open(QStringLiteral(":memory:"));
        EnsureCatalogSchema(LocalDB, CatalogFile::Local);
        return true;
    }();
    (void)opened;
}

// The list an earlier import left: one set with one file.
void PreviousList()
{
    LocalDB.ExecSQL(QStringLiteral("DELETE FROM mame"));
    LocalDB.ExecSQL(QStringLiteral("DELETE FROM mame_files"));
    LocalDB.ExecSQL(QStringLiteral("INSERT INTO mame(id,name,cloneof,romof,description,year,manufacturer,bios,device)"
                                   "VALUES(1,'previous-set','','','Previous','1990','Maker',0,0)"));
    LocalDB.ExecSQL(QStringLiteral("INSERT INTO mame_files(id_name,file,size,crc,test)VALUES(1,'p.bin',16,'01234567','p.bin01234567')"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OpenOnce();
    PreviousList();
    StopFlag = false;
    const QString path = QString::fromStdString(fuzz::InputFile(data, size, "mame.xml"));
    QString current;
    int sets = -1;
    try {
        sets = ImportMameList(path, {}, current);
    } catch (const EVantorel &e) {
        const QString why = QString::fromUtf8(e.what());
        if (!why.startsWith(QStringLiteral("Ошибка в строке ")))
            Fail("error without its place", why);
    }
    if (LocalDB.InTransaction())
        Fail("transaction left open", QString());
    const qint64 count = LocalDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM mame"));
    const qint64 previous = LocalDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM mame WHERE name = 'previous-set'"));
    const qint64 files = LocalDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM mame_files"));
    if (sets < 0) {
        if (count != 1 || previous != 1 || files != 1)
            Fail("a failed import changed the previous list", QString::number(count));
        return 0;
    }
    if (count != sets)
        Fail("sets counted are not the sets written", QString::number(sets));
    if (LocalDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM mame_files WHERE id_name < 1 OR id_name > ?"), 0, {sets}))
        Fail("a file row of no set", QString::number(sets));
    if (sets > 0 && LocalDB.GetInt64(QStringLiteral("SELECT MIN(id) FROM mame")) != 1)
        Fail("ids do not start at 1", QString());
    return 0;
}
