// Steps the window calls that belong to subsystems still to come. Each does nothing until its
// subsystem defines it in its own folder (and removes it here).
#include "frmMain.h"
#include "nes/NesWindow.h"
#include "shell/Platforms.h"

#include <QModelIndex>
#include <QTreeView>

void TMainForm::cbbEmuSysSelect() {}                            // launch/
void TMainForm::ShowEmulsMenu(int) {}                           // launch/
void TMainForm::AddFav() {}                                     // catalog/

// nes/ fills the lists; the window names the three of them.
void TMainForm::ShowMapper() { FillNesFilterLists(cbbNESMapper, cbbNESPRG, cbbNESCHR); }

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
