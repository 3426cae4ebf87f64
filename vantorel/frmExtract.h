#pragma once
// The extraction options dialog of the archive list's extract command.
#include "Func.h"
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

class TExtractForm : public QDialog {
    Q_OBJECT
public:
    explicit TExtractForm(QWidget *parent = nullptr);

    QCheckBox *chkExtractDivide = nullptr;
    QSpinBox *edtExtractDivide = nullptr;
    QCheckBox *chkExtractNoForOne = nullptr;
    QCheckBox *chkExtractSubDir = nullptr;
    QCheckBox *chkExtractAlphabet = nullptr;
    QCheckBox *chkExtractNoSup = nullptr;
    QLabel *lblDelete = nullptr;
    QCheckBox *chkDelete = nullptr;
    QPushButton *btnExtract = nullptr;
    QPushButton *btnExtractCancel = nullptr;

    // Check boxes and the spin box from the settings; the Everdrive box only for NES,
    // the warning and "delete first" only when the chosen folder already holds data.
    void Prepare(bool nes, bool folderHoldsData);

    // Options as stored: b from the five option boxes in their order, n from ExtractDivide.
    static TCFG StoredOptions();

    void chkClick(QCheckBox *box);
    void edtExtractDivideChange(int value);
    void btnExtractClick();
    void btnExtractCancelClick();
};
