// The auditor runner started from the window, timed from the press of Start until its summary
// box appears. With a picture path, the screen is saved while that box is up.
// Usage: vantorel_runner_bench <program folder> <image folder> <sets.tsv> <7z switches> [picture.png]
// sets.tsv: one "set<TAB>member" line per member (member without extension), SNES rows.
#include "Func.h"
#include "auditor/KestTools.h"
#include "catalog/Catalog.h"
#include "frmMain.h"
#include "shell/Dialogs.h"
#include "shell/Reporting.h"
#include "shell/Startup.h"
#include "shell/Workers.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <program folder> <image folder> <sets.tsv> <7z switches> [picture.png]\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    InitResources();
    AppDir = QString::fromLocal8Bit(argv[1]);
    if (!AppDir.endsWith(QLatin1Char('/')))
        AppDir += QLatin1Char('/');
    const QString roms = QString::fromLocal8Bit(argv[2]);
    const QString shot = argc > 5 ? QString::fromLocal8Bit(argv[5]) : QString();

    LocalDB.Open(AppDir + QStringLiteral("DB/LOCAL.DB"));
    EnsureCatalogSchema(LocalDB, CatalogFile::Local);
    LocalDB.ExecSQL(QStringLiteral("DELETE FROM kestmerge"));
    QFile sets(QString::fromLocal8Bit(argv[3]));
    if (!sets.open(QIODevice::ReadOnly))
        return 1;
    LocalDB.BeginTransaction();
    while (!sets.atEnd()) {
        const QList<QByteArray> f = sets.readLine().trimmed().split('\t');
        if (f.size() == 2)
            LocalDB.ExecSQL(QStringLiteral("INSERT INTO kestmerge(arc,file,platform) VALUES(?,?,2)"),
                            {QString::fromUtf8(f[0]), QString::fromUtf8(f[1])});
    }
    LocalDB.Commit();

    TMainForm form;
    MainForm = &form;
    form.resize(1280, 800);
    form.show();
    form.control<QPushButton>(QStringLiteral("btnKMArgsDef"))->click();
    form.control<QLineEdit>(QStringLiteral("edtKMArgs"))->setText(QString::fromLocal8Bit(argv[4]));
    auto *platform = form.control<QComboBox>(QStringLiteral("cbbKMPlatform"));
    platform->setCurrentIndex(platform->findData(2));
    // the Utilities page, where the group is
    if (QWidget *utils = form.control<QWidget>(QStringLiteral("tsUtils")))
        form.tpMain->setCurrentWidget(utils);

    SetFolderAsker([&](const QString &, const QString &) { return roms; });
    QElapsedTimer timer;
    qint64 elapsed = -1;
    QString summary;
    SetMsgPresenter([&](const QString &text, const QString &caption, int flags) {
        if (caption != QLatin1String("KestTools") || flags != MB_ICONINFORMATION) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
            return int(ID_OK);
        }
        elapsed = timer.elapsed();
        summary = text;
        if (shot.isEmpty())
            return int(ID_OK);
        // the box itself, saved once it is drawn, then closed
        QTimer::singleShot(800, [&] {
            QGuiApplication::primaryScreen()->grabWindow(0).save(shot);
            if (QWidget *box = QApplication::activeModalWidget())
                box->close();
        });
        // the box the program shows for this message
        QMessageBox box(&form);
        box.setWindowTitle(caption);
        box.setText(text);
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return int(ID_OK);
    });

    timer.start();
    form.control<QPushButton>(QStringLiteral("btnKestMerge"))->click();
    // an idle event loop, as the program's own: a processEvents loop would spin and take a core from 7zz
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (KestToolsRunning == 0)
            loop.quit();
    });
    poll.start(50);
    loop.exec();
    JoinWorkers();
    std::printf("runner %.3f s\n%s\n", double(elapsed) / 1000.0, qPrintable(QString(summary).replace(QStringLiteral("\r\n"), QStringLiteral(" |"))));
    MainForm = nullptr;
    LocalDB.Close();
    return elapsed < 0 ? 1 : 0;
}
