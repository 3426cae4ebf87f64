// Steps the window calls that belong to subsystems still to come. Each does nothing until its
// subsystem defines it in its own folder (and removes it here).
#include "frmMain.h"
#include "shell/Platforms.h"

#include <QTreeView>
#include "catalog/Catalog.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"

#include <QModelIndex>

bool TMainForm::CheckUpdate() { return false; }                 // update/
void TMainForm::ShowMapper() {}                                 // nes/
void TMainForm::cbbEmuSysSelect() {}                            // launch/
void TMainForm::ShowEmulsMenu(int) {}                           // launch/
void TMainForm::SetScrVisible(bool) {}                          // metadata/
void TMainForm::ResizeArt() {}                                  // metadata/
void TMainForm::ShowArtCat(const QModelIndex &) {}              // metadata/

// shell/Platforms: first "txt" of the platform's SysInfo row
QString SysInfo(int id)
{
    QString txt;
    Guard("SysInfo", [&] {
        if (!LocalDB.IsOpen())
            return;
        const TSQLiteTable t = LocalDB.GetTable(QStringLiteral("SELECT txt FROM SysInfo WHERE pl = ?"), {id});
        if (t.Count() > 0)
            txt = t.FieldAsString(0);
    });
    return txt;
}

// The list builder's hooks, as the settings loader and the window call them.
void TMainForm::GetInfo()
{
    if (onGetInfo)
        onGetInfo();
}

void TMainForm::SyncPl2Emu()
{
    if (onSyncPl2Emu)
        onSyncPl2Emu(SelectedPlatform(cbbPlatform));
}

void TMainForm::RefreshFileList()
{
    lastSelectedRow = -1;
    lvGamesSelectItem();
}

void TMainForm::ShowArt()
{
    const QModelIndex cur = lvGames->currentIndex();
    if (onShowArt && cur.isValid())
        onShowArt(cur.row());
}
