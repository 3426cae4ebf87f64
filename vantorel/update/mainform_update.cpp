#include "update/UpdateWindow.h"

#include "catalog/Catalog.h"
#include "frmDownload.h"
#include "frmMain.h"
#include "shell/Background.h"
#include "shell/Dialogs.h"
#include "shell/FileOps.h"
#include "shell/IniFile.h"
#include "shell/Reporting.h"
#include "update/Hosts.h"
#include "update/Signature.h"
#include "update/UpdateCheck.h"
#include "update/UpdateInstall.h"
#include "update/VersionAnswer.h"

#include <QDir>
#include <QFileInfo>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QPushButton>
#include <climits>
#include <memory>
#include <optional>
#include <utility>

namespace {
// The bar holds 32-bit numbers; larger transfers are scaled rather than cut.
int Scaled(qint64 value, qint64 maximum)
{
    while (maximum > INT_MAX) {
        maximum >>= 8;
        value >>= 8;
    }
    return int(value);
}
} // namespace

HttpProgress BarProgress(QProgressBar *bar, QLabel *label)
{
    auto max = std::make_shared<qint64>(0);
    QPointer<QProgressBar> b(bar);
    QPointer<QLabel> l(label);
    HttpProgress p;
    p.workBegin = [max, b](qint64 m) {
        *max = m;
        if (b) {
            b->setValue(0);
            b->setMaximum(Scaled(m, m));
        }
    };
    p.work = [max, b, l](qint64 done) {
        if (b)
            b->setValue(Scaled(std::min(done, *max), *max));
        if (l)
            l->setText(FormatSize(QString::number(done), false) + QStringLiteral(" / ") + FormatSize(QString::number(*max), false));
        ProcessMessages();
    };
    return p;
}

void BindPBarProgress(TMainForm *f)
{
    HttpProgress p = BarProgress(f->prbBar, f->lblInfo);
    p.stopped = [] { return bool(StopFlag); };
    SetPBarProgress(p);
}

namespace {
// A failure the user reads: what failed and that the program goes on first, the technical
// text after it in brackets.
QString Explained(const QString &what, const std::exception &e)
{
    return QCoreApplication::translate("Update", "%1 Программа продолжит работу без обновления. (%2)").arg(what, QString::fromUtf8(e.what()));
}

// The update archive at url into file, on the dialog's bar; stopped by "Отмена", by "СТОП" and
// by closing the window. Half a file is removed.
void DownloadUpdate(const QString &url, const QString &file, TDownloadForm &dlg)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EVantorel(QCoreApplication::translate("Update", "Не удалось создать файл %1: %2").arg(QDir::toNativeSeparators(file), f.errorString()));
    HttpRequest r;
    r.limit = FetchLimits::Archive;
    r.progress = dlg.Progress();
    const auto byDialog = r.progress.stopped;
    r.progress.stopped = [byDialog] { return StopFlag || byDialog(); };
    try {
        HttpFetch(url, r, [&f](const QByteArray &piece) {
            if (f.write(piece) != piece.size())
                throw EVantorel(QCoreApplication::translate("Update", "Ошибка записи в файл %1: %2").arg(QDir::toNativeSeparators(f.fileName()), f.errorString()));
        });
        f.close();
    } catch (...) {
        f.close();
        f.remove();
        throw;
    }
    if (QFileInfo(file).size() == 0)
        QFile::remove(file);
}

// The detached signature beside the archive: 64 bytes, anything larger is no signature.
void DownloadSignature(const QString &url, const QString &file)
{
    QByteArray body;
    HttpRequest r;
    r.limit = FetchLimits::Signature;
    r.progress.stopped = [] { return bool(StopFlag); };
    HttpFetch(url, r, [&body](const QByteArray &piece) { body += piece; });
    if (!WriteAtomically(file, body))
        throw EVantorel(QCoreApplication::translate("Update", "Не удалось записать %1").arg(QDir::toNativeSeparators(file)));
}
} // namespace

