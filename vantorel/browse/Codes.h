#pragma once
// The codes page below its widgets: the page text shown for a fragment, the fragment of a code,
// and the tree model (game -> region -> format -> code, or one level of secrets) filled from
// SecretsDB one level at a time.
#include <QStandardItemModel>
#include <QString>
#include <QUrl>
#include <functional>

// The whole page for an HTML fragment: the table style, the page template with the program
// folder's style.css, and the entity decoding. An empty fragment gives an empty page.
QString CodesPage(const QString &fragment, const QString &appDir);

struct TCodeRow {
    QString serial, crc, hacker, info, code, format;
};
QString CodeFragment(const TCodeRow &r);

enum CodesRole {
    CodesLevelRole = Qt::UserRole + 40, // int: 0 game/secret, 1 region, 2 format, 3 code
    CodesIdRole,                        // qint64: record id (secrets.id, gg_list.id, gg_code.id)
    CodesAllRole,                       // bool: the "Все" format node
    CodesFetchedRole,                   // bool: children were loaded
    CodesFormatRole,                    // QString: a format node's stored format (its caption may be translated)
};

class TCodesModel : public QStandardItemModel {
public:
    explicit TCodesModel(QObject *parent = nullptr) : QStandardItemModel(parent) {}
    int platform = 0;
    bool secrets = false;
    // Loads the children of a region or format node; the window wraps it (cursor, errors).
    std::function<void(QStandardItem *)> loader;

    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
};

// " name LIKE ... AND" for a search text, empty for none.
QString CodesCondition(const QString &search);
// Fills the top level: secrets titles, or games with their regions. progress(done, total)
// may be empty.
void FillSecrets(TCodesModel &m, int platform, const QString &search);
void FillGG(TCodesModel &m, int platform, const QString &search, const std::function<void(int, int)> &progress = {});
// Children of a region (formats, "Все" first when more than one) or of a format (codes; ends
// early on StopFlag).
void LoadChildren(TCodesModel &m, QStandardItem *node, const std::function<void(int, int)> &progress = {});
// Re-sets the captions the tree's own nodes take from the interface language (a switch at run time).
void RetitleCodes(TCodesModel &m);
// The fragment a selected node shows; null when the node shows nothing new.
QString NodeFragment(const TCodesModel &m, const QModelIndex &index);
