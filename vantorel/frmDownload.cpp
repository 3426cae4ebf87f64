/*
 * Builds the download dialog (label, bar and cancel button), places it over its owner window, and
 * hands out a progress object for a transfer. Progress() starts from BarProgress on the bar and
 * label and adds a stop test that reads the flag btnCancelClick sets. Pressing cancel sets that
 * flag and hides the dialog, so a transfer that polls `stopped` ends.
 */
#include "frmDownload.h"

#include "update/UpdateWindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TDownloadForm::TDownloadForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DownloadForm"));
    setWindowTitle(QStringLiteral("Download"));
    auto *col = new QVBoxLayout(this);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    prbDownload = new QProgressBar(this);
    prbDownload->setObjectName(QStringLiteral("prbDownload"));
    btnCancel = new QPushButton(tr("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    col->addWidget(lblInfo);
    col->addWidget(prbDownload);
    col->addWidget(btnCancel, 0, Qt::AlignHCenter);
    connect(btnCancel, &QPushButton::clicked, this, &TDownloadForm::btnCancelClick);
    setFixedSize(400, 120);
}

void TDownloadForm::ShowCentred()
{
    // The owner's whole top-level window is used, not just the parent widget. With neither an
    // owner nor a primary screen the area stays invalid, and the dialog is shown wherever the
    // window system puts it.
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    QRect area;
    if (owner)
        area = owner->frameGeometry();
    else if (const QScreen *s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
    show();
}

HttpProgress TDownloadForm::Progress()
{
    HttpProgress p = BarProgress(prbDownload, lblInfo);
    QPointer<TDownloadForm> self(this);
    // QPointer makes the test report "stopped" once the dialog is destroyed, instead of reading a
    // dangling pointer.
    p.stopped = [self] { return !self || self->cancelled_; };
    return p;
}

void TDownloadForm::btnCancelClick()
{
    cancelled_ = true;
    hide();
}
