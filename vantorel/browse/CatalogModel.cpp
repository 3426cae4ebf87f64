/*
 * Holds the catalog tree as two parallel arrays: nodes_ carries each node's parent, row and
 * children, and recs_ holds the record at the same position. A model index's internal id is that
 * position. append groups incoming rows by cname and platform into top-level nodes and their
 * releases, and holds back view notices between beginUpdate and endUpdate. sort and removeRows
 * only reorder or drop ids in tops_ and the kids lists and renumber rows; records never move.
 */
#include "browse/CatalogModel.h"
#include "browse/CatalogRoles.h"
#include "shell/Platforms.h"

#include <QIcon>
#include <algorithm>

QString TCatModel::Caption(int column)
{
    switch (column) {
    case colName: return QString::fromUtf8(QT_TRANSLATE_NOOP("TListModel", "Имя"));
    case colYear: return QString::fromUtf8(QT_TRANSLATE_NOOP("TListModel", "Дата релиза"));
    case colPublisher: return QString::fromUtf8(QT_TRANSLATE_NOOP("TListModel", "Издатель / Разработчик"));
    case colId: return QStringLiteral("ID");
    case colGenre: return QString::fromUtf8(QT_TRANSLATE_NOOP("TListModel", "Жанр"));
    case colRegion: return QString::fromUtf8(QT_TRANSLATE_NOOP("TListModel", "Регион"));
    case colArt: return QString::fromUtf8(QT_TRANSLATE_NOOP("TListModel", "Из"));
    default: return QString();
    }
}

int TCatModel::DesignWidth(int column)
{
    static const int widths[ColumnCount] = {74, 110, 246, 100, 100, 86, 30};
    return column >= 0 && column < ColumnCount ? widths[column] : 0;
}

QString TCatModel::Text(const TCatRow &r, int column)
{
    switch (column) {
    case colName: return r.name;
    case colYear: return r.year;
    case colPublisher: return r.publisher;
    case colId: return r.productid;
    case colGenre: return r.genre;
    case colRegion: return r.region;
    case colArt: return r.art;
    default: return QString();
    }
}

QModelIndex TCatModel::index(int row, int column, const QModelIndex &parent) const
{
    // Only column 0 of a node can be a parent, and append never gives a child node children of its
    // own.
    if (row < 0 || column < 0 || column >= ColumnCount || (parent.isValid() && parent.column() != 0))
        return {};
    if (!parent.isValid())
        return row < tops_.size() ? createIndex(row, column, quintptr(tops_[row])) : QModelIndex();
    const Node &p = nodes_[size_t(nodeOf(parent))];
    return row < p.kids.size() ? createIndex(row, column, quintptr(p.kids[row])) : QModelIndex();
}

QModelIndex TCatModel::indexOf(int node, int column) const
{
    return createIndex(nodes_[size_t(node)].row, column, quintptr(node));
}

QModelIndex TCatModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    const int p = nodes_[size_t(nodeOf(child))].parent;
    return p < 0 ? QModelIndex() : indexOf(p);
}

int TCatModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(tops_.size());
    if (parent.column() != 0)
        return 0;
    return int(nodes_[size_t(nodeOf(parent))].kids.size());
}

int TCatModel::columnCount(const QModelIndex &) const { return ColumnCount; }

const TCatRow &TCatModel::node(const QModelIndex &index) const { return recs_.at(nodeOf(index)); }

QVariant TCatModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const TCatRow &r = node(index);
    switch (role) {
    case Qt::DisplayRole:
        return Text(r, index.column());
    case Qt::DecorationRole:
        return index.column() == colName ? QVariant(PlatformIcon(r.platform)) : QVariant();
    // The picture steps read these from whichever cell is current.
    case CatNameRole:
        return r.name;
    case CatRegionRole:
        return r.region;
    case CatPlatformRole:
        return r.platform;
    default:
        return {};
    }
}

QVariant TCatModel::headerData(int section, Qt::Orientation o, int role) const
{
    // Caption yields the untranslated source text marked by QT_TRANSLATE_NOOP; the lookup under
    // the same TListModel context gives the interface language.
    if (o == Qt::Horizontal && role == Qt::DisplayRole)
        return QCoreApplication::translate("TListModel", Caption(section).toUtf8().constData());
    return {};
}

