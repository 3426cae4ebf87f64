/*
 * Builds the SQL text of the game list from a TListFilter. Each filter becomes a piece that starts
 * with " AND ", and the pieces are joined after a WHERE on the platform. MakeLike turns a search
 * term into a LIKE literal, and ParseSizeFilter turns the size box into an operator and a byte
 * count. BuildListQuery chooses the catalog, archive or file statement. The file-level pieces are
 * returned as fileFilter, which FilesOfTitleSQL reuses for the files of one title. Bad input is
 * reported with ESizeFilter or EVantorel exceptions.
 */
#include "browse/ListQuery.h"
#include "catalog/SQLite.h"

#include <limits>

QString MakeLike(const QString &text)
{
    // '*' and blanks are the wildcards; a typed '%' or '_' means itself.
    const QString t = text.trimmed();
    // Example: "mario  bros*" becomes "mario%%bros%" and is wrapped into '%mario%%bros%%'. "100%"
    // becomes "100\%" and gets the ESCAPE clause.
    QString p;
    bool escaped = false;
    for (QChar c : t) {
        if (c == QLatin1Char('*') || c == QLatin1Char(' ')) {
            p += QLatin1Char('%');
        } else if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) {
            p += QLatin1Char('\\');
            p += c;
            escaped = true;
        } else {
            p += c;
        }
    }
    const QString lit = QuotedStr(QLatin1Char('%') + p + QLatin1Char('%'));
    // The ESCAPE clause is added only when a backslash was written. Without it, SQLite reads a
    // backslash as an ordinary character.
    return escaped ? lit + QStringLiteral(" ESCAPE '\\'") : lit;
}

TSizeCond ParseSizeFilter(const QString &text, const QString &unit)
{
    const QString t = text.trimmed();
    TSizeCond c;
    // Only a leading '<' or '>' is understood, and each becomes inclusive. For example, "<512"
    // with KB gives "<=" and 524288 bytes. Text that is empty, holds only the sign, or uses any
    // other sign fails the digit check.
    c.op = QStringLiteral("=");
    QString digits = t;
    if (t.startsWith(QLatin1Char('<')) || t.startsWith(QLatin1Char('>'))) {
        c.op = t.left(1) + QLatin1Char('=');
        digits = t.mid(1).trimmed();
    }
    bool onlyDigits = !digits.isEmpty();
    for (QChar ch : digits)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            onlyDigits = false;
    if (!onlyDigits)
        throw ESizeFilter(QCoreApplication::translate("TMainForm", "Размер: введите число, перед ним можно поставить знак < или >"));
    bool ok = false;
    const qint64 v = digits.toLongLong(&ok);
    // Any unit other than "KB" or "MB" counts bytes.
    qint64 mul = 1;
    if (unit == QLatin1String("KB"))
        mul = 1024;
    else if (unit == QLatin1String("MB"))
        mul = 1048576;
    // The overflow is tested before multiplying. Digits that do not fit a qint64 already fail in
    // toLongLong and leave ok false.
    if (!ok || v > std::numeric_limits<qint64>::max() / mul)
        throw ESizeFilter(QCoreApplication::translate("TMainForm", "Размер: слишком большое число"));
    c.bytes = v * mul;
    return c;
}

namespace {
QStringList Terms(const QString &text)
{
    // Blank terms are dropped, but the kept terms are not trimmed: "a;;b " gives "a" and "b ".
    // MakeLike trims them later.
    QStringList out;
    for (const QString &t : text.trimmed().split(QLatin1Char(';')))
        if (!t.trimmed().isEmpty())
            out << t;
    return out;
}

// Number between the leading '[' and the ']' of a mapper caption.
QString MapperNumber(const QString &caption)
{
    const qsizetype close = caption.indexOf(QLatin1Char(']'));
    bool ok = false;
    // The number is parsed before the shape checks, which then decide. For example, "[004]" gives
    // "4", because leading zeros are dropped by the number conversion.
    const int n = caption.mid(1, close - 1).toInt(&ok);
    if (!caption.startsWith(QLatin1Char('[')) || close < 0 || !ok)
        throw EVantorel(QCoreApplication::translate("TMainForm", "'%1' не является маппером").arg(caption));
    return QString::number(n);
}
} // namespace