// After the version answer: the question, the download, the signature and the install. True
// when the new program has been started in place of this one.
static bool OfferUpdate(TMainForm *self, const QString &server, const VersionOffer &offer)
{
    if (offer.kind == VersionOffer::NoAnswer) {
        ShowStatus(UpdateErrorText(2));
        return false;
    }
    if (offer.kind == VersionOffer::Current)
        return false;
    const QString v = offer.version;
    if (!AskYesNo(QCoreApplication::translate("Update", "Vantorel v.%1\r\n%2\r\nОбновить ?").arg(v, offer.note),
                  QCoreApplication::translate("Update", "Обновление v.%1").arg(v)))
        return false;

    std::unique_ptr<TDownloadForm> dlg;
    QString secrets, local; // set while those connections are closed
    // A failed update lets the program go on, so the connections it closed come back.
    auto reopen = [&] {
        if (!secrets.isEmpty() && !SecretsDB.IsOpen())
            SecretsDB.Open(secrets);
        if (!local.isEmpty() && !LocalDB.IsOpen())
            LocalDB.Open(local);
    };
    const QString temp = AppDir + QStringLiteral("TEMP/");
    const QString archive = temp + QStringLiteral("update") + v + QStringLiteral(".7z");
    const QString url = server + UpdateArchivePath(v);
    try {
        StopFlag = false;
        dlg = std::make_unique<TDownloadForm>(self);
        dlg->setWindowTitle(QCoreApplication::translate("Update", "Обновление Vantorel v.%1").arg(v));
        dlg->setWindowModality(Qt::ApplicationModal); // the window waits; only "Отмена" acts
        dlg->ShowCentred();
        QDir().mkpath(temp);
        const QString cancelled = QCoreApplication::translate("Update", "Загрузка обновления v.%1 отменена").arg(v);
        try {
            DownloadUpdate(url, archive, *dlg);
        } catch (const EHttp &e) {
            if (e.kind == EHttp::Stopped) {
                ShowStatus(cancelled);
                return false;
            }
            ShowMsg(Explained(QCoreApplication::translate("Update", "Не удалось загрузить обновление Vantorel v.%1 с сервера обновлений.").arg(v), e),
                    UpdateErrorCaption(), MB_ICONINFORMATION);
            return false;
        }
        // "Отмена" while the last bytes were already on their way still cancels.
        if (dlg->Cancelled() || StopFlag) {
            QFile::remove(archive);
            ShowStatus(cancelled);
            return false;
        }
        if (!QFileInfo::exists(archive)) {
            ShowStatus(UpdateErrorText(3));
            return false;
        }
        // Checked before anything is closed or moved: an update not trusted leaves the program as it was.
        const QString signature = archive + QStringLiteral(".sig");
        try {
            DownloadSignature(url + QStringLiteral(".sig"), signature);
        } catch (const std::exception &) {
            QFile::remove(signature); // reported below as a missing signature
        }
        const QString why = CheckFileSignature(archive, signature, UpdateKey(), v);
        if (!why.isEmpty())
            throw EUpdateRefused(QCoreApplication::translate("Update", "Обновление отклонено: %1").arg(why));

        dlg->lblInfo->setText(QCoreApplication::translate("Update", "Обновление"));
        secrets = SecretsDB.FileName();
        local = LocalDB.FileName();
        SecretsDB.Close();
        LocalDB.Close();

        UpdateInstall u;
        u.archive = archive;
        u.signature = signature;
        u.version = v;
        u.publicKey = UpdateKey();
        u.programDir = AppDir;
        u.programFile = RunningProgramFile();
        u.runSql = [](const QString &statement) { GamesDB.ExecSQL(statement); };
        QPointer<QProgressBar> bar(dlg->prbDownload);
        u.progress = [bar](qint64 done, qint64 total) {
            if (bar) {
                bar->setMaximum(Scaled(total, total));
                bar->setValue(Scaled(done, total));
            }
            ProcessMessages();
        };
        if (InstallUpdate(u) == 4) {
            reopen();
            ShowStatus(UpdateErrorText(4));
            return false;
        }
        dlg.reset();
        RestartUpdatedProgram(AppDir + QFileInfo(u.programFile).fileName());
        return true;
    } catch (const EUpdateRefused &e) {
        reopen();
        ShowStatus(QString::fromStdString(e.what()));
    } catch (const std::exception &e) {
        reopen();
        ShowMsg(Explained(QCoreApplication::translate("Update", "Не удалось установить обновление Vantorel v.%1.").arg(v), e), UpdateErrorCaption(),
                MB_ICONINFORMATION);
    }
    return false;
}

