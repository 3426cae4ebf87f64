/*
 * Builds cheat-code trees for one platform from SecretsDB in a QStandardItemModel and turns a
 * chosen node into an HTML page. In secrets mode the tree is a flat list of names, and each name's
 * stored text is its page. Otherwise games hold regions (level 1), formats (level 2) and codes
 * (level 3). Regions and formats get their children only when the view expands them, through
 * hasChildren, canFetchMore, fetchMore and LoadChildren. Each item's level and row id sit in
 * CodesLevelRole and CodesIdRole, which every step reads.
 */
#include "browse/Codes.h"
#include "browse/ListQuery.h"
#include "metadata/CheatImport.h"
#include "metadata/ScrapText.h"

#include "Func.h"
#include "catalog/Catalog.h"

#include <QColor>
#include <QCoreApplication>

namespace {

QStandardItem *Node(const QString &text, int level, qint64 id = 0)
{
    // Indexed by level: level 0 keeps the view's default text colour, and levels 1 to 3 each get
    // their own.
    static const QColor colours[] = {QColor(), QColor(0x00, 0x80, 0x80), QColor(0x80, 0x00, 0x00), QColor(0x00, 0x00, 0x80)};
    auto *it = new QStandardItem(text);
    it->setEditable(false);
    it->setData(level, CodesLevelRole);
    it->setData(id, CodesIdRole);
    if (level > 0)
        it->setData(colours[level], Qt::ForegroundRole);
    return it;
}

QString Font(const char *label, const char *colour, const QString &value, bool lineBreak = true)
{
    return QString::fromLatin1(lineBreak ? "<br>" : "") + QStringLiteral("<font color=\"red\">") + QLatin1String(label)
           + QStringLiteral("</font> <font color=\"") + QLatin1String(colour) + QStringLiteral("\">") + value
           + QStringLiteral("</font>");
}
} // namespace

QString CodesPage(const QString &fragment, const QString &appDir)
{
    if (fragment.isEmpty())
        return QString();
    QString f = fragment;
    // Only bare <table> tags are replaced; a table tag with attributes is left as it is.
    f.replace(QLatin1String("<table>"),
              QLatin1String("<table class=\"table\" align=\"center\" bordercolor=\"WHITE\" border=\"1\" cellspacing=\"1\" width=\"100%\">"));
    // appDir is joined directly to style.css, so it has to end with a path separator.
    const QString page = QStringLiteral("<HTML><HEAD><meta http-equiv=\"Content-Type\" content=\"text/html;charset=UTF-8\">")
                         + QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"") + appDir
                         + QStringLiteral("style.css\">") + QStringLiteral("</HEAD><BODY>") + f
                         + QStringLiteral("</BODY></HTML>");
    return DecodePageEntities(page);
}

QString CodeFragment(const TCodeRow &r)
{
    // Serial and CRC lines appear only when their text is not blank; format, hacker and code are
    // always written.
    QString s = QStringLiteral("<b>") + Font("FORMAT:", "green", r.format, false);
    if (!r.serial.trimmed().isEmpty())
        s += Font("SERIAL:", "green", r.serial);
    if (!r.crc.trimmed().isEmpty())
        s += Font("CRC:", "green", r.crc);
    s += Font("HACKER:", "green", r.hacker);
    // A '*' in the stored code or note becomes a line break.
    s += QStringLiteral("<br><font color=\"red\">CODE:</font> <font color=\"blue\"><br>")
         + QString(r.code).replace(QLatin1Char('*'), QLatin1String("<br>")) + QStringLiteral("</font>");
    const QString note = QString(r.info).replace(QLatin1Char('*'), QLatin1String("<br>"));
    if (!note.trimmed().isEmpty())
        s += QStringLiteral("<br><font color=\"red\">NOTE:</font></b> <font color=\"black\">") + note + QStringLiteral("</font>");
    return s;
}


bool TCodesModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return QStandardItemModel::hasChildren(parent);
    const int level = parent.data(CodesLevelRole).toInt();
    // An unfetched region or format node in code mode claims to have children, so the view shows
    // it as expandable and later calls canFetchMore and fetchMore.
    if (!secrets && (level == 1 || level == 2) && !parent.data(CodesFetchedRole).toBool())
        return true;
    return QStandardItemModel::hasChildren(parent);
}

