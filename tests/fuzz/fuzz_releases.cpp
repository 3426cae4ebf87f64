// Hostile metadata lists (the parenthesised text form with releaseyear and publisher): the
// import into an in-memory LOCAL.DB holding one game already. A list that fails leaves
// local_db as it was, with an error naming the file and its place; one that succeeds only adds
// rows and fills empty fields.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QString>
#include <QStringList>

#include "FuzzSupport.h"
#include "Func.h"
#include "catalog/Catalog.h"
#include "sync/AuxLists.h"

namespace {

constexpr int kPlatform = 2;

void Fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "metadata list import broken: %s: \"%s\"\n", what, detail.toUtf8().constData());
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

QString Rows()
{
    QStringList out;
    TSQLiteTable t = LocalDB.GetTable(
        QStringLiteral("SELECT quote(name)||','||quote(platform)||','||quote(year)||','||quote(publisher) FROM local_db ORDER BY rowid"));
    for (; !t.Eof(); t.Next())
        out << t.FieldAsString(0);
    return out.join(QLatin1Char('\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OpenOnce();
    LocalDB.ExecSQL(QStringLiteral("DELETE FROM local_db"));
    // a game known with its publisher only, and one of another platform
    LocalDB.ExecSQL(QStringLiteral("INSERT INTO local_db(name,platform,year,publisher)VALUES('known game',?,NULL,'Kept Publisher')"),
                    {kPlatform});
    LocalDB.ExecSQL(QStringLiteral("INSERT INTO local_db(name,platform,year,publisher)VALUES('known game',1,'1999','Other')"));
    const QString before = Rows();
    StopFlag = false;
    const QString path = QString::fromStdString(fuzz::InputFile(data, size, "releases.dat"));
    TReleaseImport r;
    try {
        r = ImportReleaseInfo({path}, kPlatform);
    } catch (const EVantorel &e) {
        const QString why = QString::fromUtf8(e.what());
        if (!why.startsWith(path + QStringLiteral(": ошибка в строке ")))
            Fail("error without the file and its place", why);
        if (Rows() != before)
            Fail("a failed import changed local_db", Rows());
        return 0;
    }
    if (LocalDB.InTransaction())
        Fail("transaction left open", QString());
    const qint64 rows = LocalDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM local_db"));
    if (rows != 2 + r.added)
        Fail("rows added are not the rows counted", Rows());
    if (LocalDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM local_db WHERE name = 'known game' AND platform = ? "
                                        "AND publisher = 'Kept Publisher'"), 0, {kPlatform}) != 1)
        Fail("a known publisher was replaced", Rows());
    if (LocalDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM local_db WHERE platform = 1 AND year = '1999' AND publisher = 'Other'")) != 1)
        Fail("another platform's game was touched", Rows());
    if (LocalDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM local_db WHERE year IN ('', '0', 'TBA') OR publisher IN ('', '???') "
                                        "OR trim(name) = '' OR (year IS NULL AND publisher IS NULL)")))
        Fail("a placeholder was written", Rows());
    return 0;
}
