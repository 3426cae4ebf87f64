#pragma once
// Result dialog of the duplicate search: one node per digest, one child per file.
#include "archive/Duplicates.h"
#include <QDialog>

class QComboBox;
class QPushButton;
class QTreeWidget;

class TCompareForm : public QDialog {
    Q_OBJECT
public:
    explicit TCompareForm(QWidget *parent = nullptr);

    QTreeWidget *tvCompareFiles = nullptr;
    QComboBox *cbbDirs = nullptr;
    QPushButton *btnSelectFrom = nullptr, *btnDelete = nullptr, *btnExpandAll = nullptr, *btnCollapseAll = nullptr;

    // The searched folders (the first chosen) and the groups found.
    void Fill(const QStringList &folders, const QVector<TDuplicateGroup> &groups);

    void btnSelectFromClick();
    void btnDeleteClick();
};

// Result dialog of the two-folder comparison: names missing from the other folder in red.
class QLabel;
class QListWidget;

class TCompareForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TCompareForm2(QWidget *parent = nullptr);

    QLabel *lblCompareDir1 = nullptr, *lblCompareDir2 = nullptr;
    QListWidget *lstCompareDir1 = nullptr, *lstCompareDir2 = nullptr;

    void Fill(const QString &dir1, const QStringList &l1, const QString &dir2, const QStringList &l2);
};
