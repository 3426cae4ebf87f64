#pragma once
// The download dialog of the update: what is being done, a bar, and a button that only hides
// the dialog (the transfer and the install go on).
#include "update/Http.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class TDownloadForm : public QDialog {
    Q_OBJECT
public:
    explicit TDownloadForm(QWidget *parent = nullptr);

    QLabel *lblInfo = nullptr;
    QProgressBar *prbDownload = nullptr;
    QPushButton *btnCancel = nullptr;

    // Shows the dialog centred over its parent (the screen when it has none).
    void ShowCentred();
    // A transfer's progress on prbDownload and lblInfo.
    HttpProgress Progress();

    void btnCancelClick();
};