bool TCodesModel::canFetchMore(const QModelIndex &parent) const
{
    if (!parent.isValid() || secrets)
        return false;
    const int level = parent.data(CodesLevelRole).toInt();
    return (level == 1 || level == 2) && !parent.data(CodesFetchedRole).toBool();
}

// Both paths receive the item already marked as fetched, so canFetchMore answers false for it from
// here on.
void TCodesModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    QStandardItem *it = itemFromIndex(parent);
    it->setData(true, CodesFetchedRole); // once, even when loading fails
    if (loader)
        loader(it);
    else
        LoadChildren(*this, it);
}

QString CodesCondition(const QString &search)
{
    const QString t = search.trimmed();
    // The returned text fits between WHERE and the platform test: an empty search gives "WHERE
    // platform = 5", and a search gives "WHERE name LIKE … AND platform = 5".
    return t.isEmpty() ? QString() : QStringLiteral(" name LIKE ") + MakeLike(t) + QStringLiteral(" AND");
}

void FillSecrets(TCodesModel &m, int platform, const QString &search)
{
    m.clear();
    m.platform = platform;
    m.secrets = true;
    const TSQLiteTable t = SecretsDB.GetTable(QStringLiteral("SELECT name,id FROM secrets WHERE") + CodesCondition(search)
                                              + QStringLiteral(" platform = ") + QString::number(platform)
                                              + QStringLiteral(" ORDER BY name"));
    QList<QStandardItem *> rows;
    rows.reserve(t.Count());
    // Each row becomes a level-0 item carrying the secret's id; all items are added to the root in
    // one call.
    for (TSQLiteTable r = t; !r.Eof(); r.Next())
        rows << Node(r.FieldAsString(0), 0, r.FieldAsInteger(1));
    m.invisibleRootItem()->appendRows(rows);
}

void FillGG(TCodesModel &m, int platform, const QString &search, const std::function<void(int, int)> &progress)
{
    m.clear();
    m.platform = platform;
    m.secrets = false;
    // One query for the games and their regions, grouped here: a game per distinct name, its
    // regions in region order.
    const TSQLiteTable t = SecretsDB.GetTable(QStringLiteral("SELECT name,region,id FROM gg_list WHERE") + CodesCondition(search)
                                              + QStringLiteral(" platform = ") + QString::number(platform)
                                              + QStringLiteral(" ORDER BY name,region"));
    // Rows arrive sorted by name, so a change of name closes the current game: its gathered
    // regions are attached and the game is queued.
    QList<QStandardItem *> games;
    QStandardItem *game = nullptr;
    QList<QStandardItem *> regions;
    const auto close = [&] {
        if (game) {
            game->appendRows(regions);
            games << game;
        }
        regions.clear();
    };
    int done = 0;
    for (TSQLiteTable r = t; !r.Eof(); r.Next()) {
        const QString name = r.FieldAsString(0);
        if (!game || game->text() != name) {
            close();
            game = Node(name, 0);
            // Progress is reported after every 512th game, measured against the row count, and
            // once more with count/count when done.
            if (progress && ++done % 512 == 0)
                progress(done, t.Count());
        }
        // Every row, including the first of a game, adds one region item carrying the gg_list id
        // that later queries use as id_gg.
        regions << Node(r.FieldAsString(1), 1, r.FieldAsInteger(2));
    }
    // Closes the last game, which no change of name follows.
    close();
    m.invisibleRootItem()->appendRows(games);
    if (progress)
        progress(t.Count(), t.Count());
}

void RetitleCodes(TCodesModel &m)
{
    // Sets the caption of every loaded All node and memory-format node to the current translation.
    // They are found by role because their captions are themselves translated.
    const std::function<void(QStandardItem *)> walk = [&walk](QStandardItem *item) {
        for (int r = 0; r < item->rowCount(); ++r) {
            QStandardItem *child = item->child(r);
            if (child->data(CodesAllRole).toBool())
                child->setText(QCoreApplication::translate("Codes", "Все"));
            else if (child->data(CodesFormatRole).toString() == MemoryCheatFormat())
                child->setText(QCoreApplication::translate("Codes", "Память (адрес:значение)"));
            walk(child);
        }
    };
    walk(m.invisibleRootItem());
}

