// Auditor group handlers of the main window.
#include "archive/ArchiveWindow.h"
#include "auditor/KestConfig.h"
#include "auditor/KestTools.h"
#include "Func.h"
#include "frmMain.h"
#include "nes/NesHeader.h"
#include "shell/Dialogs.h"
#include "shell/FileOps.h"
#include "shell/Reporting.h"
#include "shell/Taskbar.h"
#include "shell/Workers.h"
#include "shell/QtTranslation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// The platform id is the combo item's data, not its index.
int SelectedKestPlatform(const TMainForm *f)
{
    return f->control<QComboBox>(QStringLiteral("cbbKMPlatform"))->currentData().toInt();
}

// A missing button counts as unchecked, so its option goes to the worker as false.
bool IsChecked(const TMainForm *f, const char *name)
{
    auto *b = f->findChild<QAbstractButton *>(QLatin1String(name));
    return b && b->isChecked();
}

// The worker's hand-overs, on the window thread.
void KestHandOver(TMainForm *f, TKestTools &t)
{
    // Work reads the fields changed here (th_b, and sdir in case 3) after its Sync returns.
    switch (t.th_act) {
    case 0:
        f->lblInfo->setText(t.th_s);
        break;
    case 1:
        ShowStatus(t.th_s);
        break;
    case 2:
        ShowMsg(t.th_s, QStringLiteral("KestTools"), MB_ICONWARNING);
        break;
    case 3: {
        // Cleared first, so breaking out on StopFlag reads as a cancel and Work returns at its
        // step 2.
        t.th_b = false;
        if (StopFlag)
            break; // the window is closing: no question any more
        // The previous folder is offered only while it still exists.
        const QString start = QFileInfo(t.sdir).isDir() ? t.sdir : QString();
        const QString dir = AskFolder(f, QCoreApplication::translate("TMainForm", "Укажите папку с ромами %1").arg(t.code()), start);
        // An empty answer means the dialog was cancelled; sdir is then kept.
        t.th_b = !dir.isEmpty();
        if (t.th_b)
            t.sdir = dir;
        break;
    }
    case 4:
        // A negative count becomes a maximum of 0.
        f->prbBar->setMaximum(qMax(0, t.th_i));
        f->prbBar->setValue(0);
        if (f->taskbar)
            f->taskbar->setProgress(0, t.th_i);
        break;
    case 5:
        // Negative values and values above the maximum are dropped rather than stretching the bar:
        // with a maximum of 100, a line count of 120 from RunAuditor leaves the bar where it was.
        if (t.th_i >= 0 && f->prbBar->maximum() >= t.th_i) {
            f->prbBar->setValue(t.th_i);
            if (f->taskbar)
                f->taskbar->setProgress(t.th_i, f->prbBar->maximum());
        }
        break;
    case 6:
        // true enables the window's controls again, false disables them while the worker runs.
        EnableUI(t.th_b);
        break;
    case 7:
        LogError(t.th_s);
        break;
    case 8:
        ShowMsg(t.th_s, QStringLiteral("KestTools"), MB_ICONINFORMATION);
        break;
    case 9:
        // Work sends this only for platform 1, after the folder is chosen and before files are
        // counted.
        CheckUnif(t.sdir);
        break;
    default:
        break;
    }
}
} // namespace

void TMainForm::wireAuditor()
{
    // Each control may be absent from the form; it then gets no connection.
    if (auto *b = control<QPushButton>(QStringLiteral("btnKMDat")))
        connect(b, &QPushButton::clicked, this, [this] { btnKMDatClick(); });
    if (auto *b = control<QPushButton>(QStringLiteral("btnKestMerge")))
        connect(b, &QPushButton::clicked, this, [this] { btnKestMergeClick(); });
    if (auto *b = control<QPushButton>(QStringLiteral("btnKMArgsDef")))
        connect(b, &QPushButton::clicked, this, [this] { btnKMArgsDefClick(); });
    if (auto *b = control<QPushButton>(QStringLiteral("btnKMKestHelp")))
        connect(b, &QPushButton::clicked, this, [this, b] { btnKMHelpClick(b); });
    if (auto *c = control<QComboBox>(QStringLiteral("cbbKMPlatform"))) {
        connect(c, &QComboBox::currentIndexChanged, this, [this] { cbbKMPlatformSelect(); });
        // Run once here so the labels match the platform chosen at start, before any change.
        cbbKMPlatformSelect();
    }
}

void TMainForm::btnKMDatClick()
{
    Guard("btnKMDatClick", [&] {
        auto *platform = control<QComboBox>(QStringLiteral("cbbKMPlatform"));
        const int id = platform->currentData().toInt();
        const QString cfg = KestInfoFileName(AppDir, id);
        // Checked here so a missing file gives a plain message with the native path instead of
        // WriteDatFile's exception.
        if (!QFileInfo(cfg).isFile()) {
            ShowMsg(QStringLiteral("\"") + QDir::toNativeSeparators(cfg) + QStringLiteral("\""),
                    tr("Файл не найден"), MB_ICONERROR);
            return;
        }
        const QString current = ReadDatFile(cfg);
        // Starts in the current DAT's folder, or in AppDir when none is set.
        const QString start = current.isEmpty() ? AppDir : QFileInfo(current).absolutePath();
        const QString dat = AskOpenFile(this, tr("DAT файл для Kest%1").arg(KestCode(id)), start,
                                        QStringLiteral("DAT (*.dat *.xml);;* (*)"));
        if (dat.isEmpty())
            return;
        // An absolute path is stored, so the value does not depend on the folder the auditor runs
        // in.
        WriteDatFile(cfg, QFileInfo(dat).absoluteFilePath());
        ShowStatus(tr("Список известных образов для Kest%1: %2").arg(KestCode(id), QFileInfo(dat).absoluteFilePath()));
    });
}

