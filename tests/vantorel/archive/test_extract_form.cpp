/*
 * Tests the extract options dialog on its own: its controls and captions, how Prepare shows or
 * hides the no-support and delete boxes, how options pass to and from the settings, and that
 * cancelling sets StopFlag. The fixture swaps in an ini file inside a temporary folder and puts
 * the previous settings back in TearDown. Later tests check how the main form's second progress
 * bar scales large sizes and how the 7z switches are reset to their defaults.
 */
#include "Func.h"
#include "frmExtract.h"
#include "shell/Settings.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class ExtractForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // The current settings object is moved aside and restored in TearDown. Setting
        // ParamsLoaded lets the form write clicks into the ini file.
        saved = std::move(SettingsFile);
        SettingsFile = std::make_unique<IniFile>(tmp.filePath("p.ini"));
        ParamsLoaded = true;
        StopFlag = false;
    }
    void TearDown() override
    {
        SettingsFile = std::move(saved);
        ParamsLoaded = false;
        StopFlag = false;
    }
    QTemporaryDir tmp;
    std::unique_ptr<IniFile> saved;
};

TEST_F(ExtractForm, ControlsAndCaptions)
{
    TExtractForm f;
    const std::pair<const char *, const char *> boxes[] = {
        {"chkExtractDivide", "Разбивать на поддиректории, если количество файлов превышает:"},
        {"chkExtractNoForOne", "Не создавать поддиректорию с именем архива для  одного файла"},
        {"chkExtractSubDir", "Создать поддиректорию с именем архива"},
        {"chkExtractAlphabet", "Создать и разложить на поддиректории в алфавитном порядке"},
        {"chkExtractNoSup", "Не извлекать файлы мапперы которых не поддерживаются (Everdrive N8)"},
        {"chkDelete", "Удалить эти файлы перед извлечением?"},
    };
    for (const auto &[name, caption] : boxes) {
        auto *b = f.findChild<QCheckBox *>(name);
        ASSERT_TRUE(b) << name;
        EXPECT_EQ(b->text(), QString::fromUtf8(caption));
    }
    // Exactly six check boxes exist, each one named in the table above.
    EXPECT_EQ(f.findChildren<QCheckBox *>().size(), 6);
    ASSERT_TRUE(f.findChild<QSpinBox *>("edtExtractDivide"));
    EXPECT_EQ(f.findChild<QLabel *>("lblDelete")->text(), "В указанной директории обнаружены файлы !!!");
    EXPECT_EQ(f.findChild<QPushButton *>("btnExtract")->text(), "Извлечь");
    EXPECT_EQ(f.findChild<QPushButton *>("btnExtractCancel")->text(), "Отмена");
}

TEST_F(ExtractForm, OptionsComeFromAndGoToTheSettings)
{
    SettingsFile->WriteBool("settings", "chkExtractSubDir", true);
    SettingsFile->WriteBool("settings", "chkExtractNoSup", true);
    SettingsFile->WriteInteger("settings", "ExtractDivide", 100);

    TExtractForm f;
    // The first flag shows the no-support box and the second shows the delete label and box, as
    // the checks for g below confirm in reverse.
    f.Prepare(false, true);
    EXPECT_TRUE(f.chkExtractSubDir->isChecked());
    EXPECT_FALSE(f.chkExtractDivide->isChecked());
    EXPECT_EQ(f.edtExtractDivide->value(), 100);
    EXPECT_FALSE(f.chkExtractNoSup->isVisibleTo(&f));
    EXPECT_TRUE(f.lblDelete->isVisibleTo(&f));
    EXPECT_TRUE(f.chkDelete->isVisibleTo(&f));

    f.chkExtractDivide->click();
    f.chkExtractSubDir->click();
    f.edtExtractDivide->setValue(7);
    // The clicks and the spin value are already in the settings when StoredOptions reads them.
    // Divide is now on, the subdirectory box is off, and no-support stays on from its stored
    // value.
    const TCFG o = TExtractForm::StoredOptions();
    EXPECT_EQ(o.b, (TBoolArr{true, false, false, false, true}));
    EXPECT_EQ(o.n, 7);

    TExtractForm g;
    g.Prepare(true, false);
    EXPECT_TRUE(g.chkExtractNoSup->isVisibleTo(&g));
    EXPECT_FALSE(g.lblDelete->isVisibleTo(&g));
    EXPECT_FALSE(g.chkDelete->isVisibleTo(&g));

    // before the settings are loaded nothing is written
    ParamsLoaded = false;
    g.chkExtractAlphabet->click();
    EXPECT_FALSE(SettingsFile->ReadBool("settings", "chkExtractAlphabet", false));
}

TEST_F(ExtractForm, CancelRaisesTheStopFlag)
{
    TExtractForm f;
    f.Prepare(false, false);
    f.btnExtract->click();
    // Extract accepts the dialog without touching StopFlag, while Cancel rejects it and raises
    // StopFlag.
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_FALSE(StopFlag);
    f.btnExtractCancel->click();
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_TRUE(StopFlag);
}

#include "archive/ArchiveWindow.h"
#include "archive/Extract.h"
#include "frmMain.h"
#include <QProgressBar>

TEST(ArchiveProgressBar, LargeSizesAreScaledOntoTheSecondBar)
{
    TMainForm form;
    TMainForm *old = MainForm;
    MainForm = &form;
    // 4·2^32 and 3·2^32 are too large for the bar, so both are divided by 2^24, giving 1024 and
    // 768 and keeping the 3:4 ratio.
    ArchiveProgress(qint64(3) << 32, qint64(4) << 32);
    EXPECT_EQ(form.prbBar2->maximum(), 1024); // 2^34 shifted three times
    EXPECT_EQ(form.prbBar2->value(), 768);
    // Small sizes are set unchanged.
    ArchiveProgress(10, 200);
    EXPECT_EQ(form.prbBar2->maximum(), 200);
    EXPECT_EQ(form.prbBar2->value(), 10);
    MainForm = old;

    QProgressBar download;
    // ArchiveProgress2 sets the bar it is given directly.
    ArchiveProgress2(&download, 5, 10);
    EXPECT_EQ(download.maximum(), 10);
    EXPECT_EQ(download.value(), 5);
}

#include "archive/ArchiveWindow.h"
#include <QLineEdit>

TEST_F(ExtractForm, DefaultSwitchesGoBackIntoTheBoxAndTheSetting)
{
    QLineEdit edt;
    edt.setText("a -tzip");
    // Replaces the text in the box with the default switches and also stores them under KM7zArgs.
    Reset7zArgs(&edt);
    EXPECT_EQ(edt.text(), Default7zArgs());
    EXPECT_EQ(SettingsFile->ReadString("settings", "KM7zArgs", ""), Default7zArgs());
}
