#pragma once
// The catalog tree: one top-level node per game, its further regional releases as children.
// Node records live in one vector; an index's internal id is its node's position there.
#include <QAbstractItemModel>
#include <QString>
#include <QUrl>
#include <QVector>
#include <vector>

// A node record of the tree (cname groups the releases of one game).
struct TCatRow {
    QString name, year, publisher, productid, genre, region, cname, art;
    int platform = 0;
};

class TCatModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { colName, colYear, colPublisher, colId, colGenre, colRegion, colArt, ColumnCount };
    // Captions and design widths of the seven columns.
    static QString Caption(int column);
    static int DesignWidth(int column);
    // The node field a column shows.
    static QString Text(const TCatRow &r, int column);

    using QAbstractItemModel::QAbstractItemModel;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    // Sorts every level by the column's texts (case-sensitive, ordinal; equal texts keep their
    // order) when the comparison is installed; without it the order stays as built.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // Top-level nodes go away with their releases, child nodes alone.
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

    void clear();
    // While a build runs the view is told of new top-level nodes only once, at endUpdate: one
    // layout of the tree instead of one per batch.
    void beginUpdate();
    void endUpdate();
    // Adds releases in the statement's order: a row with the previous row's cname and platform
    // becomes a child of the last top-level node, any other row a new top-level node.
    // The rows are moved into the tree: pass an rvalue to avoid copying them.
    void append(QVector<TCatRow> rows);
    // Room for this many more nodes, so that a build of known size moves no node records.
    void reserve(int nodes);
    const TCatRow &node(const QModelIndex &index) const;
    int nodeCount() const { return int(nodes_.size()); }

    // The node comparison is installed only while one platform is listed.
    void setCompareEnabled(bool on) { compare_ = on; }
    bool compareEnabled() const { return compare_; }
    // Header click: the column becomes the sort column, the direction is reversed, the tree sorted.
    Qt::SortOrder headerClick(int column);
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return order_; }

    // Incremental search: the typed text against the start of a name, A–Z case ignored, over
    // the shorter of the two lengths.
    static bool SearchMatches(const QString &typed, const QString &name);
    // The first node from `from` on (itself included, then the tree's order, wrapping round)
    // whose name matches; invalid when none does.
    QModelIndex findIncremental(const QString &typed, const QModelIndex &from) const;

private:
    struct Node {
        int parent = -1; // node index of the top-level node, -1 for a top-level node
        int row = 0;     // position among its siblings
        QVector<int> kids;
    };
    QModelIndex indexOf(int node, int column = 0) const;
    int nodeOf(const QModelIndex &index) const { return int(index.internalId()); }
    // Nodes in the tree's order: each top-level node followed by its releases.
    QVector<int> preorder() const;

    std::vector<Node> nodes_;
    // The records apart from the links: a first batch becomes the tree's records as it is, no copy.
    QVector<TCatRow> recs_;
    QVector<int> tops_;
    QVector<int> pending_; // top-level nodes added since beginUpdate, not yet in the view
    bool updating_ = false;
    int lastTop_ = -1;
    QString lastCname_;
    int lastPlatform_ = -1;
    bool compare_ = false;
    int sortColumn_ = 0;
    Qt::SortOrder order_ = Qt::AscendingOrder;
};

// The web search page for a catalog release: host + "/#newwindow=1&q=" + the platform's name,
// "+", the release name with blanks as "+", every "&" removed.
QUrl CatWebSearchUrl(const QString &host, int platform, const QString &name);