void TMainForm::btnKestMergeClick()
{
    Guard("btnKestMergeClick", [&] {
        TKestOptions o;
        o.platform = SelectedKestPlatform(this);
        o.cmd = control<QLineEdit>(QStringLiteral("edtKMKestCMD"))->text();
        o.compress = IsChecked(this, "rbKMCompress");
        o.nonKestSet = IsChecked(this, "chkKMNonKestSet");
        o.delOrig = IsChecked(this, "chkKMDelOrig");
        o.moveTXT = IsChecked(this, "chkKMMoveTXT");
        o.args7z = control<QLineEdit>(QStringLiteral("edtKMArgs"))->text();
        // Cleared before the worker exists, so a close after this point still stops the run.
        StopFlag = false;
        // The hand-over captures this window; each Sync of the worker ends in KestHandOver.
        auto *t = new TKestTools(o, [this](TKestTools &w) { KestHandOver(this, w); });
        // The worker is deleted through the event loop once its thread has finished.
        connect(t, &QThread::finished, t, &QObject::deleteLater);
        t->Start();
    });
}

void TMainForm::cbbKMPlatformSelect()
{
    Guard("cbbKMPlatformSelect", [&] {
        // the auditor's own code ("2600" for Atari 2600): the names the run really uses
        const QString code = KestCode(SelectedKestPlatform(this));
        // The code is passed as an argument so a later retranslation still fills it in.
        SetTr(control<QCheckBox>(QStringLiteral("chkKMNonKestSet")), "text", "TMainForm", QString::fromUtf8(QT_TR_NOOP("Сжать Non Kest файлы в !NonKest%1.7z")), {code});
        control<QLabel>(QStringLiteral("lblKMKestCMD"))->setText(QStringLiteral("Kest") + code + QStringLiteral(" cmd:"));
    });
}

void TMainForm::btnKMArgsDefClick()
{
    Guard("btnKMArgsDefClick", [&] {
        control<QLineEdit>(QStringLiteral("edtKMKestCMD"))->setText(QStringLiteral("rename changes nodb"));
        for (const char *name : {"chkKMNonKestSet", "chkKMDelOrig", "chkKMMoveTXT"})
            control<QCheckBox>(QLatin1String(name))->setChecked(true);
        // setChecked on a button that is already checked emits no signal, so the handler below is
        // called directly.
        control<QRadioButton>(QStringLiteral("rbKMCompress"))->setChecked(true);
        rbKMCompressValueChanged();
    });
}

void TMainForm::btnKMHelpClick(QObject *sender)
{
    Guard("btnKMHelpClick", [&] {
        // One handler serves several buttons, told apart by object name; any other name shows the
        // auditor's help.
        const QString name = sender ? sender->objectName() : QString();
        if (name == QLatin1String("btn7zHelp")) {
            Show7zHelp(this);
            return;
        }
        if (name == QLatin1String("btn7zDef")) {
            Reset7zArgs(control<QLineEdit>(QStringLiteral("edtKMArgs")));
            return;
        }
        const int id = SelectedKestPlatform(this);
        const QString script = KestHelpScript(id);
        if (!QFileInfo(script).isFile()) {
            ShowMsg(QStringLiteral("\"") + QDir::toNativeSeparators(script) + QStringLiteral("\""),
                    tr("Файл не найден"), MB_ICONERROR);
            return;
        }
        // the script prints the help; a window of our own shows it
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setStandardInputFile(QProcess::nullDevice());
        p.setWorkingDirectory(QFileInfo(script).absolutePath());
        // "/?" asks for the help, and the null stdin ends the script's pauses at once.
        p.start(QFileInfo(script).absoluteFilePath(), {QStringLiteral("/?")});
        if (!p.waitForStarted(30000))
            throw EVantorel(tr("Не удалось запустить %1: %2").arg(script, p.errorString()));
        QByteArray out;
        // Output is drained while waiting; the readAll after it takes what came in just before the
        // exit.
        WaitForProcess(p, [&] { out += p.readAll(); });
        out += p.readAll();
        QDialog dlg(this);
        dlg.setObjectName(QStringLiteral("frmKestHelp"));
        dlg.setWindowTitle(QStringLiteral("Kest") + KestCode(id));
        auto *col = new QVBoxLayout(&dlg);
        auto *view = new QPlainTextEdit(QString::fromUtf8(out).trimmed(), &dlg);
        view->setObjectName(QStringLiteral("mmoKestHelp"));
        view->setReadOnly(true);
        view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        view->setLineWrapMode(QPlainTextEdit::NoWrap);
        col->addWidget(view);
        dlg.resize(720, 520);
        RunForm(dlg);
    });
}
