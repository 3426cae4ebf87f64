// The MAME list import and sync, the auxiliary lists and the maintenance menu of the
// database page.
#include "Func.h"
#include "catalog/SQLite.h"
#include "export/ExportWindow.h"
#include "frmMain.h"
#include "shell/Dialogs.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"
#include "shell/Taskbar.h"
#include "shell/Workers.h"
#include "sync/AuxLists.h"
#include "sync/Mame.h"
#include "shell/Busy.h"
#include "verify/DatVerify.h"
#include "sync/MetaMenu.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <functional>

namespace {
// kMameXml and kStop are the two captions of the import button. btnMAMEXMLClick tells a running
// import from an idle one only by comparing the button text with kStop, so every caption change
// has to go through SetMameCaption.
const QString kMameXml = QStringLiteral("MAMEXML");
const QString kStop = QStringLiteral("STOP");
const char *const kImportMame = QT_TRANSLATE_NOOP("TMainForm", "Импорт списка MAME…");


// The import's caption on its button and on the menu entry that stands for it.
void SetMameCaption(TMainForm *f, bool running)
{
    // Both widgets are looked up by object name and either may be missing; a missing one is
    // skipped, so the caption change applies only to what exists.
    if (auto *b = f->findChild<QPushButton *>(QStringLiteral("btnMAMEXML")))
        b->setText(running ? kStop : kMameXml);
    if (auto *a = f->findChild<QAction *>(QStringLiteral("miMAMEXML")))
        a->setText(running ? kStop : QCoreApplication::translate("TMainForm", kImportMame));
}

// A submenu with one entry per platform.
QMenu *PlatformMenu(QMenu *parent, const QString &title, const char *name, const std::function<void(int)> &run)
{
    QMenu *m = parent->addMenu(title);
    m->setObjectName(QLatin1String(name));
    // Platform ids run from 1 to PlatformCount inclusive. Each action's object name is the submenu
    // name plus the id, so for name "miGetMerge" and platform 3 the action is "miGetMerge3".
    for (int id = 1; id <= PlatformCount; ++id) {
        QAction *a = m->addAction(PlatformIcon(id), SysName(id));
        a->setObjectName(QLatin1String(name) + QString::number(id));
        // run and id are captured by value, so each action keeps its own platform id after the
        // loop ends. The menu m is the connection context, so the connection goes away with the
        // menu.
        QObject::connect(a, &QAction::triggered, m, [run, id] { run(id); });
    }
    return m;
}
} // namespace

