/*
 * A dialog where the user picks DAT files for each platform, runs the DAT check on a worker
 * thread, and can rename archives to their DAT game names or undo that renaming. The chosen files
 * live in the profile: each row's choose and clear buttons write them with StoreDatFiles and then
 * show them again with ShowDats. RunClick builds one job per platform that has files and starts a
 * TDatCheckRun, which reports progress and finally calls Finished. The shared StopFlag ends a run
 * early. changed_ turns true once a finished run, rename or undo has altered stored state.
 */
#include "verify/frmDatCheck.h"

#include "Func.h"
#include "shell/Dialogs.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"
#include "shell/Workers.h"
#include "verify/DatRename.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

// titles is handed unchanged to every run as its title source; one grid row is added per platform,
// in the given order.
TfrmDatCheck::TfrmDatCheck(const QVector<int> &platforms, QWidget *parent, TTitleSource titles)
    : QDialog(parent), platforms_(platforms), titles_(std::move(titles))
{
    setObjectName(QStringLiteral("frmDatCheck"));
    setWindowTitle(tr("Проверка по DAT"));
    auto *v = new QVBoxLayout(this);
    auto *hint = new QLabel(tr("Для каждой платформы выберите один или несколько DAT-файлов. "
                               "Проверка сравнивает размеры и CRC-32 файлов из каталога, архивы не распаковываются."),
                            this);
    hint->setWordWrap(true);
    v->addWidget(hint);
    auto *area = new QScrollArea(this);
    area->setWidgetResizable(true);
    auto *rows = new QWidget(area);
    grid_ = new QGridLayout(rows);
    // Column 1 holds the DAT names, so it takes the spare width.
    grid_->setColumnStretch(1, 1);
    area->setWidget(rows);
    v->addWidget(area, 1);
    for (int id : platforms_)
        AddRow(id);

    auto *buttons = new QHBoxLayout;
    run_btn_ = new QPushButton(tr("Проверить"), this);
    run_btn_->setObjectName(QStringLiteral("btnDatRun"));
    stop_btn_ = new QPushButton(tr("Стоп"), this);
    stop_btn_->setObjectName(QStringLiteral("btnDatStop"));
    // Stop has a use only during a run; Busy switches it on and off.
    stop_btn_->setEnabled(false);
    rename_btn_ = new QPushButton(tr("Переименовать по DAT"), this);
    rename_btn_->setObjectName(QStringLiteral("btnDatRename"));
    rename_btn_->setToolTip(tr("Архивы, найденные под другим именем, получают имя игры из DAT; существующие файлы не заменяются"));
    undo_btn_ = new QPushButton(tr("Отменить переименование"), this);
    undo_btn_->setObjectName(QStringLiteral("btnDatUndo"));
    auto *close = new QPushButton(tr("Закрыть"), this);
    close->setObjectName(QStringLiteral("btnDatClose"));
    for (QPushButton *b : {run_btn_, stop_btn_, rename_btn_, undo_btn_})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(close);
    v->addLayout(buttons);
    result_ = new QLabel(this);
    result_->setObjectName(QStringLiteral("lblDatResult"));
    result_->setWordWrap(true);
    result_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->addWidget(result_);

    connect(run_btn_, &QPushButton::clicked, this, [this] { RunClick(); });
    connect(stop_btn_, &QPushButton::clicked, this, [this] { StopClick(); });
    connect(rename_btn_, &QPushButton::clicked, this, [this] { RenameClick(); });
    connect(undo_btn_, &QPushButton::clicked, this, [this] { UndoClick(); });
    // reject is virtual, so Close reaches this class's override, which ends a running check before
    // the dialog closes.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, 560);
}

// The run's callbacks capture this, so a running worker is waited out before the form is
// destroyed.
TfrmDatCheck::~TfrmDatCheck()
{
    Stop();
}

void TfrmDatCheck::AddRow(int platform)
{
    // Each row is appended below the existing ones. Its object names carry the platform code, and
    // Busy finds the choose and clear buttons by those name prefixes.
    const int row = grid_->rowCount();
    const QString code = SysCode(platform);
    auto *caption = new QLabel(SysName(platform), grid_->parentWidget());
    caption->setObjectName(QStringLiteral("lblDatPlatform") + code);
    auto *names = new QLabel(grid_->parentWidget());
    names->setObjectName(QStringLiteral("lblDat") + code);
    names->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *choose = new QPushButton(tr("Выбрать…"), grid_->parentWidget());
    choose->setObjectName(QStringLiteral("btnDatChoose") + code);
    auto *clear = new QPushButton(tr("Очистить"), grid_->parentWidget());
    clear->setObjectName(QStringLiteral("btnDatClear") + code);
    grid_->addWidget(caption, row, 0);
    grid_->addWidget(names, row, 1);
    grid_->addWidget(choose, row, 2);
    grid_->addWidget(clear, row, 3);
    // names_ maps the platform to its label so ShowDats can refill it later.
    names_.insert(platform, names);
    connect(choose, &QPushButton::clicked, this, [this, platform] { ChooseDats(platform); });
    connect(clear, &QPushButton::clicked, this, [this, platform] { ClearDats(platform); });
    ShowDats(platform);
}

