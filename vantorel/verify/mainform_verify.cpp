// "Проверка по DAT" on the maintenance menu, and the DAT filter of the list group.
#include "frmMain.h"
#include "shell/Dialogs.h"
#include "shell/Platforms.h"
#include "shell/QtTranslation.h"
#include "shell/Reporting.h"
#include "verify/DatVerify.h"
#include "verify/frmDatCheck.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <algorithm>

namespace {
// The platforms offered: every platform with titles in the catalog, and those with DATs chosen.
QVector<int> DatPlatforms()
{
    QVector<int> out;
    TSQLiteTable t = GamesDB.GetTable(QStringLiteral("SELECT DISTINCT platform FROM games_7z ORDER BY platform"));
    for (; !t.Eof(); t.Next())
        if (!SysCode(int(t.FieldAsInteger(0))).isEmpty())
            out << int(t.FieldAsInteger(0));
    for (int id = 1; id <= PlatformCount; ++id)
        if (!out.contains(id) && !StoredDatFiles(id).isEmpty())
            out << id;
    std::sort(out.begin(), out.end());
    return out;
}

void ShowDatCheck(TMainForm *f)
{
    Guard("ShowDatCheck", [&] {
        TfrmDatCheck form(DatPlatforms(), f);
        RunForm(form);
        // the list shows the new verdicts (and names) at once
        if (form.Changed())
            f->ShowFiles();
    });
}

// The filter beside the others of the list group: third row, after the NES filters.
void AddDatFilter(TMainForm *f)
{
    QGridLayout *grid = nullptr;
    for (QGridLayout *g : f->grpGames->findChildren<QGridLayout *>())
        if (g->indexOf(f->cbbSize) >= 0)
            grid = g;
    if (!grid)
        return;
    auto *label = new QLabel(QCoreApplication::translate("DatCheck", "DAT:"), f->grpGames);
    label->setObjectName(QStringLiteral("lblDat"));
    auto *box = new QComboBox(f->grpGames);
    box->setObjectName(QStringLiteral("cbbDat"));
    QStringList sources;
    for (const TDatFilterEntry &e : DatFilterEntries()) {
        box->addItem(e.caption, e.state);
        sources << e.source;
    }
    // the entries and the hint follow a language switch
    SetTr(box, "items", "DatCheck", sources.join(QLatin1Char('\n')));
    SetTr(box, "toolTip", "DatCheck", QString::fromUtf8(QT_TRANSLATE_NOOP("DatCheck", "Состояние по последней проверке по DAT")));
    grid->addWidget(label, 2, 6);
    grid->addWidget(box, 2, 7);
    QObject::connect(f->btnClear, &QPushButton::clicked, box, [box] { box->setCurrentIndex(0); });
}
} // namespace

void SetupDatCheck(TMainForm *f, QMenu *menu)
{
    QAction *a = menu->addAction(QString());
    SetTr(a, "text", "DatCheck", QString::fromUtf8(QT_TRANSLATE_NOOP("DatCheck", "Проверка по DAT")));
    a->setObjectName(QStringLiteral("miDatCheck"));
    QObject::connect(a, &QAction::triggered, f, [f] { ShowDatCheck(f); });
    AddDatFilter(f);
}
