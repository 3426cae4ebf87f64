/*
 * Each question calls its installed replacement when one is set and otherwise the matching Qt
 * dialog or exec(). Each setter swaps a replacement in and returns the one it displaced, so a test
 * can put the old one back when it is done.
 */
#include "shell/Dialogs.h"

#include <QDialog>
#include <QFileDialog>

namespace {
FolderAsker folderAsker;
FileAsker fileAsker;
FilesAsker filesAsker;
FormRunner formRunner;

// Moves next into slot and returns what slot held; setting an empty function brings the Qt dialog
// path back.
template <class F>
F Swap(F &slot, F next)
{
    F old = std::move(slot);
    slot = std::move(next);
    return old;
}
} // namespace

QString AskFolder(QWidget *parent, const QString &caption, const QString &start)
{
    if (folderAsker)
        return folderAsker(caption, start);
    return QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
}

FolderAsker SetFolderAsker(FolderAsker asker)
{
    return Swap(folderAsker, std::move(asker));
}

QString AskOpenFile(QWidget *parent, const QString &caption, const QString &start, const QString &filter)
{
    if (fileAsker)
        return fileAsker(caption, start, filter);
    return QFileDialog::getOpenFileName(parent, caption, start, filter);
}

FileAsker SetFileAsker(FileAsker asker)
{
    return Swap(fileAsker, std::move(asker));
}

QStringList AskOpenFiles(QWidget *parent, const QString &caption, const QString &start, const QString &filter)
{
    if (filesAsker)
        return filesAsker(caption, start, filter);
    return QFileDialog::getOpenFileNames(parent, caption, start, filter);
}

FilesAsker SetFilesAsker(FilesAsker asker)
{
    return Swap(filesAsker, std::move(asker));
}

bool AskYesNo(const QString &text, const QString &caption, int icon)
{
    // Only ID_YES counts as true; any other result of ShowMsg gives false.
    return ShowMsg(text, caption, MB_YESNO | icon) == ID_YES;
}

int RunForm(QDialog &form)
{
    if (formRunner)
        return formRunner(form);
    return form.exec();
}

FormRunner SetFormRunner(FormRunner runner)
{
    return Swap(formRunner, std::move(runner));
}
