// Platform page and the three platform selectors.
#include "frmMain.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"
#include "Func.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace {
QString EmuCaption(int id)
{
    // Only id 6 gets " / SEGA CD" on the emulator box, so adding and removing both go through here
    // to build the same caption.
    return id == 6 ? SysName(6) + QStringLiteral(" / SEGA CD") : SysName(id);
}

void RemoveByCaption(QComboBox *box, const QString &caption)
{
    const int i = box->findText(caption, Qt::MatchExactly);
    // A caption missing from the box throws, so a box that has drifted out of step with the check
    // boxes is reported rather than ignored.
    if (i < 0)
        throw EVantorel(QCoreApplication::translate("TMainForm", "Платформы «%1» нет в списке").arg(caption));
    box->removeItem(i);
}
} // namespace

void TMainForm::chkChooseConsoleClick(QCheckBox *box)
{
    Guard("chkChooseConsoleClick", [&] {
        // The check box's "Tag" property holds its platform id.
        const int id = box->property("Tag").toInt();
        const bool on = box->isChecked();
        // The setting is written only once a profile is loaded, so ReadParams ticking boxes does
        // not write back what it just read.
        if (ParamsLoaded && onSettingChanged)
            onSettingChanged(box->objectName(), on ? QStringLiteral("1") : QStringLiteral("0"));
        if (on) {
            AddPlatformEntry(cbbPlatform, SysName(id), id);
            AddPlatformEntry(cbbStartPlatform, SysName(id), id);
            // Id 10 is skipped for cbbEmuSys in both branches, keeping adds and removes symmetric.
            if (id != 10)
                AddPlatformEntry(cbbEmuSys, EmuCaption(id), id);
        } else {
            RemoveByCaption(cbbPlatform, SysName(id));
            RemoveByCaption(cbbStartPlatform, SysName(id));
            if (id != 10)
                RemoveByCaption(cbbEmuSys, EmuCaption(id));
        }
        // The picture's second argument is true when the box is unchecked.
        if (auto *img = tsPlatforms->findChild<QLabel *>(QStringLiteral("imgSys") + SysCode(id)))
            img->setPixmap(PlatformPicture(id, !on));
    });
}

void TMainForm::imgSysClick(int id)
{
    Guard("imgSysClick", [&] {
        auto *chk = tsPlatforms->findChild<QCheckBox *>(QStringLiteral("chkChoose") + SysCode(id));
        if (!chk)
            throw EVantorel(QCoreApplication::translate("TMainForm", "нет флажка платформы %1").arg(id));
        chk->setChecked(!chk->isChecked());
    });
}

namespace {
// The remembered caption, or a neighbour when it is gone.
void SelectCaption(QComboBox *box, const QString &caption)
{
    int i = box->findText(caption, Qt::MatchExactly);
    if (i < 0)
        i = box->count() > 1 ? 1 : 0;
    box->setCurrentIndex(i);
}
} // namespace

void TMainForm::FillAllPlatformsForCatalog()
{
    const QString remembered = cbbPlatform->currentText();
    platformBoxShowsAll = true;
    // Signals stay blocked during the clear and refill, so no selection handlers see the
    // intermediate states, and the earlier blocking state is restored afterwards.
    const bool blocked = cbbPlatform->blockSignals(true);
    cbbPlatform->clear();
    AddPlatformEntry(cbbPlatform, QStringLiteral("All Systems"), 0);
    for (int id = 1; id <= 22; ++id)
        AddPlatformEntry(cbbPlatform, SysName(id), id);
    SelectCaption(cbbPlatform, remembered);
    cbbPlatform->blockSignals(blocked);
}

void TMainForm::RestoreCheckedPlatforms()
{
    // Only undoes FillAllPlatformsForCatalog, so it does nothing unless that ran since the last
    // restore.
    if (!platformBoxShowsAll)
        return;
    platformBoxShowsAll = false;
    const QString remembered = cbbPlatform->currentText();
    const bool blocked = cbbPlatform->blockSignals(true);
    cbbPlatform->clear();
    AddPlatformEntry(cbbPlatform, QStringLiteral("All Systems"), 0);
    // Platform-page order, taking only platforms whose check box is ticked.
    for (int id : PlatformPageOrder()) {
        auto *chk = tsPlatforms->findChild<QCheckBox *>(QStringLiteral("chkChoose") + SysCode(id));
        if (chk && chk->isChecked())
            AddPlatformEntry(cbbPlatform, SysName(id), id);
    }
    SelectCaption(cbbPlatform, remembered);
    cbbPlatform->blockSignals(blocked);
}