TListQuery BuildListQuery(const TListFilter &f)
{
    const bool cat = f.mode == lmCat;
    // Conditions are written against [games]/[games_7z]; the catalog view has its own table.
    const QString g = cat ? QStringLiteral("[cat_temp]") : QStringLiteral("[games]");
    const QString g7 = cat ? QStringLiteral("[cat_temp]") : QStringLiteral("[games_7z]");

    QString platformCond;
    // "All Systems" lists the selector's platforms. An empty list gives "IN ()", which matches no
    // row in SQLite.
    if (f.platform == 0) {
        QStringList ids;
        for (int id : f.listedPlatforms)
            ids << QString::number(id);
        platformCond = QStringLiteral("IN (") + ids.join(QLatin1Char(',')) + QLatin1Char(')');
    } else {
        // The leading blank separates the operator from the "[games].[platform]" or
        // "[cat_temp].[platform]" written before it.
        platformCond = QStringLiteral(" = ") + QString::number(f.platform);
    }

    // The favourite condition names [games] and is added only to the archive and file statements,
    // not the catalog one.
    const QString fav = f.mode == lmFav ? QStringLiteral(" AND [games].[fav] = 1") : QString();
    QString year;
    if (!f.year.isEmpty() && f.year != QStringLiteral("Все"))
        year = QStringLiteral(" AND ") + g7 + QStringLiteral(".[year] = ") + QuotedStr(f.year);
    QString publisher;
    if (!f.publisher.trimmed().isEmpty())
        publisher = QStringLiteral(" AND ") + g7 + QStringLiteral(".[publisher] LIKE ") + MakeLike(f.publisher);

    QString nes;
    // The NES conditions apply only to platform 1 outside the catalog. They read [info] as
    // "mapper|PRG|CHR", the layout FileRow splits. Mapper choices 1 and 2 use fixed numbers; every
    // later choice takes the number from the caption.
    if (!cat && f.platform == 1) {
        if (f.nesMapperIndex > 0) {
            QString n;
            if (f.nesMapperIndex == 1)
                n = QStringLiteral("256");
            else if (f.nesMapperIndex == 2)
                n = QStringLiteral("255");
            else
                n = MapperNumber(f.nesMapperCaption);
            nes += QStringLiteral(" AND SUBSTR([games].[info],0,INSTR([games].[info],\"|\")) = ") + QuotedStr(n);
        }
        // PRG matches the start of the text after the first '|', up to the next '|'. With info
        // "4|128|256", PRG "128" matches '128|%' and CHR "256" matches '%|256%'.
        if (f.nesPrgIndex > 0)
            nes += QStringLiteral(" AND SUBSTR([games].[info],INSTR([games].[info],\"|\")+1) LIKE ")
                + QuotedStr(f.nesPrgCaption + QStringLiteral("|%"));
        if (f.nesChrIndex > 0)
            nes += QStringLiteral(" AND SUBSTR([games].[info],INSTR([games].[info],\"|\")+1) LIKE ")
                + QuotedStr(QStringLiteral("%|") + f.nesChrCaption + QLatin1Char('%'));
    }
    // The size condition joins the NES string, so it is also part of fileFilter.
    if (!cat && !f.size.trimmed().isEmpty()) {
        const TSizeCond s = ParseSizeFilter(f.size, f.sizeUnit);
        nes += QStringLiteral(" AND [games].[size] ") + s.op + QLatin1Char(' ') + QString::number(s.bytes);
    }

    QString exclude;
    // Every exclude term must fail to match, while the include terms below are ORed inside one
    // parenthesis.
    for (const QString &t : Terms(f.exclude))
        exclude += QStringLiteral(" AND ") + g + QStringLiteral(".[name] NOT LIKE ") + MakeLike(t);

    QStringList inc;
    for (const QString &t : Terms(f.include)) {
        const QString p = MakeLike(t);
        if (cat)
            inc << QStringLiteral("[cat_temp].[name] LIKE ") + p + QStringLiteral(" OR [cat_temp].[cname] LIKE ") + p;
        else
            inc << QStringLiteral("[games].[name] LIKE ") + p;
    }
    const QString include = inc.isEmpty() ? QString() : QStringLiteral(" AND (") + inc.join(QStringLiteral(" OR")) + QLatin1Char(')');

    TListQuery q;
    if (cat) {
        // Releases in the first three listed regions sort first, in the given order. Other regions
        // sort by their text, which SQLite places after the numbers 1 to 3. Within that, names
        // without "(" come first. A region that is not given becomes an empty literal.
        const QStringList r = f.catRegSort.split(QLatin1Char(','));
        auto reg = [&](int i) { return QuotedStr(i < r.size() ? r[i].trimmed() : QString()); };
        q.local = true;
        q.sql = QStringLiteral("SELECT [cat_temp1].[name],[cat_temp1].[platform],[cat_temp1].[year],[cat_temp1].[publisher],"
                               "[cat_temp1].[productid],[cat_temp1].[genre],[cat_temp1].[region],[cat_temp1].[cname] "
                               // Every release of the games one of whose releases passes the filters. A
                               // join would pair each release with each of its siblings before grouping.
                               "FROM [cat_temp] [cat_temp1] WHERE ([cat_temp1].[cname],[cat_temp1].[platform]) IN "
                               "(SELECT [cat_temp].[cname],[cat_temp].[platform] FROM [main].[cat_temp] "
                               "WHERE [cat_temp].[platform] ")
            + platformCond + include + exclude + year + publisher
            + QStringLiteral(") GROUP BY [cat_temp1].[cname],[cat_temp1].[region],[cat_temp1].[year],"
                             "[cat_temp1].[publisher],[cat_temp1].[productid],[cat_temp1].[genre] "
                             "ORDER BY [cat_temp1].[platform],[cat_temp1].[cname], CASE WHEN [cat_temp1].[region] = ")
            + reg(0) + QStringLiteral(" THEN 1 WHEN [cat_temp1].[region] = ") + reg(1)
            + QStringLiteral(" THEN 2 WHEN [cat_temp1].[region] = ") + reg(2)
            + QStringLiteral(" THEN 3 ELSE [cat_temp1].[region] END ASC, "
                             "CASE WHEN [cat_temp1].[name] NOT LIKE '%(%' THEN 1 ELSE [cat_temp1].[name] END ASC");
        return q;
    }

    // a title without a verdict row is unchecked (state 0)
    const QString dat = f.datState < 0 ? QString()
                                       : QStringLiteral(" AND IFNULL((SELECT [games_dat].[state] FROM [games_dat] WHERE "
                                                        "[games_dat].[id_z7] = [games].[id_z7]),0) = ")
            + QString::number(f.datState);
    const QString where = QStringLiteral(" WHERE [games].[platform] ") + platformCond + include + exclude + year
        + publisher + fav + nes + dat;
    // fileFilter leaves out year, publisher, favourite and DAT verdict, because the file list of
    // one title filters on [games] columns only.
    q.fileFilter = include + exclude + nes;
    if (f.mode == lmArchive) {
        // There is one row per archive. DISTINCT folds the rows that several matching files
        // produce. NULL placeholders keep the column positions fixed for MakeRow: [7z] at 5, id at
        // 6, and the DAT fields at 7 to 9.
        q.sql = QStringLiteral("SELECT DISTINCT [games_7z].[name],[games_7z].[platform],[games_7z].[size]")
            + (f.showYear ? QStringLiteral(",[games_7z].[year]") : QStringLiteral(",NULL"))
            + (f.showPublisher ? QStringLiteral(",[games_7z].[publisher]") : QStringLiteral(",NULL"))
            + QStringLiteral(",[games_7z].[7z],[games_7z].[id]")
            + (f.datColumn ? QStringLiteral(",[games_dat].[state],[games_dat].[dat_game],[games_dat].[dat_file]")
                           : QString())
            + QStringLiteral(" FROM [games] INNER JOIN [games_7z] ON [games].[id_z7] = [games_7z].[id]")
            + (f.datColumn ? QStringLiteral(" LEFT JOIN [games_dat] ON [games_dat].[id_z7] = [games_7z].[id]") : QString())
            + where + QStringLiteral(" ORDER BY [games_7z].[name]");
    } else {
        // The file statement also matches the platform in the join. It puts year and publisher at
        // columns 7 and 8 when they are asked for, and leaves out files named version.nfo in any
        // case.
        q.sql = QStringLiteral("SELECT [games].[name],[games].[platform],[games].[size],[games].[info],[games].[fav],"
                               "[games].[7z],[games].[id_z7]")
            + (f.yearPubFiles ? QStringLiteral(",[games_7z].[year],[games_7z].[publisher]") : QString())
            + QStringLiteral("FROM [games] INNER JOIN [games_7z] ON [games].[id_z7] = [games_7z].[id] AND "
                             "[games].[platform] = [games_7z].[platform] ")
            + where + QStringLiteral(" AND LOWER([games].[name]) <> \"version.nfo\" ORDER BY [games].[name]");
    }
    return q;
}

QString FilesOfTitleSQL(const QString &titleId, const QString &fileFilter)
{
    bool ok = false;
    // The id is parsed and written back as a number, so only digits enter the statement.
    // fileFilter fits after "id_z7 = n" because each of its pieces starts with " AND".
    const qint64 id = titleId.toLongLong(&ok);
    if (!ok)
        throw EVantorel(QCoreApplication::translate("TMainForm", "Номер записи «%1» не является целым числом").arg(titleId));
    return QStringLiteral("SELECT name,platform,size,info,fav,[7z],id_z7 FROM games WHERE id_z7 = ") + QString::number(id)
        + fileFilter + QStringLiteral(" ORDER BY name");
}
