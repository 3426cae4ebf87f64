#pragma once
// The DOSBox settings dialog: one group per section of the shared configuration file, one
// control per key (named after section and key), and the [autoexec] lines.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TDOSBoxForm : public QDialog {
    Q_OBJECT
public:
    explicit TDOSBoxForm(QWidget *parent = nullptr);

    void ReadDOSBoxConf();
    void WriteDOSBoxConf();
    void btn1Click();
    void btnCancelClick();
    void btnDefClick();

    QPlainTextEdit *mmoAUTOEXEC = nullptr;
    QPushButton *btn1 = nullptr, *btnCancel = nullptr, *btnDef = nullptr;

private:
    void setValue(const QString &control, const QString &value);
    QString value(const QString &control) const;
};