void TCatModel::sort(int column, Qt::SortOrder order)
{
    // Without the comparison installed, or for a column outside the enum, the tree keeps its built
    // order and no layout signal is sent.
    if (!compare_ || column < 0 || column >= ColumnCount)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Descending order inverts the comparison result rather than the sort, so equal texts keep
    // their relative order in both directions.
    auto less = [&](int a, int b) {
        const int c = Text(recs_.at(a), column).compare(Text(recs_.at(b), column), Qt::CaseSensitive);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    };
    auto renumber = [&](QVector<int> &level) {
        std::stable_sort(level.begin(), level.end(), less);
        for (int i = 0; i < level.size(); ++i)
            nodes_[size_t(level[i])].row = i;
    };
    // Top-level nodes are sorted among themselves, and each node's releases only within their
    // parent. The row fields are rewritten so that index() and parent() agree with the new order.
    renumber(tops_);
    for (int t : std::as_const(tops_))
        renumber(nodes_[size_t(t)].kids);
    // A node keeps its internal id; only its row changed.
    const QModelIndexList before = persistentIndexList();
    // Each persistent index is rebuilt from its node id and column, which picks up the node's new
    // row.
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &i : before)
        after << indexOf(nodeOf(i), i.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

Qt::SortOrder TCatModel::headerClick(int column)
{
    sortColumn_ = column;
    // The direction flips on every click, even when the column changes: from the initial ascending
    // state, the first click sorts descending.
    order_ = order_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    sort(sortColumn_, order_);
    return order_;
}

bool TCatModel::removeRows(int row, int count, const QModelIndex &parent)
{
    QVector<int> &level = parent.isValid() ? nodes_[size_t(nodeOf(parent))].kids : tops_;
    if (row < 0 || count <= 0 || row + count > level.size())
        return false;
    // Removing every top-level row becomes a full reset through clear, which also drops the
    // records and the grouping state.
    if (!parent.isValid() && row == 0 && count == level.size()) {
        clear();
        return true;
    }
    beginRemoveRows(parent, row, row + count - 1);
    // The records stay in the vector until the next clear; nothing refers to them any more.
    level.remove(row, count);
    for (int i = row; i < level.size(); ++i)
        nodes_[size_t(level[i])].row = i;
    // If the last top-level node is gone, the grouping state is reset, so a later append cannot
    // attach releases to a node outside the tree.
    if (!parent.isValid() && (lastTop_ >= 0 && !tops_.contains(lastTop_)))
        lastTop_ = -1, lastCname_.clear(), lastPlatform_ = -1;
    endRemoveRows();
    return true;
}

void TCatModel::clear()
{
    beginResetModel();
    nodes_.clear();
    nodes_.shrink_to_fit();
    recs_.clear();
    recs_.squeeze();
    tops_.clear();
    tops_.squeeze();
    pending_.clear();
    lastTop_ = -1;
    lastCname_.clear();
    lastPlatform_ = -1;
    endResetModel();
}

void TCatModel::append(QVector<TCatRow> rows)
{
    // The records join the tree's records as they are; from here on the loop reads them there.
    const int base = int(recs_.size());
    const int n = int(rows.size());
    // An empty model takes the batch as its record vector by move; otherwise the batch is
    // appended. Either way, record i stays at node id i.
    if (recs_.isEmpty())
        recs_ = std::move(rows);
    else
        recs_.append(std::move(rows));
    auto rec = [&](int i) -> const TCatRow & { return recs_.at(base + i); };
    int i = 0;
    // Further releases of the last top-level node already shown.
    if (lastTop_ >= 0 && nodes_[size_t(lastTop_)].row < tops_.size()) { // shown already
        // Counts the leading rows that continue the last game's cname and platform. This runs only
        // when that node is already in tops_. A node still in pending_ has a row at or past
        // tops_.size(), and its releases go through the loop below without any notice.
        int k = 0;
        while (i + k < n && rec(i + k).cname == lastCname_ && rec(i + k).platform == lastPlatform_)
            ++k;
        if (k > 0) {
            // New releases take the rows after the existing children, e.g. a game with 2 releases
            // and k = 3 gets rows 2 to 4, announced in one insert.
            const int first = int(nodes_[size_t(lastTop_)].kids.size());
            beginInsertRows(indexOf(lastTop_), first, first + k - 1);
            for (int j = 0; j < k; ++j) {
                nodes_.push_back(Node{lastTop_, first + j, {}});
                nodes_[size_t(lastTop_)].kids << int(nodes_.size() - 1);
            }
            endInsertRows();
            i += k;
        }
    }
    if (i >= n)
        return;
    // New top-level nodes with their releases; the view sees them all at once.
    QVector<int> added;
    for (; i < n; ++i) {
        const TCatRow &r = rec(i);
        const int id = int(nodes_.size());
        // Releases attached here need no notice: their game was either created in this loop or is
        // still pending, so the view has not seen it.
        if (lastTop_ >= 0 && r.platform == lastPlatform_ && r.cname == lastCname_) {
            const int row = int(nodes_[size_t(lastTop_)].kids.size());
            nodes_.push_back(Node{lastTop_, row, {}});
            nodes_[size_t(lastTop_)].kids << id;
        } else {
            lastTop_ = id;
            lastCname_ = r.cname; // shares the text, no copy
            lastPlatform_ = r.platform;
            // The row is the position the node will have once tops_ takes in pending_ and added:
            // with 10 shown, 0 pending and 2 already added, it gets row 12.
            nodes_.push_back(Node{-1, int(tops_.size() + pending_.size() + added.size()), {}});
            added << id;
        }
    }
    // During an update, the new games wait in pending_; their releases are already linked and
    // arrive with them at endUpdate.
    if (updating_) {
        pending_ += added;
        return;
    }
    if (added.isEmpty())
        return;
    beginInsertRows({}, int(tops_.size()), int(tops_.size() + added.size() - 1));
    tops_ += added;
    endInsertRows();
}

void TCatModel::reserve(int nodes)
{
    // Only the links: the records of a first batch come whole.
    if (nodes > 0)
        nodes_.reserve(nodes_.size() + size_t(nodes));
}

void TCatModel::beginUpdate() { updating_ = true; }

void TCatModel::endUpdate()
{
    updating_ = false;
    if (pending_.isEmpty())
        return;
    // All games gathered since beginUpdate are announced as one insert at the end of the top
    // level.
    beginInsertRows({}, int(tops_.size()), int(tops_.size() + pending_.size() - 1));
    tops_ += pending_;
    pending_.clear();
    endInsertRows();
}

QVector<int> TCatModel::preorder() const
{
    QVector<int> out;
    out.reserve(int(nodes_.size()));
    for (int t : tops_) {
        out << t;
        out += nodes_[size_t(t)].kids;
    }
    return out;
}

bool TCatModel::SearchMatches(const QString &typed, const QString &name)
{
    // Only the shorter length is compared, so an empty name matches any typed text and "ab"
    // matches "ABC". Characters other than A–Z are compared as they are.
    const int n = qMin(typed.size(), name.size());
    auto fold = [](QChar c) {
        return c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? QChar(c.unicode() + 32) : c;
    };
    for (int i = 0; i < n; ++i)
        if (fold(typed[i]) != fold(name[i]))
            return false;
    return true;
}

QModelIndex TCatModel::findIncremental(const QString &typed, const QModelIndex &from) const
{
    if (typed.isEmpty() || tops_.isEmpty())
        return {};
    const QVector<int> order = preorder();
    // An invalid from index, or one whose node is not in the preorder, starts the walk at the
    // first node.
    int start = from.isValid() ? int(order.indexOf(nodeOf(from))) : 0;
    if (start < 0)
        start = 0;
    for (int k = 0; k < order.size(); ++k) {
        // The modulo wraps the walk: with 5 nodes and start 3, the order is 3, 4, 0, 1, 2.
        const int n = order[(start + k) % order.size()];
        if (SearchMatches(typed, recs_.at(n).name))
            return indexOf(n);
    }
    return {};
}

QUrl CatWebSearchUrl(const QString &host, int platform, const QString &name)
{
    QString query = SysName(platform) + QLatin1Char('+') + QString(name).replace(QLatin1Char(' '), QLatin1Char('+'));
    // Removing '&' keeps the name from ending the q value and starting another fragment parameter.
    query.remove(QLatin1Char('&'));
    QUrl url(host + QLatin1Char('/'));
    url.setFragment(QStringLiteral("newwindow=1&q=") + query, QUrl::DecodedMode);
    return url;
}
