// The replaceable questions: what the browse button of a file box asks, and the
// setters handing back the answer they replaced.
#include "shell/Dialogs.h"
#include "shell/Widgets.h"

#include <QAction>
#include <QDialog>
#include <gtest/gtest.h>

// Both askers are swapped for recorders. Triggering a TFileEdit's first action calls its asker
// with the box's current text as the start. A non-empty answer becomes the new text and emits
// afterDialog once. An empty answer, as from a cancel, leaves the text as it was and emits
// nothing.
TEST(Dialogs, FileBoxesAskThroughTheReplaceableQuestions)
{
    QStringList asked;
    const FolderAsker oldFolder = SetFolderAsker([&](const QString &, const QString &start) {
        asked << "folder from " + start;
        return QStringLiteral("/picked/dir");
    });
    const FileAsker oldFile = SetFileAsker([&](const QString &, const QString &start, const QString &) {
        asked << "file from " + start;
        return QString(); // cancelled
    });
    TFileEdit folder(TFileEdit::Folder), file(TFileEdit::File);
    folder.setText("/start");
    file.setText("/keep/me.txt");
    int picked = 0, none = 0;
    QObject::connect(&folder, &TFileEdit::afterDialog, [&] { ++picked; });
    QObject::connect(&file, &TFileEdit::afterDialog, [&] { ++none; });
    folder.actions().constFirst()->trigger();
    file.actions().constFirst()->trigger();
    EXPECT_EQ(asked, (QStringList{"folder from /start", "file from /keep/me.txt"}));
    EXPECT_EQ(folder.text(), "/picked/dir");
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(file.text(), "/keep/me.txt");
    EXPECT_EQ(none, 0);

    // each setter hands back the one it replaced, so a test can put it back
    const FolderAsker mine = SetFolderAsker(oldFolder);
    // The returned function is the recorder installed above, so calling it gives back that
    // recorder's fixed answer.
    ASSERT_TRUE(bool(mine));
    EXPECT_EQ(mine(QString(), "/x"), "/picked/dir");
    const FileAsker mineFile = SetFileAsker(oldFile);
    ASSERT_TRUE(bool(mineFile));
    EXPECT_EQ(mineFile(QString(), "/y", QString()), QString());
}

// AskYesNo is true only when the presenter answers ID_YES. Without an icon argument it passes
// MB_YESNO | MB_ICONQUESTION as the flags.
TEST(Dialogs, YesNoGoesThroughTheMessagePresenterAndFormsThroughTheRunner)
{
    int flagsSeen = 0;
    const MsgPresenter old = SetMsgPresenter([&](const QString &, const QString &, int flags) {
        flagsSeen = flags;
        return int(ID_NO);
    });
    EXPECT_FALSE(AskYesNo("Удалить?", "Вопрос"));
    EXPECT_EQ(flagsSeen, MB_YESNO | MB_ICONQUESTION);
    SetMsgPresenter([](const QString &, const QString &, int) { return int(ID_YES); });
    EXPECT_TRUE(AskYesNo("Удалить?", "Вопрос", MB_ICONWARNING));
    SetMsgPresenter(old);

    // The runner accepts the dialog instead of showing it. RunForm hands back the runner's result,
    // so no window appears.
    const FormRunner oldRunner = SetFormRunner([](QDialog &d) {
        d.accept();
        return d.result();
    });
    QDialog form;
    EXPECT_EQ(RunForm(form), QDialog::Accepted);
    // The old runner and presenter are put back so later tests see the real ones.
    SetFormRunner(oldRunner);
}