void TMainForm::wireMame()
{
    if (auto *b = findChild<QPushButton *>(QStringLiteral("btnMAMEXML")))
        connect(b, &QPushButton::clicked, this, [this] { btnMAMEXMLClick(); });
    if (auto *b = findChild<QPushButton *>(QStringLiteral("btnGetMerge")))
        connect(b, &QPushButton::clicked, this, [this] { btnGetMergeClick(); });
    if (auto *b = findChild<QPushButton *>(QStringLiteral("btnGetZX")))
        connect(b, &QPushButton::clicked, this, [this] { btnGetZXClick(); });

    // grpAdv stays hidden; its commands are reached from this menu on the database page.
    auto *db = findChild<QGroupBox *>(QStringLiteral("grpDB"));
    auto *column = db ? qobject_cast<QBoxLayout *>(db->layout()) : nullptr;
    // Without a box layout on grpDB there is nowhere to put the tool button. The maintenance menu
    // is then not built at all and pmMaint is not created; only the three button connections above
    // remain.
    if (!column)
        return;
    auto *button = new QToolButton(db);
    button->setObjectName(QStringLiteral("btnMaint"));
    button->setText(QString::fromUtf8(QT_TR_NOOP("Обслуживание")));
    // InstantPopup opens the menu on any click of the button, since the button has no action of
    // its own.
    button->setPopupMode(QToolButton::InstantPopup);
    pmMaint = new QMenu(button);
    pmMaint->setObjectName(QStringLiteral("pmMaint"));
    QAction *mame = pmMaint->addAction(QString::fromUtf8(kImportMame));
    mame->setObjectName(QStringLiteral("miMAMEXML"));
    connect(mame, &QAction::triggered, this, [this] { btnMAMEXMLClick(); });
    // btnGetMergeClick reads its platform from the spin box edtGetMerge, so the menu entry first
    // writes its id there. Without that spin box the handler falls back to platform 1 whatever
    // entry was chosen.
    PlatformMenu(pmMaint, QStringLiteral("Get Merge"), "miGetMerge", [this](int id) {
        if (auto *spin = findChild<QSpinBox *>(QStringLiteral("edtGetMerge")))
            spin->setValue(id);
        btnGetMergeClick();
    });
    QAction *zx = pmMaint->addAction(QStringLiteral("Get ZX"));
    zx->setObjectName(QStringLiteral("miGetZX"));
    connect(zx, &QAction::triggered, this, [this] { btnGetZXClick(); });
    PlatformMenu(pmMaint, QString::fromUtf8(QT_TR_NOOP("Годы и издатели из файлов")), "miReleaseInfo",
                 [this](int id) { ImportReleaseInfoClick(id); });
    AddMetaImportMenu(this, pmMaint);
    // The rest of the hidden group: its buttons are disabled, so the actions call the handlers,
    // and its catalog switch for the GameFAQs run follows the box both ways.
    pmMaint->addSeparator();
    // Each mirrored action copies the button's text and tooltip once, when the menu is built. If
    // the button is missing, the action shows the button's object name as its caption and has no
    // tooltip.
    const auto hidden = [this](const char *buttonName, const char *actionName, std::function<void()> run) {
        auto *b = findChild<QPushButton *>(QLatin1String(buttonName));
        QAction *a = pmMaint->addAction(b ? b->text() : QString::fromLatin1(buttonName));
        a->setObjectName(QLatin1String(actionName));
        a->setToolTip(b ? b->toolTip() : QString());
        connect(a, &QAction::triggered, this, std::move(run));
    };
    hidden("btnAppendLocalDB", "miAppendLocalDB", [this] { btnAppendLocalDBClick(); });
    // The cheats entry hands btnGetInfoClick the hidden button itself, looked up again at each
    // trigger, so the handler sees the same sender it would get from a click.
    hidden("btnGetChaets", "miGetCheats", [this] { btnGetInfoClick(findChild<QPushButton *>(QStringLiteral("btnGetChaets"))); });
    hidden("btnImportCheats", "miImportCheats", [this] { btnImportCheatsClick(); });
    if (auto *box = findChild<QCheckBox *>(QStringLiteral("chkGetCat"))) {
        QAction *cat = pmMaint->addAction(QStringLiteral("Catalog (GameFAQs)"));
        cat->setObjectName(QStringLiteral("miGetCat"));
        cat->setCheckable(true);
        cat->setChecked(box->isChecked());
        // toggled is emitted only when the state actually changes, so this two-way link settles
        // after one round trip instead of looping.
        connect(cat, &QAction::toggled, box, &QCheckBox::setChecked);
        connect(box, &QCheckBox::toggled, cat, &QAction::setChecked);
    }
    SetupDatCheck(this, pmMaint); // verify/mainform_verify.cpp
    AddExportCommand(pmMaint, this);
    button->setMenu(pmMaint);
    auto *row = new QHBoxLayout;
    row->addWidget(button);
    row->addStretch(1);
    // The stretch after the button keeps it at the left of a new row appended below grpDB's
    // existing contents.
    column->addLayout(row);
}

