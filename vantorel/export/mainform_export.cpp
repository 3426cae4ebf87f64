// "Экспорт" on the maintenance menu: the options form, then the export with progress in the
// status line and the report in one box.
#include "Func.h"
#include "export/Export.h"
#include "export/ExportWindow.h"
#include "shell/Dialogs.h"
#include "shell/Platforms.h"
#include "shell/QtTranslation.h"
#include "shell/Reporting.h"
#include "shell/Workers.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QVector>
#include <algorithm>

namespace {

// The folder of the last export in this session: the form starts there.
QString lastExportFolder;

// The options form for one export. It holds a three-column grid of platform checkboxes, the two
// target checkboxes, the games mode box and the folder line. options() reads the controls back
// into a TExportOptions. OK closes the form only through tryAccept.
class TExportForm : public QDialog {
public:
    explicit TExportForm(QWidget *parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("frmExport"));
        setWindowTitle(QCoreApplication::translate("TExportForm", "Экспорт"));
        auto *column = new QVBoxLayout(this);

        auto *systems = new QGroupBox(QCoreApplication::translate("TExportForm", "Системы"), this);
        systems->setObjectName(QStringLiteral("grpExportSystems"));
        auto *grid = new QGridLayout(systems);
        // n counts the boxes placed so far and fixes each box's cell: row n / 3, column n % 3. For
        // example, the fifth platform (n = 4) lands in row 1, column 1.
        int n = 0;
        for (int id : PlatformPageOrder()) {
            auto *box = new QCheckBox(SysName(id), systems);
            box->setObjectName(QStringLiteral("chkExport") + SysCode(id));
            box->setIcon(PlatformIcon(id));
            // The platform id rides on the box as its "Tag" property, and options() reads it back
            // with toInt, so no separate box-to-id table is kept.
            box->setProperty("Tag", id);
            grid->addWidget(box, n / 3, n % 3);
            platforms_.push_back(box);
            ++n;
        }
        column->addWidget(systems);

        auto *targets = new QGroupBox(QCoreApplication::translate("TExportForm", "Куда"), this);
        auto *tcol = new QVBoxLayout(targets);
        esde_ = new QCheckBox(QCoreApplication::translate("TExportForm", "EmulationStation Desktop Edition (gamelist.xml)"), targets);
        esde_->setObjectName(QStringLiteral("chkExportESDE"));
        // Both targets start checked, as in TExportOptions.
        esde_->setChecked(true);
        retroarch_ = new QCheckBox(QCoreApplication::translate("TExportForm", "RetroArch (плейлисты .lpl)"), targets);
        retroarch_->setObjectName(QStringLiteral("chkExportRetroArch"));
        retroarch_->setChecked(true);
        tcol->addWidget(esde_);
        tcol->addWidget(retroarch_);
        games_ = new QComboBox(targets);
        games_->setObjectName(QStringLiteral("cbbExportGames"));
        // Each item carries its TExportGames value as item data, and options() casts currentData
        // back. The mode therefore follows the data, not the item's position.
        games_->addItem(QCoreApplication::translate("TExportForm", "Указывать на игры там, где они лежат"), int(TExportGames::InPlace));
        games_->addItem(QCoreApplication::translate("TExportForm", "Копировать игры в папку экспорта"), int(TExportGames::Copy));
        games_->addItem(QCoreApplication::translate("TExportForm", "Ссылки на игры в папке экспорта"), int(TExportGames::Link));
        tcol->addWidget(games_);
        column->addWidget(targets);

        auto *folderRow = new QHBoxLayout;
        folderRow->addWidget(new QLabel(QCoreApplication::translate("TExportForm", "Папка:"), this));
        // The line starts at the folder of this session's last export; it is empty before the
        // first one.
        folder_ = new QLineEdit(lastExportFolder, this);
        folder_->setObjectName(QStringLiteral("edtExportDir"));
        folderRow->addWidget(folder_, 1);
        auto *choose = new QPushButton(QCoreApplication::translate("TExportForm", "Выбрать…"), this);
        choose->setObjectName(QStringLiteral("btnExportDir"));
        // The picker opens at whatever the line holds. An empty result, as from a cancelled
        // picker, leaves the text alone.
        connect(choose, &QPushButton::clicked, this, [this] {
            const QString dir = AskFolder(this, QCoreApplication::translate("TExportForm", "Папка экспорта"), folder_->text());
            if (!dir.isEmpty())
                folder_->setText(dir);
        });
        folderRow->addWidget(choose);
        column->addLayout(folderRow);

        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto *ok = new QPushButton(QCoreApplication::translate("TExportForm", "Экспорт"), this);
        ok->setObjectName(QStringLiteral("btnExportOK"));
        ok->setDefault(true);
        auto *cancel = new QPushButton(QCoreApplication::translate("TExportForm", "Отмена"), this);
        cancel->setObjectName(QStringLiteral("btnExportCancel"));
        // OK goes through tryAccept instead of accept, so an incomplete choice keeps the form
        // open.
        connect(ok, &QPushButton::clicked, this, [this] { tryAccept(); });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        column->addLayout(buttons);
    }