void TfrmDatCheck::ShowDats(int platform)
{
    QStringList shown, tips;
    // Each header is read from disk every time. An unreadable file shows its bare file name with a
    // mark and gets the error as its tip; a readable one shows its header name and gets its path
    // as its tip.
    for (const QString &file : StoredDatFiles(platform)) {
        QString error;
        const QString name = DatHeaderName(file, &error);
        shown << (name.isEmpty() ? tr("%1 (не читается)").arg(QFileInfo(file).fileName()) : name);
        tips << (error.isEmpty() ? file : error);
    }
    QLabel *label = names_.value(platform);
    label->setText(shown.isEmpty() ? tr("DAT не выбран") : shown.join(QStringLiteral("; ")));
    label->setToolTip(tips.join(QLatin1Char('\n')));
}

void TfrmDatCheck::ChooseDats(int platform)
{
    const QStringList now = StoredDatFiles(platform);
    // The dialog opens in the folder of the last chosen file, else in AppDir.
    const QString start = now.isEmpty() ? AppDir : QFileInfo(now.last()).absolutePath();
    const QStringList files = AskOpenFiles(this, tr("DAT-файлы для %1").arg(SysName(platform)), start,
                                           tr("DAT (*.dat *.xml);;Все файлы (*)"));
    if (files.isEmpty())
        return;
    // New picks are made absolute and appended only when absent, so the earlier order stays and
    // duplicates collapse: with [a.dat] stored and [b.dat, a.dat] picked, the result is [a.dat,
    // b.dat].
    QStringList all = now;
    for (const QString &f : files) {
        const QString path = QFileInfo(f).absoluteFilePath();
        if (!all.contains(path))
            all << path;
    }
    Guard("ChooseDats", [&] { StoreDatFiles(platform, all); });
    // The row is refreshed even when storing failed, so it shows what the profile actually holds.
    ShowDats(platform);
}

void TfrmDatCheck::ClearDats(int platform)
{
    // An empty list clears the platform's stored choice.
    Guard("ClearDats", [&] { StoreDatFiles(platform, {}); });
    ShowDats(platform);
}

void TfrmDatCheck::Busy(bool on)
{
    run_btn_->setEnabled(!on);
    stop_btn_->setEnabled(on);
    rename_btn_->setEnabled(!on);
    undo_btn_->setEnabled(!on);
    // No pointers to the per-row buttons are kept, so they are found by object-name prefix.
    for (QPushButton *b : findChildren<QPushButton *>())
        if (b->objectName().startsWith(QStringLiteral("btnDatChoose")) || b->objectName().startsWith(QStringLiteral("btnDatClear")))
            b->setEnabled(!on);
}

void TfrmDatCheck::RunClick()
{
    // A click while a run exists does nothing.
    if (run_)
        return;
    std::vector<TDatCheckJob> jobs;
    for (int id : platforms_) {
        const QStringList dats = StoredDatFiles(id);
        if (!dats.isEmpty())
            jobs.push_back({id, dats});
    }
    // Platforms without DAT files are left out. If none has any, only a warning is shown.
    if (jobs.empty()) {
        ShowMsg(tr("Выберите DAT-файлы хотя бы для одной платформы"), tr("Проверка по DAT"), MB_ICONWARNING);
        return;
    }
    // The flag is reset first, otherwise a stop raised during an earlier run would end this one at
    // once.
    StopFlag = false;
    Busy(true);
    result_->setText(tr("Проверка…"));
    run_ = new TDatCheckRun(
        this, std::move(jobs),
        [this](int platform) {
            result_->setText(tr("Проверка: %1").arg(SysName(platform)));
            ShowStatus(tr("Проверка по DAT: %1").arg(SysName(platform)));
        },
        [this](const std::vector<TDatPlatformResult> &results, bool stopped) { Finished(results, stopped); }, titles_);
    // The thread object deletes itself when it ends; run_ is only cleared, never deleted, by this
    // form.
    connect(run_, &QThread::finished, run_, &QObject::deleteLater);
    RegisterWorker(run_);
    run_->start();
}

