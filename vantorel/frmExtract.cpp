/*
 * The extraction options dialog. Each checkbox's object name is also its key in the settings
 * section. Prepare loads all boxes and the split count from settings before the dialog is shown,
 * and each click or count change is written back at once once ParamsLoaded is set. StoredOptions
 * reads the same keys without any dialog. Extract accepts; cancel also raises StopFlag.
 */
#include "frmExtract.h"
#include "shell/Reporting.h"
#include "shell/Settings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Order of TCFG.b.
const char *const kOptionBoxes[] = {"chkExtractDivide", "chkExtractNoForOne", "chkExtractSubDir",
                                    "chkExtractAlphabet", "chkExtractNoSup"};

// The object name set here is the settings key the checkbox is read from and written to.
template <class T>
T *named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

bool ReadBoolSetting(const QString &key)
{
    // Gives false when there is no settings file or the key is absent.
    return SettingsFile && SettingsFile->ReadBool(SettingsSection(), key, false);
}

} // namespace

TExtractForm::TExtractForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExtractForm"));
    setWindowTitle(tr("Извлечение"));
    auto *col = new QVBoxLayout(this);

    auto *divideRow = new QHBoxLayout;
    chkExtractDivide = named(new QCheckBox(
        tr("Разбивать на поддиректории, если количество файлов превышает:"), this), "chkExtractDivide");
    edtExtractDivide = named(new QSpinBox(this), "edtExtractDivide");
    // Files per subfolder: from 1 to 1,000,000, 254 until Prepare loads the stored value.
    edtExtractDivide->setRange(1, 1000000);
    edtExtractDivide->setValue(254);
    divideRow->addWidget(chkExtractDivide);
    divideRow->addWidget(edtExtractDivide);
    divideRow->addStretch();
    col->addLayout(divideRow);

    chkExtractNoForOne = named(new QCheckBox(
        tr("Не создавать поддиректорию с именем архива для  одного файла"), this), "chkExtractNoForOne");
    chkExtractSubDir = named(new QCheckBox(tr("Создать поддиректорию с именем архива"), this),
                             "chkExtractSubDir");
    chkExtractAlphabet = named(new QCheckBox(
        tr("Создать и разложить на поддиректории в алфавитном порядке"), this), "chkExtractAlphabet");
    chkExtractNoSup = named(new QCheckBox(
        tr("Не извлекать файлы мапперы которых не поддерживаются (Everdrive N8)"), this), "chkExtractNoSup");
    for (QCheckBox *b : {chkExtractNoForOne, chkExtractSubDir, chkExtractAlphabet, chkExtractNoSup})
        col->addWidget(b);

    lblDelete = named(new QLabel(tr("В указанной директории обнаружены файлы !!!"), this), "lblDelete");
    lblDelete->setStyleSheet(QStringLiteral("color: red;"));
    chkDelete = named(new QCheckBox(tr("Удалить эти файлы перед извлечением?"), this), "chkDelete");
    col->addWidget(lblDelete);
    col->addWidget(chkDelete);

    auto *buttons = new QHBoxLayout;
    btnExtract = named(new QPushButton(tr("Извлечь"), this), "btnExtract");
    btnExtractCancel = named(new QPushButton(tr("Отмена"), this), "btnExtractCancel");
    btnExtract->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(btnExtract);
    buttons->addWidget(btnExtractCancel);
    col->addLayout(buttons);

    for (QCheckBox *b : {chkExtractDivide, chkExtractNoForOne, chkExtractSubDir, chkExtractAlphabet, chkExtractNoSup,
                         chkDelete})
        connect(b, &QCheckBox::clicked, this, [this, b] { chkClick(b); });
    connect(edtExtractDivide, &QSpinBox::valueChanged, this, &TExtractForm::edtExtractDivideChange);
    connect(btnExtract, &QPushButton::clicked, this, &TExtractForm::btnExtractClick);
    connect(btnExtractCancel, &QPushButton::clicked, this, &TExtractForm::btnExtractCancelClick);
}

void TExtractForm::Prepare(bool nes, bool folderHoldsData)
{
    // findChildren returns every checkbox, chkDelete included, so its stored state is loaded too.
    for (QCheckBox *b : findChildren<QCheckBox *>())
        b->setChecked(ReadBoolSetting(b->objectName()));
    {
        // Blocks valueChanged so that loading the count does not write it straight back through
        // edtExtractDivideChange. The checkboxes need no blocker because setChecked does not emit
        // clicked.
        const QSignalBlocker quiet(edtExtractDivide);
        edtExtractDivide->setValue(SettingsFile ? SettingsFile->ReadInteger(SettingsSection(),
                                                                             QStringLiteral("ExtractDivide"), 254)
                                                : 254);
    }
    // The unsupported-mapper option is shown only for NES; the delete prompt appears only when the
    // target folder already holds files.
    chkExtractNoSup->setVisible(nes);
    lblDelete->setVisible(folderHoldsData);
    chkDelete->setVisible(folderHoldsData);
}

TCFG TExtractForm::StoredOptions()
{
    TCFG o;
    // o.b follows kOptionBoxes, so b[0] is divide and b[4] is the unsupported-mapper option;
    // chkDelete is not part of it.
    for (const char *name : kOptionBoxes)
        o.b << ReadBoolSetting(QLatin1String(name));
    o.n = SettingsFile ? SettingsFile->ReadInteger(SettingsSection(), QStringLiteral("ExtractDivide"), 254) : 254;
    return o;
}

void TExtractForm::chkClick(QCheckBox *box)
{
    Guard("chkClick", [&] {
        // Nothing is written before ParamsLoaded is set or without a settings file.
        if (ParamsLoaded && SettingsFile)
            SettingsFile->WriteBool(SettingsSection(), box->objectName(), box->isChecked());
    });
}

void TExtractForm::edtExtractDivideChange(int value)
{
    Guard("edtChange", [&] {
        if (ParamsLoaded && SettingsFile)
            SettingsFile->WriteInteger(SettingsSection(), QStringLiteral("ExtractDivide"), value);
    });
}

void TExtractForm::btnExtractClick() { accept(); }

void TExtractForm::btnExtractCancelClick()
{
    // StopFlag is raised before reject, so the caller sees it when exec returns.
    StopFlag = true;
    reject();
}
