// The scraper page's handlers: starting a run and the window steps its worker hands over.
#include "frmMain.h"
#include "browse/CatalogModel.h"
#include "metadata/CheatImport.h"
#include "metadata/Scrapers.h"

#include "browse/ListModel.h"
#include "catalog/Maintenance.h"
#include "shell/Busy.h"
#include "shell/Dialogs.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"
#include "shell/Taskbar.h"
#include "shell/Workers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QEventLoop>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTextCursor>

namespace {
// Every check box of the group except chkSysAll. The group must exist, because its lookup is
// dereferenced without a check.
QList<QCheckBox *> Boxes(TMainForm *f, const char *group)
{
    QList<QCheckBox *> out;
    for (QCheckBox *c : f->control<QGroupBox>(QLatin1String(group))->findChildren<QCheckBox *>())
        if (c->objectName() != QLatin1String("chkSysAll"))
            out << c;
    return out;
}

// A missing box counts as unchecked.
bool Checked(TMainForm *f, const char *name)
{
    auto *c = f->control<QCheckBox>(QLatin1String(name));
    return c && c->isChecked();
}

// Underlines the platforms a source covers while the pointer is on its box.
class THoverMarks : public QObject {
public:
    explicit THoverMarks(TMainForm *f) : QObject(f), f_(f) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() == QEvent::Enter || event->type() == QEvent::Leave) && Checked(f_, "chkUnderlineSys")) {
            auto *src = qobject_cast<QCheckBox *>(watched);
            const QVector<int> ids = event->type() == QEvent::Enter && src ? ScraperCoverage(src->text()) : QVector<int>{};
            for (QCheckBox *c : Boxes(f_, "grpScarSys")) {
                QFont font = c->font();
                font.setUnderline(ids.contains(c->property("Tag").toInt()));
                c->setFont(font);
            }
        }
        // Returns false so the source boxes still handle their own events.
        return false;
    }

private:
    TMainForm *f_;
};

// The last run started: a new one waits for it to end.
QPointer<TScarpers> lastRun;

// Log memo: newest line on top.
void InsertAtTop(QPlainTextEdit *m, const QString &text)
{
    // "\r\n" becomes "\n" before insertion. The text is put at the document start, so the caller's
    // trailing newline keeps older lines below it.
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QTextCursor c(m->document());
    c.movePosition(QTextCursor::Start);
    c.insertText(t);
}
} // namespace

void TMainForm::wireScrap()
{
    // Both buttons share one handler; each button's Tag is passed on to the worker as its first
    // flag.
    for (const char *name : {"btnGetInfo", "btnGetChaets"}) {
        auto *b = control<QPushButton>(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, [this, b] { btnGetInfoClick(b); });
    }
    connect(control<QPushButton>(QStringLiteral("btnImportCheats")), &QPushButton::clicked, this,
            [this] { btnImportCheatsClick(); });
    auto *all = control<QCheckBox>(QStringLiteral("chkSysAll"));
    // Copies the state of the all-box into every platform box of the group.
    connect(all, &QCheckBox::clicked, this, [this, all] {
        for (QCheckBox *c : Boxes(this, "grpScarSys"))
            c->setChecked(all->isChecked());
    });
    // One filter, owned by the window, serves every source box.
    auto *marks = new THoverMarks(this);
    for (QCheckBox *c : Boxes(this, "grpScrapers"))
        c->installEventFilter(marks);
}

