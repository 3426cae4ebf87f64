// "Импорт метаданных": the user picks a platform on the maintenance menu, then the list files.
#include "sync/MetaMenu.h"

#include "Func.h"
#include "frmMain.h"
#include "shell/Dialogs.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"
#include "shell/Workers.h"
#include "sync/MetaImport.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace {
QString MetaMenuTr(const char *text) { return QCoreApplication::translate("MetaImport", text); }

void ImportMetaClick(TMainForm *form, int platform)
{
    const QStringList files = AskOpenFiles(form, MetaMenuTr("Метаданные: %1").arg(SysName(platform)), AppDir,
                                           MetaMenuTr("DAT files (*.dat);;Все файлы (*)"));
    if (files.isEmpty())
        return;
    StopFlag = false;
    TWindowLoop pass(form);
    EnableUI(false);
    TStatusTick tick;
    TMetaImport r;
    const bool ok = Guard("ImportMetadata", [&] {
        r = ImportMetadata(files, platform, [&](const QString &file) {
            ShowStatus(MetaMenuTr("Метаданные: %1> %2").arg(SysCode(platform), file));
            if (tick.due())
                ProcessMessages();
        });
    });
    EnableUI(true);
    if (!ok || pass.closing())
        return;
    QString text = MetaMenuTr("Метаданные, %1: игр в файлах: %2, добавлено записей: %3, дополнено: %4")
                       .arg(SysCode(platform))
                       .arg(r.games)
                       .arg(r.added)
                       .arg(r.completed);
    if (StopFlag)
        text += QStringLiteral("\r\n") + MetaMenuTr("Прервано пользователем: ничего не записано.");
    else if (r.games == 0)
        text += QStringLiteral("\r\n")
            + MetaMenuTr("В выбранных файлах не найдено ни одной игры (блоков game или machine): выберите списки метаданных.");
    else if (r.withInfo == 0)
        text += QStringLiteral("\r\n") + MetaMenuTr("Ни у одной игры нет ни ключа (comment, name, crc, serial), ни данных.");
    ShowMsg(text, MetaMenuTr("Импорт метаданных"), MB_ICONINFORMATION);
}
} // namespace

void AddMetaImportMenu(TMainForm *form, QMenu *menu)
{
    QMenu *m = menu->addMenu(MetaMenuTr("Импорт метаданных"));
    m->setObjectName(QStringLiteral("miImportMeta"));
    for (int id = 1; id <= PlatformCount; ++id) {
        QAction *a = m->addAction(PlatformIcon(id), SysName(id));
        a->setObjectName(QStringLiteral("miImportMeta") + QString::number(id));
        QObject::connect(a, &QAction::triggered, m, [form, id] { ImportMetaClick(form, id); });
    }
}
