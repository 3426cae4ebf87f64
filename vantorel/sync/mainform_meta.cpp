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
QString Tr(const char *text) { return QCoreApplication::translate("MetaImport", text); }

void ImportMetaClick(TMainForm *form, int platform)
{
    const QStringList files = AskOpenFiles(form, Tr("Метаданные: %1").arg(SysName(platform)), AppDir,
                                           Tr("DAT files (*.dat);;Все файлы (*)"));
    if (files.isEmpty())
        return;
    StopFlag = false;
    TWindowLoop pass(form);
    EnableUI(false);
    TStatusTick tick;
    TMetaImport r;
    const bool ok = Guard("ImportMetadata", [&] {
        r = ImportMetadata(files, platform, [&](const QString &file) {
            ShowStatus(Tr("Метаданные: %1> %2").arg(SysCode(platform), file));
            if (tick.due())
                ProcessMessages();
        });
    });
    EnableUI(true);
    if (!ok || pass.closing())
        return;
    QString text = Tr("Метаданные, %1: игр в файлах: %2, добавлено записей: %3, дополнено: %4")
                       .arg(SysCode(platform))
                       .arg(r.games)
                       .arg(r.added)
                       .arg(r.completed);
    if (StopFlag)
        text += QStringLiteral("\r\n") + Tr("Прервано пользователем: ничего не записано.");
    else if (r.games == 0)
        text += QStringLiteral("\r\n")
            + Tr("В выбранных файлах не найдено ни одной игры (блоков game или machine): выберите списки метаданных.");
    else if (r.withInfo == 0)
        text += QStringLiteral("\r\n") + Tr("Ни у одной игры нет ни ключа (comment, name, crc, serial), ни данных.");
    ShowMsg(text, Tr("Импорт метаданных"), MB_ICONINFORMATION);
}
} // namespace

void AddMetaImportMenu(TMainForm *form, QMenu *menu)
{
    QMenu *m = menu->addMenu(Tr("Импорт метаданных"));
    m->setObjectName(QStringLiteral("miImportMeta"));
    for (int id = 1; id <= PlatformCount; ++id) {
        QAction *a = m->addAction(PlatformIcon(id), SysName(id));
        a->setObjectName(QStringLiteral("miImportMeta") + QString::number(id));
        QObject::connect(a, &QAction::triggered, m, [form, id] { ImportMetaClick(form, id); });
    }
}
