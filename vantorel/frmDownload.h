#pragma once
// The download dialog of the update: what is being done, a bar, and "Отмена", which stops the
// download (the program goes on without the update) and hides the dialog.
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
    // A transfer's progress on prbDownload and lblInfo; it stops once "Отмена" was pressed.
    HttpProgress Progress();
    bool Cancelled() const { return cancelled_; }

    void btnCancelClick();

private:
    bool cancelled_ = false;
};
