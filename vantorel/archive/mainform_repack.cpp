// The repack tools' handlers: the folder questions, the options read from the page.
#include "archive/Extract.h"
#include "archive/Repack.h"
#include "Func.h"
#include "frmMain.h"
#include "shell/Dialogs.h"
#include "shell/Reporting.h"
#include "shell/Workers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {
// The trimmed text of the switch edit is used, falling back to Default7zArgs when the edit is
// missing or blank.
QString Switches(const TMainForm *f)
{
    auto *edt = f->control<QLineEdit>(QStringLiteral("edtKMArgs"));
    const QString s = edt ? edt->text().trimmed() : QString();
    return s.isEmpty() ? Default7zArgs() : s;
}

// Source and destination, or nothing when a question was cancelled or both are one folder.
bool AskFolders(TMainForm *f, bool withStart, const QString &sameText, QString &source, QString &dest)
{
    // withStart opens the first question at AppDir. Otherwise no starting folder is passed.
    source = AskFolder(f, QCoreApplication::translate("TMainForm", "Укажите папку с архивами игр"), withStart ? AppDir : QString());
    if (source.isEmpty())
        return false;
    dest = AskFolder(f, QCoreApplication::translate("TMainForm", "Укажите папку назначения"));
    if (dest.isEmpty())
        return false;
    // Identical folders are refused with the caller's own message text.
    if (SameFolder(source, dest)) {
        ShowMsg(sameText, QCoreApplication::translate("TMainForm", "Папки совпадают"), MB_ICONWARNING);
        return false;
    }
    return true;
}
} // namespace

void TMainForm::btnArchiveRepackClick()
{
    // StopFlag is cleared before the questions so an earlier stop does not end the repack.
    StopFlag = false;
    QString source, dest;
    if (!AskFolders(this, true,
                    QCoreApplication::translate("TMainForm", "Папка назначения не должна совпадать с исходной папкой,\r\nукажите пожалуйста другую папку назначения."),
                    source, dest))
        return;
    TRepackOptions o;
    // These page controls are used without a null check, so they must exist.
    o.copyName = control<QCheckBox>(QStringLiteral("chkCopyName"))->isChecked();
    o.copyNameChar = control<QComboBox>(QStringLiteral("cbbCopyName"))->currentText();
    o.afterKill = control<QCheckBox>(QStringLiteral("chkAfterKill"))->isChecked();
    o.switches = Switches(this);
    // The window loop stays in place for the whole repack and ends with this handler.
    TWindowLoop loop(this);
    RepackTo7z(source, dest, o);
}

void TMainForm::btnRedumpRepackClick()
{
    StopFlag = false;
    QString source, dest;
    if (!AskFolders(this, false,
                    QCoreApplication::translate("TMainForm", "Папка назначения не должна совпадать с исходной папкой,\r\nукажите пожалуйста другую папку"),
                    source, dest))
        return;
    TWindowLoop loop(this);
    // The redump repack takes only the switches; it has no name or delete options.
    RedumpRepack(source, dest, Switches(this));
}
