// Handlers of the file utilities: the duplicate search and the two-folder comparison.
#include "archive/ArchiveWindow.h"
#include "archive/Duplicates.h"
#include "archive/Extract.h"
#include "archive/Repack.h"
#include "Func.h"
#include "catalog/Catalog.h"
#include "frmCompare.h"
#include "frmMain.h"
#include "shell/Dialogs.h"
#include "shell/FileOps.h"
#include "shell/Reporting.h"
#include "shell/Widgets.h"
#include "shell/Workers.h"
#include "shell/Busy.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>

namespace {
// After items are added or deleted, a non-empty list keeps a selected row, falling back to row 0.
void SelectFirstWhenNone(QListWidget *list)
{
    if (list->count() > 0 && list->selectedItems().isEmpty())
        list->setCurrentRow(0);
}

void SaveLines(const QString &path, const QStringList &lines)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any old file as it was.
    QSaveFile f(path);
    QByteArray data;
    // Every line, the last included, is UTF-8 ending in a newline.
    for (const QString &l : lines)
        data += l.toUtf8() + '\n';
    // Any failure to open, write the full size or commit throws, naming the native path and the
    // error text.
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        throw EVantorel(QCoreApplication::translate("TMainForm", "Не удалось записать файл %1: %2").arg(QDir::toNativeSeparators(path), f.errorString()));
}
} // namespace

void TMainForm::wireUtils()
{
    auto button = [this](const char *name) { return control<QPushButton>(QLatin1String(name)); };
    connect(button("btnArchiveRepack"), &QPushButton::clicked, this, &TMainForm::btnArchiveRepackClick);
    connect(button("btnRedumpRepack"), &QPushButton::clicked, this, &TMainForm::btnRedumpRepackClick);
    // Both buttons share btnUtilsClick, which tells them apart by object name.
    for (const char *name : {"btnCompareGo", "btnCompareDirDel"}) {
        QPushButton *b = button(name);
        connect(b, &QPushButton::clicked, this, [this, b] { btnUtilsClick(b); });
    }
    auto *dirs = control<QListWidget>(QStringLiteral("lstCompareDirs"));
    auto *edtCompareDir = control<TFileEdit>(QStringLiteral("edtCompareDir"));
    connect(edtCompareDir, &TFileEdit::afterDialog, this, &TMainForm::edtCompareDirAfterDialog);
    connect(button("btnCompareClear"), &QPushButton::clicked, this, [dirs, edtCompareDir] {
        dirs->clear();
        edtCompareDir->clear();
    });
    connect(button("btnCompareGo2"), &QPushButton::clicked, this, &TMainForm::btnCompareGo2Click);
    connect(button("btnCompareClear2"), &QPushButton::clicked, this, [this] {
        control<QLineEdit>(QStringLiteral("edtCompDir1"))->clear();
        control<QLineEdit>(QStringLiteral("edtCompDir2"))->clear();
    });
    // These menu actions go to mnuArchivesClick, which chooses the command from each action's Tag.
    for (const char *name : {"B1", "N3", "N4", "N5", "N2", "N8"})
        if (auto *a = findChild<QAction *>(QLatin1String(name)))
            connect(a, &QAction::triggered, this, [this, a] { mnuArchivesClick(a); });
}

void TMainForm::edtCompareDirAfterDialog(const QString &folder)
{
    auto *dirs = control<QListWidget>(QStringLiteral("lstCompareDirs"));
    const QString dir = folder.trimmed();
    if (!dir.isEmpty()) {
        bool known = false;
        // A folder is a repeat when its text matches exactly or SameFolder says both name one
        // folder. The scan stops at the first match.
        for (int i = 0; i < dirs->count() && !known; ++i)
            known = dirs->item(i)->text() == dir || SameFolder(dirs->item(i)->text(), dir);
        if (known)
            ShowMsg(QCoreApplication::translate("TMainForm", "%1 - повтор пути!").arg(dir), QCoreApplication::translate("TMainForm", "Поиск дубликатов"), MB_ICONWARNING);
        else
            dirs->addItem(dir);
    }
    // The edit is cleared whether the folder was added, refused or blank.
    control<QLineEdit>(QStringLiteral("edtCompareDir"))->clear();
    SelectFirstWhenNone(dirs);
}

