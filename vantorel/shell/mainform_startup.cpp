// Start-up steps that need the window: catalogs, profiles, settings.
#include "Func.h"
#include "frmMain.h"
#include "catalog/Catalog.h"
#include "shell/FileOps.h"
#include "shell/Platforms.h"
#include "shell/Settings.h"
#include "shell/Startup.h"
#include "update/UpdateWindow.h"

#include <QComboBox>

void StartupSteps(TMainForm &form)
{
    BindPBarProgress(&form); // downloads of the window show on its bar
    ClearTemp();
    OpenCatalogs(AppDir);
    form.cbbProfile->clear();
    MigrateSettingsFile(AppDir);
    for (int id = 1; id <= 22; ++id)
        AddPlatformEntry(form.cbbGGPlatform, SysName(id), id);
    SortPlatformBox(form.cbbGGPlatform);
    const ProfileList profiles = ListProfiles(AppDir + QStringLiteral("CFG"), WantedProfile(AppDir));
    form.cbbProfile->addItems(profiles.names);
    form.cbbProfile->setCurrentIndex(profiles.selected);
    // Without any profile file, work in "Default"; its file appears with the first write.
    if (form.cbbProfile->count() == 0) {
        form.cbbProfile->addItem(QStringLiteral("Default"));
        form.cbbProfile->setCurrentIndex(0);
    }
    OpenSettingsFile(AppDir, form.cbbProfile->currentText());
    form.ReadParams(*SettingsFile, AppDir);
}
