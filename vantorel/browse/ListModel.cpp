/*
 * Keeps the rows and column descriptions of one list in a flat Qt table model and answers each
 * view role from them. data() turns every role into a cell text, an icon, an alignment, a bold
 * font or a mark colour, following the TListStyle set by setStyle. Rows arrive in batches through
 * append. sort reorders the rows and moves the persistent indexes along with them. setText and
 * setFav change single cells and announce the change with dataChanged, so views repaint only those
 * cells.
 */
#include "browse/ListModel.h"
#include "nes/NesHeader.h"
#include "shell/Platforms.h"

#include <QFont>
#include <QFontMetrics>
#include <algorithm>

// Any valid parent gets zero rows and columns, so a tree view would show no child levels.
int TListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int TListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(cols_.size()); }

// The row must be in range; only the column is checked. A row can hold fewer cells than there are
// columns, and a missing cell reads as empty.
QString TListModel::text(int row, int column) const
{
    const TListRow &r = rows_[row];
    if (column >= r.cells.size())
        return QString();
    // Scrapers store year 0 for cancelled games.
    if (style_.gameList && column == 1 && r.cells[1] == QLatin1String("0"))
        return QStringLiteral("CANCEL");
    return r.cells[column];
}

void TListModel::setText(int row, int column, const QString &text)
{
    if (row < 0 || row >= rows_.size() || column < 0)
        return;
    QStringList &cells = rows_[row].cells;
    // The row is padded with empty cells so a column past its current cells can be set. For
    // example, a row of 2 cells written at column 4 grows to 5 cells.
    while (cells.size() <= column)
        cells << QString();
    cells[column] = text;
    emit dataChanged(index(row, column), index(row, column));
}

bool TListModel::rowBold(int row) const
{
    // Only rows whose rec.b is false are bold, and only in a game list with markBold on.
    return style_.gameList && style_.markBold && !rows_[row].rec.b;
}

int TListModel::widestRow(int column, const QFont &font, int from) const
{
    QFont boldFont = font;
    boldFont.setBold(true);
    // Bold rows are measured with bold metrics because FontRole draws them bold, so the width
    // matches what is drawn.
    const QFontMetrics normal(font), bold(boldFont);
    int best = -1, widest = -1;
    for (int i = qMax(from, 0); i < rows_.size(); ++i) {
        const int w = (rowBold(i) ? bold : normal).horizontalAdvance(text(i, column));
        // The comparison is strict, so when widths tie the earliest row wins. If `from` is past
        // the last row, the loop does not run and the result stays -1.
        if (w > widest) {
            widest = w;
            best = i;
        }
    }
    return best;
}

QVariant TListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const TListRow &r = rows_[index.row()];
    switch (role) {
    case Qt::ToolTipRole:
        // Only a column flagged datHint shows the row's DAT hint. Every other column shows the
        // full cell text, so clipped text can still be read.
        if (index.column() < cols_.size() && cols_[index.column()].datHint && !r.datHint.isEmpty())
            return r.datHint;
        return text(index.row(), index.column());
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::DecorationRole:
        // Only the first column shows the platform icon.
        if (index.column() == 0)
            return PlatformIcon(r.platform);
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() < cols_.size() && cols_[index.column()].alignment == 2)
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::FontRole:
        if (rowBold(index.row())) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::ForegroundRole:
        // The unpacked-title colour is checked first, so it wins over the NES mapper highlight on
        // the same row.
        if (style_.gameList && style_.markColor && !r.rec.b)
            return style_.markColorValue;
        // The row's own mapper: the cells hold other texts where the mapper is not shown.
        if (style_.nesHighlight && r.platform == PlatformNES && !r.mapper.isEmpty() && MapperTextUnsupported(r.mapper))
            return style_.nesColor;
        return {};
    case PlatformRole:
        return r.platform;
    case ListRecRole:
        return QVariant::fromValue(r.rec);
    case FavRole:
        return r.fav;
    default:
        return {};
    }
}

QVariant TListModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || section < 0 || section >= cols_.size())
        return {};
    if (role == Qt::DisplayRole) // the caption is the column's name in code; the header shows it in the window's language
        return QCoreApplication::translate("TListModel", cols_[section].caption.toUtf8().constData());
    if (role == Qt::TextAlignmentRole)
        return int(cols_[section].alignment == 2 ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

bool TListModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // A range that runs past the end is refused as a whole. A count of 0 succeeds without sending
    // any signal.
    if (parent.isValid() || row < 0 || count < 0 || row + count > rows_.size())
        return false;
    if (count == 0)
        return true;
    // The last row is inclusive: row 3 with count 2 removes rows 3 and 4.
    beginRemoveRows({}, row, row + count - 1);
    rows_.remove(row, count);
    endRemoveRows();
    return true;
}

void TListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= cols_.size())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The persistent indexes, such as the selection, are read before the rows move, so they can be
    // mapped to the new positions afterwards.
    const QModelIndexList before = persistentIndexList();
    QVector<int> perm(rows_.size());
    for (int i = 0; i < perm.size(); ++i)
        perm[i] = i;
    // A row shorter than the column sorts as empty text. The static empty string keeps the
    // returned reference valid.
    auto key = [&](int i) -> const QString & {
        static const QString empty;
        const QStringList &c = rows_[i].cells;
        return column < c.size() ? c[column] : empty;
    };
    // stable_sort keeps equal texts in their old order. Descending tests c > 0 rather than
    // reversing the result, so equal texts stay stable there too.
    std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
        const int c = QString::compare(key(a), key(b), Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    QVector<TListRow> sorted;
    sorted.reserve(rows_.size());
    QVector<int> where(rows_.size());
    // perm[i] is the old row placed at position i, and where is its inverse. For old rows B,A,C
    // sorted ascending, perm = [1,0,2] and where = [1,0,2], so a persistent index on old row 0 (B)
    // moves to row 1.
    for (int i = 0; i < perm.size(); ++i) {
        where[perm[i]] = i;
        sorted.push_back(std::move(rows_[perm[i]]));
    }
    rows_ = std::move(sorted);
    QModelIndexList after;
    for (const QModelIndex &ix : before)
        after << index(where[ix.row()], ix.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TListModel::setColumns(const QVector<TListColumn> &cols)
{
    // A reset is used because the number of columns can change.
    beginResetModel();
    cols_ = cols;
    endResetModel();
}

void TListModel::clear()
{
    beginResetModel();
    rows_.clear();
    // squeeze gives back the memory held by a large list that was cleared.
    rows_.squeeze();
    endResetModel();
}

void TListModel::append(QVector<TListRow> &&rows)
{
    if (rows.isEmpty())
        return;
    // New rows always go after the current last row.
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + rows.size() - 1));
    rows_.append(std::move(rows));
    endInsertRows();
}

void TListModel::setFav(int row, bool on)
{
    if (row < 0 || row >= rows_.size())
        return;
    TListRow &r = rows_[row];
    r.fav = on;
    // The last cell is taken to be the favourite flag column, as in the file list layouts.
    if (!r.cells.isEmpty())
        r.cells.last() = on ? QStringLiteral("Y") : QString();
    emit dataChanged(index(row, 0), index(row, qMax(int(cols_.size()) - 1, 0)));
}

void TListModel::setStyle(const TListStyle &s)
{
    style_ = s;
    // The style changes the font and colour of every row, so the whole table is announced as
    // changed.
    if (!rows_.isEmpty())
        emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, int(cols_.size()) - 1));
}
