/*
 * Two result dialogs. TCompareForm shows duplicate groups as a tree, with one top node per digest
 * and that group's files beneath it. It can select every file lying directly in a chosen folder
 * and delete the selected files from disk. TCompareForm2 shows two folder listings side by side
 * and paints red each name the other folder lacks. Both are filled through Fill after
 * construction, and the tree's file text is read back as the path to act on.
 */
#include "frmCompare.h"
#include "Func.h"
#include "shell/Dialogs.h"
#include "shell/Reporting.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// autoDefault is off, so pressing Enter in the dialog does not press one of these buttons, Delete
// among them.
QPushButton *Button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}
} // namespace

TCompareForm::TCompareForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CompareForm"));
    setWindowTitle(tr("Поиск дубликатов файлов по MD5"));
    auto *v = new QVBoxLayout(this);
    tvCompareFiles = new QTreeWidget(this);
    tvCompareFiles->setObjectName(QStringLiteral("tvCompareFiles"));
    tvCompareFiles->setHeaderHidden(true);
    tvCompareFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tvCompareFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->addWidget(tvCompareFiles, 1);
    auto *row = new QHBoxLayout;
    cbbDirs = new QComboBox(this);
    cbbDirs->setObjectName(QStringLiteral("cbbDirs"));
    row->addWidget(cbbDirs, 1);
    btnSelectFrom = Button(this, "btnSelectFrom", tr("Выделить все из"));
    btnDelete = Button(this, "btnDelete", tr("Удалить"));
    btnExpandAll = Button(this, "btnExpandAll", tr("Развернуть все"));
    btnCollapseAll = Button(this, "btnCollapseAll", tr("Свернуть все"));
    for (QPushButton *b : {btnSelectFrom, btnDelete, btnExpandAll, btnCollapseAll})
        row->addWidget(b);
    v->addLayout(row);
    resize(760, 520);
    connect(btnSelectFrom, &QPushButton::clicked, this, &TCompareForm::btnSelectFromClick);
    connect(btnDelete, &QPushButton::clicked, this, &TCompareForm::btnDeleteClick);
    connect(btnExpandAll, &QPushButton::clicked, tvCompareFiles, &QTreeWidget::expandAll);
    connect(btnCollapseAll, &QPushButton::clicked, tvCompareFiles, &QTreeWidget::collapseAll);
}

void TCompareForm::Fill(const QStringList &folders, const QVector<TDuplicateGroup> &groups)
{
    cbbDirs->clear();
    cbbDirs->addItems(folders);
    // With no folders the index is -1 and the combo stays blank. btnSelectFromClick then sees
    // empty text and selects nothing.
    cbbDirs->setCurrentIndex(folders.isEmpty() ? -1 : 0);
    tvCompareFiles->clear();
    for (const TDuplicateGroup &g : groups) {
        auto *top = new QTreeWidgetItem(tvCompareFiles, QStringList{g.md5});
        for (const QString &f : g.files)
            new QTreeWidgetItem(top, QStringList{QDir::toNativeSeparators(f)});
    }
    tvCompareFiles->expandAll();
}

void TCompareForm::btnSelectFromClick()
{
    // a file lies in the chosen folder itself: "/a/b" must not also pick "/a/bc/x" or "/x/a/b/y"
    const QString folder = QDir::cleanPath(cbbDirs->currentText().trimmed());
    tvCompareFiles->clearSelection();
    for (int i = 0; i < tvCompareFiles->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = tvCompareFiles->topLevelItem(i);
        for (int j = 0; j < top->childCount(); ++j) {
            QTreeWidgetItem *c = top->child(j);
            // The file's parent folder is compared with the chosen folder made absolute. With
            // folder "/a/b", "/a/b/x.zip" matches, while "/a/b/c/x.zip" has parent "/a/b/c" and
            // does not.
            if (!folder.isEmpty() && QFileInfo(c->text(0)).absolutePath() == QFileInfo(folder).absoluteFilePath())
                c->setSelected(true);
        }
    }
    // Focus moves to the tree so the new selection shows as active.
    tvCompareFiles->setFocus();
}

void TCompareForm::btnDeleteClick()
{
    // The selection can mix digest nodes and file nodes; the count asked about includes both.
    const QList<QTreeWidgetItem *> selected = tvCompareFiles->selectedItems();
    if (!AskYesNo(tr("Удалить выбранные (%1) файлы?").arg(selected.size()), tr("Подтверждение")))
        return;
    Guard("TCompareForm.btnDeleteClick", [&] {
        QStringList failed;
        QList<QTreeWidgetItem *> digests;
        // Digest nodes are the top-level ones, the ones without a parent.
        for (QTreeWidgetItem *item : selected)
            if (!item->parent())
                digests << item;
        // files first: removing a digest node takes its children with it
        for (QTreeWidgetItem *item : selected) {
            if (digests.contains(item))
                continue;
            const QString path = item->text(0);
            // A file already gone from disk counts as removed and its node goes. Only an existing
            // file that cannot be removed is reported.
            if (QFile::exists(path) && !QFile::remove(path)) {
                failed << QDir::toNativeSeparators(path);
                continue; // the file is still there: its node stays
            }
            delete item;
        }
        // Deleting a digest node also deletes every child still under it.
        for (QTreeWidgetItem *item : digests)
            delete item;
        if (!failed.isEmpty())
            throw EVantorel(tr("Не удалось удалить: %1").arg(failed.join(QStringLiteral(", "))));
    });
}

TCompareForm2::TCompareForm2(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CompareForm2"));
    setWindowTitle(tr("Сравнение двух папок по имени файлов"));
    auto *g = new QGridLayout(this);
    lblCompareDir1 = new QLabel(this);
    lblCompareDir1->setObjectName(QStringLiteral("lblCompareDir1"));
    lblCompareDir2 = new QLabel(this);
    lblCompareDir2->setObjectName(QStringLiteral("lblCompareDir2"));
    lstCompareDir1 = new QListWidget(this);
    lstCompareDir1->setObjectName(QStringLiteral("lstCompareDir1"));
    lstCompareDir2 = new QListWidget(this);
    lstCompareDir2->setObjectName(QStringLiteral("lstCompareDir2"));
    g->addWidget(lblCompareDir1, 0, 0);
    g->addWidget(lblCompareDir2, 0, 1);
    g->addWidget(lstCompareDir1, 1, 0);
    g->addWidget(lstCompareDir2, 1, 1);
    resize(760, 520);
}

void TCompareForm2::Fill(const QString &dir1, const QStringList &l1, const QString &dir2, const QStringList &l2)
{
    lblCompareDir1->setText(dir1);
    lblCompareDir2->setText(dir2);
    // Names that MissingNames reports for this list against the other one are put in a set, so
    // each row's red check is a single lookup.
    auto fill = [](QListWidget *list, const QStringList &names, const QStringList &other) {
        list->clear();
        const QStringList missing = MissingNames(names, other);
        const QSet<QString> red(missing.cbegin(), missing.cend());
        for (const QString &n : names) {
            auto *item = new QListWidgetItem(n, list);
            if (red.contains(n))
                item->setBackground(Qt::red);
        }
    };
    fill(lstCompareDir1, l1, l2);
    // Each side is measured against the other, so a name present only in dir2 turns red in the
    // right-hand list.
    fill(lstCompareDir2, l2, l1);
}
