// Program start, in the order the window program has always used.
#include "Func.h"
#include "frmMain.h"
#include "metadata/WebSources.h"
#include "shell/QtTranslation.h"
#include "shell/Reporting.h"
#include "shell/Startup.h"
#include "shell/Taskbar.h"
#include "update/UpdateWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QTabWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    InitResources();
    LoadQtTranslation(); // without it Qt's buttons and dialogs stay English

    SingleInstance instance(InstanceKey());
    if (!instance.acquire())
        return 0;

    QString folderError;
    AppDir = ProgramFolder(QCoreApplication::applicationFilePath(), qEnvironmentVariable("VANTOREL_DIR"), &folderError);
    if (AppDir.isEmpty()) {
        QMessageBox::critical(nullptr, QStringLiteral("Vantorel"), folderError);
        return 1;
    }

    if (!ArchiveLibraryWorks()) {
        QMessageBox::critical(nullptr, QStringLiteral("Vantorel"),
            QCoreApplication::translate("TMainForm", "Запуск программы не возможен, т.к. отсутствует 7z.dll"));
        return 1;
    }

    MigrateArchiveFolder(AppDir);
    CreateFolderTree(AppDir);
    RegisterWebSources();

    // The application title; no display name, which the window system would append to the caption.
    QApplication::setApplicationName(QStringLiteral("Vantorel"));
    TMainForm form;
    MainForm = &form;
    instance.onRaiseRequest = [&form] {
        form.setWindowState((form.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        form.show();
        form.raise();
        form.activateWindow();
    };

    Guard("main", [&] {
        // The catalog tree keeps its node record in the model; nothing to size here.
        ImageMounted = false;
        form.tpMain->setCurrentIndex(0);
        form.setWindowTitle(QStringLiteral("Vantorel v.1.16"));
        form.taskbar = new TaskbarProgress(&form);
        SetTr(form.lblWhereBIOS, "text", "TMainForm",
              QString::fromUtf8(QT_TRANSLATE_NOOP("TMainForm", "Биосы для эмуляторов находятся в папке:\r\n%1")),
              {QDir::toNativeSeparators(AppDir + QStringLiteral("UTILS/BIOS/"))});
        StartupSteps(form);
    });
    form.show();
    // After the window is up, so a silent or slow update server cannot keep it from the user.
    StartUpdateCheck(&form);
    return app.exec();
}