void TMainForm::btnMAMEXMLClick()
{
    auto *btn = findChild<QPushButton *>(QStringLiteral("btnMAMEXML"));
    auto *count = findChild<QLabel *>(QStringLiteral("lblMAMEXLM"));
    // This branch can be reached while an import is still inside ImportMameList, because the
    // progress callback calls ProcessMessages and so delivers the second click re-entrantly.
    if (btn && btn->text() == kStop) {
        // The running import ends after the set in hand and keeps what it has read.
        StopFlag = true;
        SetMameCaption(this, false);
        return;
    }
    // StopFlag is cleared before the file dialog, so a stop left over from an earlier run cannot
    // end this import at once.
    StopFlag = false;
    const QString path =
        AskOpenFile(this, QCoreApplication::translate("TMainForm", "Список MAME"), AppDir, QStringLiteral("DAT files (*.dat);;XML files (*.xml)"));
    if (path.isEmpty())
        return;
    SetMameCaption(this, true);
    TWindowLoop pass(this);
    TStatusTick tick;
    QString current;
    bool ok = true;
    int sets = 0;
    try {
        sets = ImportMameList(
            path,
            [&](int id) {
                // The label and event processing run only when tick is due, so the label shows a
                // recent set id rather than every one. Set ids that are never shown are not an
                // error.
                if (!tick.due())
                    return;
                if (count)
                    count->setText(QString::number(id));
                ProcessMessages();
            },
            current);
        if (count)
            count->setText(QString::number(sets));
    } catch (const std::exception &e) {
        ok = false;
        LogError(QStringLiteral("btnMAMEXMLClick: ") + QuotedStr(current) + QStringLiteral("\r\n")
                 + QString::fromUtf8(e.what()));
    }
    SetMameCaption(this, false);
    // No summary is shown after a failure (already logged) or when pass reports the window
    // closing. For example, a file with no game or machine elements gives sets = 0 and adds the
    // hint to check the file.
    if (ok && !pass.closing()) {
        QString text = tr("Импорт успешно завершен\r\nНаборов в списке: %1").arg(sets);
        if (sets == 0)
            text += QCoreApplication::translate("TMainForm", "\r\nВ файле не найдено ни одного набора (элементов game или machine): "
                                   "проверьте, что выбран список MAME.");
        ShowMsg(text, QCoreApplication::translate("TMainForm", "MAME Импорт"), MB_ICONINFORMATION);
    }
}

int TMainForm::SyncMame()
{
    TMameSyncOptions o;
    if (auto *set = findChild<QComboBox *>(QStringLiteral("cbbMAMESet")))
        o.merged = set->currentText() == QLatin1String("Merged");
    if (auto *nb = findChild<QCheckBox *>(QStringLiteral("chkMAMENoSyncBiosDevice")))
        o.noBiosDevice = nb->isChecked();
    // Step 1 borrows the main bar, which otherwise counts the platforms of the sync.
    const int mainMax = prbBar->maximum(), mainValue = prbBar->value();
    TStatusTick tick;
    // Step 1 draws on prbBar and every other step on prbBar2. The first (done 0) and last (done ==
    // total) calls always draw, so a bar starts empty and ends full. For total 500, the calls for
    // 0 and 500 always draw, and the ones in between only when tick is due.
    const int rows = SyncMAME7z(o, [&](int step, int done, int total) {
        if (!tick.due() && done != 0 && done != total)
            return;
        QProgressBar *bar = step == 1 ? prbBar : prbBar2;
        // qMax keeps a negative total from becoming a negative maximum; 0 is used instead.
        bar->setMaximum(qMax(total, 0));
        bar->setValue(done);
        if (taskbar)
            taskbar->setProgress(done, total);
        ProcessMessages();
    });
    // The saved range and value are put back, so the platform count shown before the sync resumes
    // where it was.
    prbBar->setMaximum(mainMax);
    prbBar->setValue(mainValue);
    return rows;
}

