#pragma once
// Rows of the game list and the file list: texts per column, the platform (icon) and TListRec.
#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QStringList>
#include <QVector>

#include "Func.h"

struct TListRow {
    QStringList cells; // caption first, then the sub-items
    int platform = 0;  // image index
    TListRec rec;
    QString mapper;    // NES file rows: the mapper text of the row's info, shown or not
    bool fav = false;  // file rows: the file is a favourite
    QString datHint;   // game rows: what the last DAT check found the title to be
};

struct TListColumn {
    QString caption;
    int width = 0;
    int alignment = 0; // 0 left, 2 centre
    bool autoSize = false; // takes the list's width less `reserve`, within the viewport
    int reserve = 0;
    bool fitText = false;  // at least as wide as its widest text
    bool datHint = false;  // the row's datHint is the cell's hint
};

// How rows are drawn; read from the options when a list is filled.
struct TListStyle {
    bool gameList = false;      // the marks for unpacked titles and "CANCEL" apply
    bool nesHighlight = false;  // chkN8HL, already false where it does not apply
    QColor nesColor;
    bool markBold = false;
    bool markColor = false;
    QColor markColorValue;
};

class TListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    // Case-insensitive comparison of the column's texts; equal texts keep their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // Rows go away as with any model (closing the window empties the lists this way).
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

    void setColumns(const QVector<TListColumn> &cols);
    const QVector<TListColumn> &columns() const { return cols_; }
    void clear();
    void append(QVector<TListRow> &&rows);
    const TListRow &row(int i) const { return rows_[i]; }
    // A file row's favourite flag and its flag column ("Y" or empty, the last column).
    void setFav(int row, bool on);
    // Replaces one cell's text (the editor's year and publisher, the cover flag).
    void setText(int row, int column, const QString &text);
    void setStyle(const TListStyle &s);
    const TListStyle &style() const { return style_; }
    // The text shown in a cell ("CANCEL" for a year 0 in the game list).
    QString text(int row, int column) const;
    // The row is drawn bold (unpacked titles in the game list).
    bool rowBold(int row) const;
    // The row from `from` on whose text in the column is widest in `font` (bold rows in its bold
    // form); -1 when there is none.
    int widestRow(int column, const QFont &font, int from = 0) const;

private:
    QVector<TListColumn> cols_;
    QVector<TListRow> rows_;
    TListStyle style_;
};