void LoadChildren(TCodesModel &m, QStandardItem *node, const std::function<void(int, int)> &progress)
{
    // The node is marked here as well, so a direct call leaves it fetched just as fetchMore does.
    node->setData(true, CodesFetchedRole);
    const int level = node->data(CodesLevelRole).toInt();
    const QString platform = QString::number(m.platform);
    QList<QStandardItem *> children;
    if (level == 1) {
        const TSQLiteTable t = SecretsDB.GetTable(QStringLiteral("SELECT DISTINCT format FROM gg_code WHERE platform = ") + platform
                                                  + QStringLiteral(" AND id_gg = ?  ORDER BY format"),
                                                  {node->data(CodesIdRole).toLongLong()});
        // An All node is offered only when the region has two or more formats; with a single
        // format it would repeat that format's list.
        if (t.Count() > 1) {
            // Known by its role, never by its caption: a format may be called anything.
            auto *all = Node(QCoreApplication::translate("Codes", "Все"), 2);
            all->setData(true, CodesAllRole);
            children << all;
        }
        for (TSQLiteTable r = t; !r.Eof(); r.Next()) {
            const QString format = r.FieldAsString(0);
            // The memory cheats' format is the program's own name: shown in the interface's
            // language, asked for by the stored one.
            auto *node = Node(
                format == MemoryCheatFormat() ? QCoreApplication::translate("Codes", "Память (адрес:значение)") : format, 2);
            node->setData(format, CodesFormatRole);
            children << node;
        }
    } else if (level == 2 && node->parent()) {
        const bool all = node->data(CodesAllRole).toBool();
        QVariantList params;
        // Parameters follow the placeholders: the format first when there is one, then the
        // region's id from the parent item, e.g. [format, id], or [id] for All.
        if (!all)
            params << node->data(CodesFormatRole).toString();
        params << node->parent()->data(CodesIdRole).toLongLong();
        const TSQLiteTable t = SecretsDB.GetTable(QStringLiteral("SELECT name,id FROM gg_code WHERE ")
                                                      + (all ? QString() : QStringLiteral("format = ? AND "))
                                                      + QStringLiteral("platform = ") + platform
                                                      + QStringLiteral(" AND id_gg = ? ORDER BY name"),
                                                  params);
        int n = 0;
        // StopFlag ends the loading early; the codes read so far are still attached.
        for (TSQLiteTable r = t; !r.Eof() && !StopFlag; r.Next()) {
            children << Node(r.FieldAsString(0), 3, r.FieldAsInteger(1));
            if (progress && ++n % 512 == 0)
                progress(n, t.Count());
        }
    }
    // All children are added to the node in one call.
    node->appendRows(children);
}

QString NodeFragment(const TCodesModel &m, const QModelIndex &index)
{
    if (!index.isValid())
        return QString();
    const QString platform = QString::number(m.platform);
    const qint64 id = index.data(CodesIdRole).toLongLong();
    // In secrets mode any valid index gives that secret's stored text, which is empty when the id
    // has no row.
    if (m.secrets) {
        const TSQLiteTable t = SecretsDB.GetTable(QStringLiteral("SELECT text FROM secrets WHERE id = ? AND platform = ")
                                                      + platform,
                                                  {id});
        return t.Eof() ? QString() : t.FieldAsString(0);
    }
    // In code mode only level-3 nodes, the codes, have a page; games, regions and formats give
    // empty text.
    if (index.data(CodesLevelRole).toInt() != 3)
        return QString();
    // The join brings the game's serial and CRC from gg_list next to the code's own fields; the id
    // and the platform together select the code row.
    const TSQLiteTable t = SecretsDB.GetTable(
        QStringLiteral("SELECT [gg_list].[serial],[gg_list].[crc],[gg_code].[hacker],[gg_code].[info],[gg_code].[code],"
                       "[gg_code].[format],[gg_code].[info] FROM [gg_list] INNER JOIN [main].[gg_code] ON "
                       "[main].[gg_code].[id_gg] = [gg_list].[id] AND [gg_code].[platform] = [gg_list].[platform] "
                       "WHERE [main].[gg_code].[id] = ? AND [main].[gg_code].[platform] = ")
            + platform,
        {id});
    if (t.Eof())
        return QString();
    TCodeRow r;
    r.serial = t.FieldAsString(0);
    r.crc = t.FieldAsString(1);
    r.hacker = t.FieldAsString(2);
    r.info = t.FieldAsString(3);
    r.code = t.FieldAsString(4);
    r.format = t.FieldAsString(5);
    // The stored memory-cheat format name is shown translated, as it is in the tree.
    if (r.format == MemoryCheatFormat())
        r.format = QCoreApplication::translate("Codes", "Память (адрес:значение)");
    return CodeFragment(r);
}