void TfrmDatCheck::Finished(const std::vector<TDatPlatformResult> &results, bool stopped)
{
    // run_ is cleared before anything else, so a new run can start even if showing the summary
    // fails.
    run_ = nullptr;
    Busy(false);
    results_ = results;
    for (const TDatPlatformResult &r : results)
        changed_ = changed_ || (!r.stopped && !r.dats.empty());
    const QString summary = DatRunSummary(results, stopped);
    result_->setText(summary);
    // The status bar gets only the summary's first line.
    ShowStatus(summary.section(QLatin1Char('\n'), 0, 0));
    ShowMsg(summary, tr("Проверка по DAT"), stopped ? MB_ICONWARNING : MB_ICONINFORMATION);
}

void TfrmDatCheck::StopClick()
{
    // This only raises the flag. The worker ends on its own and reports through Finished, which
    // re-enables the buttons.
    StopFlag = true;
    stop_btn_->setEnabled(false);
}

void TfrmDatCheck::Stop()
{
    // Without a run there is nothing to wait for.
    if (!run_)
        return;
    StopFlag = true;
    // Blocks until the worker thread has returned.
    run_->wait();
    // its last hand-over is queued to this form: the form ends here, so it is not delivered
    QCoreApplication::removePostedEvents(this);
    run_ = nullptr;
}

void TfrmDatCheck::reject()
{
    // The run is ended before the dialog closes, so its callbacks never reach a closed form.
    Stop();
    QDialog::reject();
}

void TfrmDatCheck::RenameClick()
{
    Guard("RenameClick", [&] {
        int count = 0;
        // Only rows whose archive has the 7z flag set are counted, across all platforms. That
        // total is used for the message and the question.
        for (int id : platforms_)
            count += int(GamesDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM games_dat d JOIN games_7z t ON t.id = d.id_z7 "
                                                         "WHERE d.platform = ? AND d.state = ? AND t.[7z] = 1"),
                                          0, {id, int(TDatState::VerifiedRenamed)}));
        if (count == 0) {
            ShowMsg(tr("Нет архивов, найденных под другим именем: сначала выполните проверку"), tr("Переименование по DAT"),
                    MB_ICONINFORMATION);
            return;
        }
        if (!AskYesNo(tr("Переименовать архивы по именам игр из DAT: %1?").arg(count), tr("Переименование по DAT")))
            return;
        QStringList lines;
        for (int id : platforms_) {
            // This per-platform check omits the 7z condition. It only skips platforms that have no
            // VerifiedRenamed rows at all.
            if (GamesDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM games_dat WHERE platform = ? AND state = ?"), 0,
                                 {id, int(TDatState::VerifiedRenamed)})
                == 0)
                continue;
            const TDatRenameResult r = RenameToDat(id, AppDir);
            // Only actual renames mark a change; refusals and cleaned names alone do not.
            changed_ = changed_ || r.renamed > 0;
            lines << tr("%1: переименовано %2, отказано %3, имён исправлено %4; журнал: %5")
                         .arg(SysCode(id))
                         .arg(r.renamed)
                         .arg(r.refused)
                         .arg(r.cleaned)
                         .arg(r.log);
            // Each platform's problems follow its summary line.
            lines << r.problems;
        }
        result_->setText(lines.join(QLatin1Char('\n')));
        ShowMsg(lines.join(QLatin1Char('\n')), tr("Переименование по DAT"), MB_ICONINFORMATION);
    });
}

void TfrmDatCheck::UndoClick()
{
    Guard("UndoClick", [&] {
        QStringList lines;
        for (int id : platforms_) {
            // Only each platform's last rename log is undone. A platform without a log is skipped.
            const QString log = LastDatRenameLog(id, AppDir);
            if (log.isEmpty())
                continue;
            const TDatRenameResult r = UndoDatRename(log, AppDir);
            // An undo that renamed nothing and met no problem adds no line for its platform.
            if (r.renamed == 0 && r.problems.isEmpty())
                continue;
            changed_ = changed_ || r.renamed > 0;
            lines << tr("%1: возвращено прежних имён %2; журнал: %3").arg(SysCode(id)).arg(r.renamed).arg(log);
            lines << r.problems;
        }
        // When no platform produced a line, a single "nothing to undo" message is shown.
        if (lines.isEmpty())
            lines << tr("Нечего отменять");
        result_->setText(lines.join(QLatin1Char('\n')));
        ShowMsg(lines.join(QLatin1Char('\n')), tr("Отмена переименования"), MB_ICONINFORMATION);
    });
}
