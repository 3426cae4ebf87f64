// Busy mode, the elapsed-time clock and the stop button.
#include "frmMain.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"
#include "shell/Taskbar.h"
#include "update/Http.h"
#include "Func.h"
#include "shell/QtTranslation.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

namespace {
bool HasRows(QTreeView *v)
{
    return v->model() && v->model()->rowCount() > 0;
}

// Every control of the page control, except the picture panel and its two buttons.
// Containers are walked, not switched, so that the exceptions inside them keep their state.
void SetPagesEnabled(QWidget *w, bool enabled)
{
    for (QObject *o : w->children()) {
        auto *c = qobject_cast<QWidget *>(o);
        if (!c || c->inherits("QScrollBar") || c->inherits("QTabBar"))
            continue;
        const QString n = c->objectName();
        if (n == QLatin1String("MainPanel") || n == QLatin1String("btnImgPrev") || n == QLatin1String("btnImgNext"))
            continue;
        const bool leaf = c->inherits("QAbstractButton") || c->inherits("QComboBox") || c->inherits("QLineEdit")
            || c->inherits("QAbstractSpinBox") || c->inherits("QLabel") || c->inherits("QAbstractSlider")
            || c->inherits("QProgressBar") || (c->inherits("QAbstractScrollArea") && !c->inherits("QScrollArea"));
        if (leaf)
            c->setEnabled(enabled);
        else
            SetPagesEnabled(c, enabled);
    }
}
} // namespace

// EnableUI on the window; installed by the window's constructor.
void WindowEnableUI(bool enabled)
{
    TMainForm *f = MainForm;
    if (!f)
        return;
    const bool catalog = f->catalogMode();
    if (!enabled) {
        SetTr(f->lblETA, "text", "TMainForm", QStringLiteral("00:00:00")); // a time: the same in every language
        f->mmoLog->hide();
        f->mmoLog->clear();
    }
    f->etaSeconds = 0;
    if (catalog) {
        f->MainPanel->setVisible(false);
        f->vtCat->setVisible(enabled && HasRows(f->vtCat));
    } else {
        f->vtCat->setVisible(false);
        f->MainPanel->setVisible(enabled && HasRows(f->lvGames));
    }
    // Idle bars are empty: a maximum of 0 left by a pass over nothing would draw the busy bar.
    for (QProgressBar *bar : {f->prbBar, f->prbBar2}) {
        if (bar->maximum() <= bar->minimum())
            bar->setMaximum(bar->minimum() + 1);
        bar->setValue(bar->minimum());
    }
    if (f->taskbar)
        f->taskbar->setProgress(0, 0);
    if (enabled)
        f->tmrETA->stop();
    else
        f->tmrETA->start();

    for (QWidget *w : std::initializer_list<QWidget *>{f->rbArchive, f->rbFiles, f->rbFav, f->rbCat, f->cbbPlatform,
             f->cbbPublisher, f->cbbYear, f->cbbSearch, f->cbbSearch2, f->chkShowOnSel, f->btnSearch, f->btnClear,
             f->lblSearch, f->lblSearch2, f->lblYear, f->lblPublisher, f->btnHide})
        w->setEnabled(enabled);
    const bool sizeOn = enabled && !catalog;
    for (QWidget *w : std::initializer_list<QWidget *>{f->cbbSize, f->edtSize, f->lblSize, f->chkFilterFiles})
        w->setEnabled(sizeOn);

    for (int i = 0; i < f->tpMain->count(); ++i)
        SetPagesEnabled(f->tpMain->widget(i), enabled);

    f->btnPlay->setEnabled(!catalog);
    const bool nesOn = enabled && !catalog && SelectedPlatform(f->cbbPlatform) == 1;
    for (QWidget *w : std::initializer_list<QWidget *>{f->cbbNESMapper, f->cbbNESPRG, f->cbbNESCHR, f->lblNESMapper,
             f->lblNESPRG, f->lblNESCHR})
        w->setEnabled(nesOn);
    f->btnStop->setEnabled(!enabled);
    f->tpMain->repaint();
    ProcessMessages();
}

void TMainForm::btnStopClick()
{
    StopFlag = true;
    AbortFetches();
    EnableUI(true);
}

void TMainForm::tmrETATimer()
{
    ++etaSeconds;
    SetTr(lblETA, "text", "TMainForm", SecToTime(etaSeconds));
    ProcessMessages();
}
