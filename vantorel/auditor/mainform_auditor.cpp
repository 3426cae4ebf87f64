// Auditor group handlers of the main window.
#include "auditor/KestConfig.h"
#include "Func.h"
#include "frmMain.h"
#include "shell/Dialogs.h"
#include "shell/Reporting.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>

void TMainForm::wireAuditor()
{
    if (auto *b = control<QPushButton>(QStringLiteral("btnKMDat")))
        connect(b, &QPushButton::clicked, this, [this] { btnKMDatClick(); });
}

void TMainForm::btnKMDatClick()
{
    Guard("btnKMDatClick", [&] {
        auto *platform = control<QComboBox>(QStringLiteral("cbbKMPlatform"));
        const int id = platform->currentData().toInt();
        const QString cfg = KestInfoFileName(AppDir, id);
        if (!QFileInfo(cfg).isFile()) {
            ShowMsg(QStringLiteral("\"") + QDir::toNativeSeparators(cfg) + QStringLiteral("\""),
                    QStringLiteral("Файл не найден"), MB_ICONERROR);
            return;
        }
        const QString current = ReadDatFile(cfg);
        const QString start = current.isEmpty() ? AppDir : QFileInfo(current).absolutePath();
        const QString dat = AskOpenFile(this, QStringLiteral("DAT файл для Kest") + KestCode(id), start,
                                        QStringLiteral("DAT (*.dat *.xml);;* (*)"));
        if (dat.isEmpty())
            return;
        WriteDatFile(cfg, QFileInfo(dat).absoluteFilePath());
        ShowStatus(QStringLiteral("KestInfo.cfg: DatFile=") + QFileInfo(dat).absoluteFilePath());
    });
}
