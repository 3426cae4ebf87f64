// The archive list's extract command.
#include "archive/ArchiveWindow.h"
#include "archive/Extract.h"
#include "frmExtract.h"
#include "frmMain.h"
#include "shell/Dialogs.h"
#include "shell/FileOps.h"
#include "shell/Reporting.h"
#include "shell/Settings.h"
#include "shell/Busy.h"

#include <QCheckBox>
#include <QDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QLabel>

void ExtractCommand(const QVector<TTitleRef> &rows, bool nes)
{
    // StopFlag is cleared before the dialogs, so a stop left from an earlier command cannot cut
    // this one short.
    StopFlag = false;
    const QString folder = AskFolder(MainForm, QCoreApplication::translate("TMainForm", "Выберите каталог для извлечения"));
    if (folder.isEmpty())
        return;
    bool doDelete = false;
    {
        TExtractForm form(MainForm);
        // The second argument tells the form whether the chosen folder already holds data.
        form.Prepare(nes, DirSize(folder, true) > 0);
        const int result = RunForm(form);
        // A cancelled dialog, or a stop set while the dialog ran, ends the command before anything
        // is deleted.
        if (result != QDialog::Accepted || StopFlag)
            return;
        // only when the box was offered: it is loaded from the settings even when hidden
        doDelete = !form.chkDelete->isHidden() && form.chkDelete->isChecked();
    }
    if (doDelete)
        FullRemoveDir(folder, true, false, false);

    // The options are read from storage after the form has closed, so the values it stored are the
    // ones used.
    const TCFG options = TExtractForm::StoredOptions();
    ShowArchiveInfo(QCoreApplication::translate("TMainForm", "Извлечение в \r\n%1").arg(folder));
    TBusy busy;
    MainProgress(0, rows.size());
    int done = 0;
    // StopFlag is checked before each title. A stopped run leaves done below rows.size() and
    // selects the interrupted summary.
    for (int i = 0; i < rows.size() && !StopFlag; ++i) {
        // Progress counts the title before extracting it: with 3 titles the bar reads 1 of 3
        // during the first.
        MainProgress(i + 1, rows.size());
        // Only titles for which Extract returns true count toward the summary.
        if (Extract(rows[i].caption, rows[i].platform, rows[i].rec, folder, options))
            ++done;
        if (MainForm)
            ProcessMessages();
    }
    busy.Leave();
    ShowArchiveInfo((StopFlag ? QCoreApplication::translate("TMainForm", "Извлечение прервано. Извлечено игр: %1 из %2 в %3")
                              : QCoreApplication::translate("TMainForm", "Извлечение завершено. Извлечено игр: %1 из %2 в %3"))
                        .arg(done).arg(rows.size()).arg(folder));
}

void Reset7zArgs(QLineEdit *edtKMArgs)
{
    Guard("btn7zDefClick", [&] {
        edtKMArgs->setText(Default7zArgs());
        // The default is written to the settings file only once settings are loaded and the file
        // is open. Otherwise only the edit changes.
        if (ParamsLoaded && SettingsFile)
            SettingsFile->WriteString(SettingsSection(), QStringLiteral("KM7zArgs"), edtKMArgs->text());
    });
}

void Show7zHelp(QWidget *parent)
{
    Guard("btn7zHelpClick", [&] {
        const QString program = SevenZipProgram();
        QString text;
        // The run happens in the program's own folder. A missing program or a negative result
        // shows the not-found message instead of the help.
        if (program.isEmpty() || RunSevenZip({QStringLiteral("--help")}, QFileInfo(program).path(), &text) < 0) {
            ShowMsg(AppDir + QStringLiteral("UTILS/7z/7zz"), QCoreApplication::translate("TMainForm", "Файл не найден"), MB_ICONERROR);
            return;
        }
        QDialog dlg(parent);
        dlg.setWindowTitle(QStringLiteral("7-Zip"));
        // The layout and the text view are parented to dlg, so they go away with it when the
        // lambda ends.
        auto *col = new QVBoxLayout(&dlg);
        auto *view = new QPlainTextEdit(text.trimmed(), &dlg);
        view->setReadOnly(true);
        view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        view->setLineWrapMode(QPlainTextEdit::NoWrap);
        col->addWidget(view);
        dlg.resize(720, 520);
        dlg.exec();
    });
}