void TMainForm::btnGetInfoClick(QPushButton *button)
{
    Guard("GoScarp", [&] {
        // A stopped run may still be unwinding: clearing StopFlag under it would bring it back,
        // so a new run starts only once the old one has ended (a stop ends its fetch at once).
        if (lastRun && !lastRun->isFinished()) {
            TWindowLoop hold(this);
            QEventLoop wait;
            connect(lastRun, &QThread::finished, &wait, &QEventLoop::quit);
            // Checked again after connecting, so a finish that came between the first check and
            // the connect does not leave the loop waiting for good.
            if (!lastRun->isFinished())
                wait.exec(QEventLoop::ExcludeUserInputEvents);
            // The window began closing during the wait, so no new run is started.
            if (hold.closing())
                return;
        }
        StopFlag = false;
        const auto anyChecked = [this](const char *group) {
            for (QCheckBox *c : Boxes(this, group))
                if (c->isChecked())
                    return true;
            return false;
        };
        if (!anyChecked("grpScrapers")) {
            ShowMsg(tr("Выберите ресурсы!"), tr("Системы"), MB_ICONWARNING);
            return;
        }
        if (!anyChecked("grpScarSys")) {
            ShowMsg(tr("Выберите системы!"), tr("Системы"), MB_ICONWARNING);
            return;
        }
        if (!AskYesNo(tr("Получить данные ?"), tr("Получение данных")))
            return;
        // CleanDB is called here, before the run starts, and the run can call it again through
        // cleanCatalog.
        CleanDB();

        TScrapSteps s;
        // Busy from the run's first step to its report; a run that ends without one leaves
        // busy mode when its thread has ended.
        auto busy = std::make_shared<std::optional<TBusy>>();
        // Runs at the worker's first step. It reads every option from the window at that moment,
        // collects checked platforms by Tag and sources as Tag and caption pairs, empties the
        // three lists, and then enters busy mode.
        s.prepare = [this, busy](TScrapOptions &o) {
            o.syncImg = Checked(this, "chkSyncImg");
            o.screen = Checked(this, "chkScreen");
            o.rewrite = Checked(this, "chkRewrite");
            o.limitScr = Checked(this, "chkLimitScr");
            o.limit = control<QSpinBox>(QStringLiteral("edtLimitScr"))->value();
            o.jpeg.quality = control<QSpinBox>(QStringLiteral("edtImgLvlCompress"))->value();
            o.jpeg.smooth = Checked(this, "chkImgSmooth");
            o.getCat = Checked(this, "chkGetCat");
            for (QCheckBox *c : Boxes(this, "grpScarSys"))
                if (c->isChecked())
                    o.platforms << c->property("Tag").toInt();
            for (QCheckBox *c : Boxes(this, "grpScrapers"))
                if (c->isChecked())
                    o.sources << qMakePair(c->property("Tag").toInt(), c->text());
            // ClearLists
            if (gamesModel)
                gamesModel->clear();
            if (filesModel)
                filesModel->clear();
            if (catModel)
                catModel->clear();
            busy->emplace();
        };
        // Each line gets a local short date and long time stamp and goes on top of the log.
        s.logLine = [this](const QString &line) {
            mmoLog->setVisible(true);
            const QDateTime now = QDateTime::currentDateTime();
            InsertAtTop(mmoLog, QStringLiteral("[") + QLocale::system().toString(now.date(), QLocale::ShortFormat)
                                    + QStringLiteral(" ") + QLocale::system().toString(now.time(), QLocale::LongFormat)
                                    + QStringLiteral("] ") + line + QStringLiteral("\n"));
        };
        s.status = [](const QString &text) { ShowStatus(text); };
        s.label = [this](const QString &text) { lblInfo->setText(text); };
        s.mainReset = [this](int max) {
            prbBar->setValue(0);
            prbBar->setMaximum(max);
            if (taskbar)
                taskbar->setProgress(0, max);
        };
        // Positions past the bar's maximum are ignored rather than clamped.
        s.mainStep = [this](int pos) {
            if (prbBar->maximum() >= pos) {
                prbBar->setValue(pos);
                if (taskbar)
                    taskbar->setProgress(pos, prbBar->maximum());
            }
        };
        s.platformReset = [this](int max) {
            prbBar2->setValue(0);
            prbBar2->setMaximum(max);
        };
        s.platformStep = [this](int pos) {
            if (prbBar2->maximum() >= pos)
                prbBar2->setValue(pos);
        };
        s.convert = [](const QString &source, const QString &target, const JpegOptions &options) {
            JPGResize(source, target, options);
        };
        s.cleanCatalog = [] { CleanDB(); };
        // Leaves busy mode before the report is written. stopped picks the cancelled text over the
        // done text.
        s.report = [this, busy](const QStringList &report, bool stopped) {
            busy->reset();
            QString text = tr("ОТЧЕТ: \r\n");
            for (const QString &line : report)
                text += line + QStringLiteral("\r\n");
            InsertAtTop(mmoLog, text);
            mmoLog->setVisible(true);
            lblInfo->setText(stopped ? tr("Отменено пользователем") : tr("Данные получены"));
        };

        // The button's Tag 1 becomes the worker's first constructor flag. lastRun is set before
        // Start, so a quick second click already finds the run.
        auto *w = new TScarpers(button->property("Tag").toInt() == 1, std::move(s), this);
        connect(w, &QThread::finished, this, [busy] { busy->reset(); });
        connect(w, &QThread::finished, w, &QObject::deleteLater);
        lastRun = w;
        w->Start();
    });
}

void TMainForm::btnImportCheatsClick()
{
    Guard("btnImportCheatsClick", [&] {
        // Platforms 0 or lower mean none is selected.
        const int platform = SelectedPlatform(cbbGGPlatform);
        if (platform <= 0) {
            ShowMsg(tr("Выберите систему"), tr("Коды и секреты"), MB_ICONINFORMATION);
            return;
        }
        const QString folder = AskFolder(this, tr("Папка с файлами кодов (%1)").arg(SysName(platform)));
        // An empty folder means the dialog was cancelled.
        if (folder.isEmpty())
            return;
        const TCheatImport r = ImportCheatFiles(folder, platform);
        QString text = tr("Импортировано игр: %1, кодов: %2").arg(r.games).arg(r.codes);
        if (r.skippedCheats > 0)
            text += tr("\nПропущено записей без кода и адреса: %1").arg(r.skippedCheats);
        if (!r.skipped.isEmpty())
            text += tr("\nПропущены файлы без кодов: %1").arg(r.skipped.join(QStringLiteral(", ")));
        ShowMsg(text, tr("Коды и секреты"), MB_ICONINFORMATION);
        // The codes list is shown again only when the type combo is on its first entry.
        if (control<QComboBox>(QStringLiteral("cbbGGType"))->currentIndex() == 0)
            ShowGG(platform);
    });
}
