#include "update/UpdateWindow.h"

#include "catalog/Catalog.h"
#include "frmDownload.h"
#include "frmMain.h"
#include "shell/Dialogs.h"
#include "shell/Reporting.h"
#include "update/Hosts.h"
#include "update/Signature.h"
#include "update/UpdateCheck.h"
#include "update/UpdateInstall.h"
#include "update/VersionAnswer.h"

#include <QDir>
#include <QFileInfo>

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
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
    SetPBarProgress(BarProgress(f->prbBar, f->lblInfo));
}

bool TMainForm::CheckUpdate()
{
    const QString server = HostAddress(Host::UpdateServer);
    if (server.isEmpty()) {
        ShowStatus(NoUpdateServerText());
        return false;
    }
    bool result = false;
    std::unique_ptr<TDownloadForm> dlg;
    QString secrets, local; // set while those connections are closed
    // A refused update lets the start go on, so the connections it closed come back.
    auto reopen = [&] {
        if (!secrets.isEmpty() && !SecretsDB.IsOpen())
            SecretsDB.Open(secrets);
        if (!local.isEmpty() && !LocalDB.IsOpen())
            LocalDB.Open(local);
    };
    std::optional<HttpProgress> barWas;
    try {
        const VersionOffer offer = FetchVersionOffer(server);
        if (offer.kind == VersionOffer::NoAnswer) {
            ShowStatus(UpdateErrorText(2));
            return false;
        }
        if (offer.kind == VersionOffer::Current)
            return false;
        const QString v = offer.version;
        if (!AskYesNo(QStringLiteral("Vantorel v.") + v + QStringLiteral("\r\n") + offer.note + QStringLiteral("\r\nОбновить ?"),
                      QStringLiteral("Обновление v.") + v))
            return false;
        result = true;

        dlg = std::make_unique<TDownloadForm>(this);
        dlg->setWindowTitle(QStringLiteral("Обновление Vantorel v.") + v);
        dlg->ShowCentred();
        const QString temp = AppDir + QStringLiteral("TEMP/");
        QDir().mkpath(temp);
        const QString archive = temp + QStringLiteral("update") + v + QStringLiteral(".7z");
        const QString url = server + UpdateArchivePath(v);
        barWas = SetPBarProgress(dlg->Progress());
        GetHTTPFilePBar(url, archive);
        SetPBarProgress(*std::exchange(barWas, std::nullopt));
        if (!QFileInfo::exists(archive)) {
            ShowStatus(UpdateErrorText(3));
            return true;
        }
        // Checked before anything is closed or moved: an update not trusted leaves the start as it was.
        const QString signature = archive + QStringLiteral(".sig");
        GetFileMem(url + QStringLiteral(".sig"), signature, FetchLimits::Signature);
        const QString why = CheckFileSignature(archive, signature, UpdateKey());
        if (!why.isEmpty())
            throw EUpdateRefused(QStringLiteral("Обновление отклонено: ") + why);

        dlg->lblInfo->setText(QStringLiteral("Обновление"));
        secrets = SecretsDB.FileName();
        local = LocalDB.FileName();
        SecretsDB.Close();
        LocalDB.Close();

        UpdateInstall u;
        u.archive = archive;
        u.signature = signature;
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
            ShowStatus(UpdateErrorText(4));
            return true;
        }
        dlg.reset();
        RestartUpdatedProgram(AppDir + QFileInfo(u.programFile).fileName());
    } catch (const EUpdateRefused &e) {
        if (barWas)
            SetPBarProgress(*barWas);
        reopen();
        ShowStatus(QString::fromStdString(e.what()));
        return false;
    } catch (const std::exception &e) {
        if (barWas)
            SetPBarProgress(*barWas);
        ShowMsg(QString::fromStdString(e.what()), UpdateErrorCaption(), MB_ICONINFORMATION);
    }
    return result;
}
