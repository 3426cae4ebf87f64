#pragma once
// The questions the program puts to the user, one small function per kind. Each
// kind can be answered by a replacement (tests answer them without windows); the
// setters return the previous one. Window thread only.
#include "shell/Reporting.h"

#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QWidget;

// A folder: the chosen path, empty when cancelled.
using FolderAsker = std::function<QString(const QString &caption, const QString &start)>;
QString AskFolder(QWidget *parent, const QString &caption, const QString &start = QString());
FolderAsker SetFolderAsker(FolderAsker asker);

// A file to open (filter as Qt's file dialog takes it): the path, empty when cancelled.
using FileAsker = std::function<QString(const QString &caption, const QString &start, const QString &filter)>;
QString AskOpenFile(QWidget *parent, const QString &caption, const QString &start = QString(),
                    const QString &filter = QString());
FileAsker SetFileAsker(FileAsker asker);

// Several files to open: their paths, empty when cancelled.
using FilesAsker = std::function<QStringList(const QString &caption, const QString &start, const QString &filter)>;
QStringList AskOpenFiles(QWidget *parent, const QString &caption, const QString &start = QString(),
                         const QString &filter = QString());
FilesAsker SetFilesAsker(FilesAsker asker);

// Yes/No: a ShowMsg box, so SetMsgPresenter answers it. True for Yes.
bool AskYesNo(const QString &text, const QString &caption, int icon = MB_ICONQUESTION);

// One of the program's own modal forms (an options dialog): its exec() result.
// A replacement gets the prepared form, answers it through its controls and
// returns the result.
using FormRunner = std::function<int(QDialog &form)>;
int RunForm(QDialog &form);
FormRunner SetFormRunner(FormRunner runner);
