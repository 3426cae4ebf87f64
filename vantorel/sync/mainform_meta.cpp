// "Импорт метаданных": the user picks a platform on the maintenance menu, then the list files.
#include "sync/MetaMenu.h"

#include "Func.h"
#include "frmMain.h"
#include "shell/Dialogs.h"
#include "shell/Platforms.h"
#include "shell/QtTranslation.h"
#include "shell/Reporting.h"
#include "shell/Workers.h"
#include "sync/MetaImport.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace {
// Runs one import for the chosen platform: asks for files, disables the window's controls while
// ImportMetadata runs under Guard, then shows the counts. It returns without a message when no
// file is picked, when the guarded call fails, or when pass.closing() is true.
void ImportMetaClick(TMainForm *form, int platform)
{
    const QStringList files = AskOpenFiles(form, QCoreApplication::translate("MetaImport", "Метаданные: %1").arg(SysName(platform)), AppDir,
                                           QCoreApplication::translate("MetaImport", "DAT files (*.dat);;Все файлы (*)"));
    if (files.isEmpty())
        return;
    // Cleared before the run, so a stop left over from an earlier pass does not end this one; it
    // is read again afterwards to choose the message.
    StopFlag = false;
    TWindowLoop pass(form);
    EnableUI(false);
    TStatusTick tick;
    TMetaImport r;
    const bool ok = Guard("ImportMetadata", [&] {
        // The callback runs once per file. The status line is updated every time, but pending
        // events are handled only when the tick is due, so the window and its stop button stay
        // live without a repaint for each file.
        r = ImportMetadata(files, platform, [&](const QString &file) {
            ShowStatus(QCoreApplication::translate("MetaImport", "Метаданные: %1> %2").arg(SysCode(platform), file));
            if (tick.due())
                ProcessMessages();
        });
    });
    // Turned back on before the early return, so a failed import or a closing window does not
    // leave the controls disabled.
    EnableUI(true);
    if (!ok || pass.closing())
        return;
    QString text = QCoreApplication::translate("MetaImport", "Метаданные, %1: игр в файлах: %2, добавлено записей: %3, дополнено: %4")
                       .arg(SysCode(platform))
                       .arg(r.games)
                       .arg(r.added)
                       .arg(r.completed);
    // At most one extra line is added, checked in this order: a user stop comes before "no games",
    // which comes before "no keys or data".
    if (StopFlag)
        text += QStringLiteral("\r\n") + QCoreApplication::translate("MetaImport", "Прервано пользователем: ничего не записано.");
    else if (r.games == 0)
        text += QStringLiteral("\r\n")
            + QCoreApplication::translate("MetaImport", "В выбранных файлах не найдено ни одной игры (блоков game или machine): выберите списки метаданных.");
    else if (r.withInfo == 0)
        text += QStringLiteral("\r\n") + QCoreApplication::translate("MetaImport", "Ни у одной игры нет ни ключа (comment, name, crc, serial), ни данных.");
    ShowMsg(text, QCoreApplication::translate("MetaImport", "Импорт метаданных"), MB_ICONINFORMATION);
}
} // namespace

// Adds a submenu with one action for each platform id from 1 to PlatformCount; each action
// captures its own id and starts the import for that platform.
void AddMetaImportMenu(TMainForm *form, QMenu *menu)
{
    QMenu *m = menu->addMenu(QString());
    m->setObjectName(QStringLiteral("miImportMeta"));
    // the submenu's caption follows a language switch
    SetTr(m, "title", "MetaImport", QString::fromUtf8(QT_TRANSLATE_NOOP("MetaImport", "Импорт метаданных")));
    for (int id = 1; id <= PlatformCount; ++id) {
        QAction *a = m->addAction(PlatformIcon(id), SysName(id));
        // Names such as miImportMeta3 let each action be found by its object name.
        a->setObjectName(QStringLiteral("miImportMeta") + QString::number(id));
        QObject::connect(a, &QAction::triggered, m, [form, id] { ImportMetaClick(form, id); });
    }
}