void TMainForm::btnGetMergeClick()
{
    auto *spin = findChild<QSpinBox *>(QStringLiteral("edtGetMerge"));
    const int platform = spin ? spin->value() : 1;
    StopFlag = false;
    TWindowLoop pass(this);
    TBusy busy;
    TStatusTick tick;
    int rows = 0;
    const bool ok = Guard("btnGetMergeClick", [&] {
        rows = GetMerge(platform, [&](const QString &text) {
            if (!tick.due())
                return;
            lblInfo->setText(text);
            ProcessMessages();
        });
    });
    // busy is left before the summary box, so the busy state does not last through the modal
    // message.
    busy.Leave();
    if (!ok || pass.closing())
        return;
    const QString dir = AppDir + QStringLiteral("ROMs7z/") + SysCode(platform);
    // The archive count is read from disk at message time and includes hidden and system files. It
    // is only reported next to rows, the number GetMerge wrote.
    const int archives = int(QDir(dir).entryList({QStringLiteral("*.7z")}, QDir::Files | QDir::Hidden | QDir::System).size());
    QString text = QCoreApplication::translate("TMainForm", "Список наборов для KestMerge, %1: архивов: %2, записано файлов: %3")
                       .arg(SysCode(platform))
                       .arg(archives)
                       .arg(rows);
    // The hints are tried in order: a stop first, then an empty folder, then archives without
    // files. Three archives with zero rows and no stop give the "no files" hint.
    if (StopFlag)
        text += QCoreApplication::translate("TMainForm", "\r\nПрервано пользователем: записаны только архивы, прочитанные до остановки.");
    else if (archives == 0)
        text += QCoreApplication::translate("TMainForm", "\r\nВ папке %1 нет архивов 7z: список наборов платформы теперь пуст.")
                    .arg(QDir::toNativeSeparators(dir));
    else if (rows == 0)
        text += QCoreApplication::translate("TMainForm", "\r\nВ архивах нет файлов: список наборов платформы теперь пуст.");
    ShowMsg(text, QStringLiteral("Get Merge"), MB_ICONINFORMATION);
}

void TMainForm::btnGetZXClick()
{
    StopFlag = false;
    TWindowLoop pass(this);
    TBusy busy;
    TStatusTick tick;
    // Guard's result is ignored and no summary follows; the status line, updated when tick is due,
    // is the only feedback.
    Guard("btnGetZXClick", [&] {
        GetZX([&](const QString &file) {
            if (!tick.due())
                return;
            ShowStatus(file);
            ProcessMessages();
        });
    });
}

void TMainForm::ImportReleaseInfoClick(int platform)
{
    const QStringList files = AskOpenFiles(this, tr("Годы и издатели: %1").arg(SysName(platform)), AppDir,
                                           QCoreApplication::translate("TMainForm", "DAT files (*.dat);;Все файлы (*)"));
    if (files.isEmpty())
        return;
    StopFlag = false;
    TWindowLoop pass(this);
    TBusy busy;
    TStatusTick tick;
    TReleaseImport r;
    // If Guard reports a failure, r stays default-built and nothing is shown, so its counts are
    // read only after a successful import.
    const bool ok = Guard("ImportReleaseInfo", [&] {
        r = ImportReleaseInfo(files, platform, [&](const QString &name) {
            if (!tick.due())
                return;
            ShowStatus(QCoreApplication::translate("TMainForm", "Локальная база: %1> %2").arg(SysCode(platform), name));
            ProcessMessages();
        });
    });
    busy.Leave();
    if (!ok || pass.closing())
        return;
    QString text = QCoreApplication::translate("TMainForm", "Локальная база, %1: добавлено записей: %2, дополнено: %3")
                       .arg(SysCode(platform))
                       .arg(r.added)
                       .arg(r.completed);
    // nothing written: say which of the reasons it was
    if (r.added + r.completed == 0) {
        // The reasons are checked in order: stop, no games found, no game with a year or
        // publisher, otherwise all already present. For example, games 40, withInfo 12 and nothing
        // added or completed without a stop report that all 12 are already in the local base.
        if (StopFlag)
            text += QCoreApplication::translate("TMainForm", "\r\nПрервано пользователем.");
        else if (r.games == 0)
            text += QCoreApplication::translate("TMainForm", "\r\nВ выбранных файлах не найдено ни одной игры (блоков game или machine): "
                                   "выберите список с годами и издателями.");
        else if (r.withInfo == 0)
            text += QCoreApplication::translate("TMainForm", "\r\nИгр в файлах: %1, но ни у одной нет года или издателя.").arg(r.games);
        else
            text += QCoreApplication::translate("TMainForm", "\r\nИгр с годом или издателем: %1; все они уже есть в локальной базе с этими данными.")
                        .arg(r.withInfo);
    }
    ShowMsg(text, QCoreApplication::translate("TMainForm", "Годы и издатели"), MB_ICONINFORMATION);
}