bool TMainForm::CheckUpdate()
{
    const QString server = HostAddress(Host::UpdateServer);
    if (server.isEmpty()) {
        ShowStatus(NoUpdateServerText());
        return false;
    }
    // Without a key nothing offered could be installed: no question and no download.
    if (UpdateKey().isEmpty()) {
        ShowStatus(NoUpdateKeyText());
        return false;
    }
    VersionOffer offer;
    StopFlag = false; // a stop asked for before does not end this check
    try {
        offer = FetchVersionOffer(server, [] { return bool(StopFlag); });
    } catch (const EHttp &e) {
        if (e.kind == EHttp::Stopped)
            ShowStatus(QCoreApplication::translate("Update", "Проверка обновления остановлена"));
        else
            ShowMsg(Explained(QCoreApplication::translate("Update", "Не удалось проверить обновление: сервер обновлений не ответил."), e),
                    UpdateErrorCaption(), MB_ICONINFORMATION);
        return false;
    } catch (const std::exception &e) {
        ShowMsg(Explained(QCoreApplication::translate("Update", "Не удалось проверить обновление."), e), UpdateErrorCaption(), MB_ICONINFORMATION);
        return false;
    }
    return OfferUpdate(this, server, offer);
}

namespace {
// The start's check after the version answer came, on the window thread. During a long
// operation (busy mode: "СТОП" is enabled) the question waits for it to end.
void PutOffer(QPointer<TMainForm> form, const QString &server, const std::optional<VersionOffer> &offer,
              const QString &failure, bool stopped)
{
    if (!form)
        return;
    if (!stopped && !StopFlag && form->btnStop->isEnabled()) {
        QTimer::singleShot(500, form, [=] { PutOffer(form, server, offer, failure, stopped); });
        return;
    }
    if (form->statusBar()->currentMessage() == UpdateCheckingText())
        ShowStatus(QString());
    // A stop or a close meanwhile: the user has moved on; ask nothing now.
    if (stopped || StopFlag) {
        ShowStatus(QCoreApplication::translate("Update", "Проверка обновления остановлена"));
        return;
    }
    if (!offer) {
        ShowMsg(QCoreApplication::translate("Update", "Не удалось проверить обновление: сервер обновлений не ответил. Программа продолжит "
                                                  "работу без обновления. (%1)").arg(failure),
                UpdateErrorCaption(), MB_ICONINFORMATION);
        return;
    }
    if (OfferUpdate(form, server, *offer))
        form->close(); // the new program has been started in our place
}
} // namespace

void StartUpdateCheck(TMainForm *f)
{
    if (!f->control<QCheckBox>(QStringLiteral("chkCheckUpdate"))->isChecked())
        return;
    const QString server = HostAddress(Host::UpdateServer);
    if (server.isEmpty() || UpdateKey().isEmpty()) {
        f->CheckUpdate(); // says why there is no check, without a request
        return;
    }
    StopFlag = false;
    ShowStatus(UpdateCheckingText());
    QPointer<TMainForm> form(f);
    // The version answer is awaited off the window thread, so the window is usable whatever the
    // server does; closing the window (which joins this worker) or "СТОП" ends the wait.
    auto *worker = new TBackground([form, server](TBackground &self) {
        std::optional<VersionOffer> offer;
        QString failure;
        bool stopped = false;
        try {
            offer = FetchVersionOffer(server, [&self] { return self.Stopped(); });
        } catch (const EHttp &e) {
            stopped = e.kind == EHttp::Stopped;
            failure = QString::fromUtf8(e.what());
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        // Queued to the form rather than handed over by the helper: the offer may open boxes, and
        // the worker must not wait on them.
        QMetaObject::invokeMethod(
            form, [=] { PutOffer(form, server, offer, failure, stopped); }, Qt::QueuedConnection);
    });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->Start();
}