void TMainForm::btnUtilsClick(QPushButton *sender)
{
    auto *dirs = control<QListWidget>(QStringLiteral("lstCompareDirs"));
    const QString caption = QCoreApplication::translate("TMainForm", "Поиск дубликатов");
    // An empty list shows the message even for the delete button.
    if (dirs->count() == 0) {
        ShowMsg(QCoreApplication::translate("TMainForm", "Список папок пуст"), caption, MB_ICONINFORMATION);
        return;
    }
    if (sender && sender->objectName() == QLatin1String("btnCompareDirDel")) {
        // Deleting a QListWidgetItem also takes it out of the list.
        for (QListWidgetItem *item : dirs->selectedItems())
            delete item;
        SelectFirstWhenNone(dirs);
        return;
    }
    Guard("btnUtilsClick", [&] {
        // The compare table is emptied before the search starts, and again after the closing path
        // and after the results are shown.
        LocalDB.ExecSQL(QStringLiteral("DELETE FROM compare"));
        QStringList folders;
        int n = 0;
        for (int i = 0; i < dirs->count(); ++i) {
            folders << dirs->item(i)->text();
            // The file counts of all folders add up to n, the progress maximum.
            n += CountFiles(WithSlash(folders.last()) + QLatin1Char('*'), QString());
        }
        if (n == 0) {
            ShowMsg(QCoreApplication::translate("TMainForm", "В папках нет файлов!"), caption, MB_ICONINFORMATION);
            return;
        }
        StopFlag = false;
        TBusy busy;
        ShowStatus(QCoreApplication::translate("TMainForm", "Сканирование"));
        ShowStatus(QCoreApplication::translate("TMainForm", "Найдено %n файлов ... анализирую", nullptr, int(n)));
        MainProgress(0, n);
        QStringList unreadable;
        QVector<TDuplicateGroup> groups;
        bool closing = false;
        {
            TWindowLoop loop(this);
            QElapsedTimer tick;
            tick.start();
            // the window gets its turn a few dozen times a second, not after every block
            groups = FindDuplicates(folders, LocalDB, [&](int done, int) {
                if (tick.elapsed() >= 40) {
                    MainProgress(done, n);
                    ProcessMessages();
                    tick.restart();
                }
                return !StopFlag;
            }, &unreadable);
            // The closing state is read while the window loop still exists.
            closing = loop.closing();
        }
        busy.Leave();
        // StopFlag is cleared so a stop made during the search does not carry into the next
        // command.
        StopFlag = false;
        // When the window is closing, the results are dropped and the table is cleared without
        // showing anything.
        if (closing) {
            LocalDB.ExecSQL(QStringLiteral("DELETE FROM compare"));
            return;
        }
        // Unreadable files are only logged; the groups found are still shown.
        if (!unreadable.isEmpty())
            LogError(QStringLiteral("btnUtilsClick: ") + QCoreApplication::translate("TMainForm", "Не удалось прочитать: %1").arg(unreadable.join(QStringLiteral(", "))));
        if (groups.isEmpty()) {
            ShowMsg(QCoreApplication::translate("TMainForm", "Дубликатов файлов не найдено"), caption, MB_ICONINFORMATION);
        } else {
            TCompareForm form(this);
            form.Fill(folders, groups);
            RunForm(form);
        }
        LocalDB.ExecSQL(QStringLiteral("DELETE FROM compare"));
    });
}

void TMainForm::btnCompareGo2Click()
{
    Guard("btnCompareGo2Click", [&] {
        const QString d1 = control<QLineEdit>(QStringLiteral("edtCompDir1"))->text().trimmed();
        const QString d2 = control<QLineEdit>(QStringLiteral("edtCompDir2"))->text().trimmed();
        // Both paths must be non-empty and name existing folders.
        if (d1.isEmpty() || d2.isEmpty() || !QFileInfo(d1).isDir() || !QFileInfo(d2).isDir()) {
            ShowMsg(QCoreApplication::translate("TMainForm", "Не указаны или не верны пути директорий"), QCoreApplication::translate("TMainForm", "Сравнение двух папок"), MB_ICONWARNING);
            return;
        }
        QStringList l1, l2;
        Dir2List(l1, d1);
        Dir2List(l2, d2);
        // Both lists are sorted case-insensitively before they reach the form and MissingNames.
        l1.sort(Qt::CaseInsensitive);
        l2.sort(Qt::CaseInsensitive);
        {
            TCompareForm2 form(this);
            form.Fill(d1, l1, d2, l2);
            RunForm(form);
        }
        // The report is offered only after the form has closed and only when chkCompareReport is
        // checked.
        if (!control<QCheckBox>(QStringLiteral("chkCompareReport"))->isChecked())
            return;
        const QString folder = AskFolder(this, QCoreApplication::translate("TMainForm", "Выберите папку для сохранения"));
        if (folder.isEmpty())
            return;
        // Each report starts with its own folder, followed by MissingNames with the lists in this
        // order. The second file swaps the order.
        SaveLines(WithSlash(folder) + QStringLiteral("CompareDir1.txt"), QStringList{d1} + MissingNames(l1, l2));
        SaveLines(WithSlash(folder) + QStringLiteral("CompareDir2.txt"), QStringList{d2} + MissingNames(l2, l1));
    });
}