    TExportOptions options() const
    {
        TExportOptions o;
        // The text is trimmed and cleaned, so " C:/out/./x/ " becomes "C:/out/x".
        o.folder = QDir::cleanPath(folder_->text().trimmed());
        for (const QCheckBox *box : platforms_)
            if (box->isChecked())
                o.platforms << box->property("Tag").toInt();
        // Ids come out in ascending order, whatever order the grid shows them in.
        std::sort(o.platforms.begin(), o.platforms.end());
        o.esde = esde_->isChecked();
        o.retroarch = retroarch_->isChecked();
        o.games = TExportGames(games_->currentData().toInt());
        return o;
    }

private:
    // The form stays open, saying what is missing, until the choice can be exported.
    void tryAccept()
    {
        const TExportOptions o = options();
        QString missing;
        // The checks run in order and only the first gap is shown. The folder test uses the raw
        // trimmed text, not the cleaned path.
        if (folder_->text().trimmed().isEmpty())
            missing = QCoreApplication::translate("TExportForm", "Выберите папку для экспорта.");
        else if (o.platforms.isEmpty())
            missing = QCoreApplication::translate("TExportForm", "Отметьте хотя бы одну систему.");
        else if (!o.esde && !o.retroarch)
            missing = QCoreApplication::translate("TExportForm", "Отметьте EmulationStation Desktop Edition, RetroArch или обе программы.");
        if (!missing.isEmpty()) {
            ShowMsg(missing, QCoreApplication::translate("TExportForm", "Экспорт"), MB_ICONWARNING);
            return;
        }
        accept();
    }

    QVector<QCheckBox *> platforms_;
    QCheckBox *esde_ = nullptr;
    QCheckBox *retroarch_ = nullptr;
    QComboBox *games_ = nullptr;
    QLineEdit *folder_ = nullptr;
};

// The whole command runs here. It shows the form modally. If the form is accepted, it runs
// ExportCollection with the UI disabled and the status line ticking. It then saves the full report
// beside the export and shows a summary box.
void RunExport(QWidget *window)
{
    TExportForm form(window);
    if (RunForm(form) != QDialog::Accepted)
        return;
    const TExportOptions o = form.options();
    // The folder is remembered before the run, so the form reopens there even after a stopped
    // export.
    lastExportFolder = o.folder;
    // StopFlag is cleared first. ExportCollection reads it after each progress call, so a true
    // value left over from an earlier job would stop this one at its first call.
    StopFlag = false;
    TWindowLoop pass(window);
    EnableUI(false);
    TStatusTick tick;
    TExportResult r;
    Guard("ExportCollection", [&] {
        // r is assigned only when ExportCollection returns.
        r = ExportCollection(o, [&](int done, int count, const QString &title) {
            // Calls that arrive before the tick is due return at once, touching neither the status
            // line nor the event loop.
            if (!tick.due())
                return;
            ShowStatus(QCoreApplication::translate("TExportForm", "Экспорт: %1 из %2 %3").arg(done).arg(count).arg(title));
            // Events are pumped for at most 50 ms per shown tick, so the window repaints and takes
            // input during the export.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        });
    });
    EnableUI(true);
    ShowStatus(QString());
    // If the window began closing during the run, the export ends here: no report file is written
    // and no box is shown.
    if (pass.closing())
        return;
    // The whole report stays beside the export; the box shows its beginning.
    const QString reportFile = QDir(o.folder).filePath(QStringLiteral("vantorel-export.txt"));
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed write
    // therefore leaves any earlier report untouched.
    QSaveFile f(reportFile);
    // saved is true only if open, write and commit all succeed. The && short-circuits, so a failed
    // open skips the write.
    const bool saved = f.open(QIODevice::WriteOnly) && f.write(r.report.join(QLatin1Char('\n')).toUtf8() + '\n') >= 0
        && f.commit();
    // The box lists at most 30 report lines. For example, a 45-line report shows the first 30 and
    // then "… и ещё строк: 15".
    constexpr int shown = 30;
    QStringList lines = r.report.mid(0, shown);
    if (r.report.size() > shown)
        lines << QCoreApplication::translate("TExportForm", "… и ещё строк: %1").arg(r.report.size() - shown);
    QString text = (r.stopped ? QCoreApplication::translate("TExportForm", "Экспорт остановлен. Игр: %1, картинок: %2") : QCoreApplication::translate("TExportForm", "Экспорт завершён. Игр: %1, картинок: %2"))
                       .arg(r.games)
                       .arg(r.pictures);
    // The report path is named only when the file was actually saved.
    if (saved)
        text += QLatin1Char('\n') + QCoreApplication::translate("TExportForm", "Отчёт: %1").arg(reportFile);
    text += QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
    // A stopped export gets the warning icon; a finished one gets the information icon.
    ShowMsg(text, QCoreApplication::translate("TExportForm", "Экспорт"), r.stopped ? MB_ICONWARNING : MB_ICONINFORMATION);
}

} // namespace

void AddExportCommand(QMenu *menu, QWidget *window)
{
    // The action is created with empty text because SetTr supplies both the caption and the hint.
    QAction *a = menu->addAction(QString());
    a->setObjectName(QStringLiteral("miExport"));
    // the caption and hint follow a language switch
    SetTr(a, "text", "TExportForm", QString::fromUtf8(QT_TRANSLATE_NOOP("TExportForm", "Экспорт…")));
    SetTr(a, "toolTip", "TExportForm",
          QString::fromUtf8(QT_TRANSLATE_NOOP("TExportForm", "Списки игр с картинками для EmulationStation Desktop Edition и RetroArch")));
    // window is the connection's context, so the connection ends when the window is destroyed.
    QObject::connect(a, &QAction::triggered, window, [window] { RunExport(window); });
}
