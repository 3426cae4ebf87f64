#pragma once
// Start-up pieces: single instance, the archive check, folder migrations and layout, profiles.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLockFile;
class QLocalServer;

// Key of the single-instance lock; a test may set VANTOREL_INSTANCE_KEY to stay apart from a real copy.
QString InstanceKey();

// Holds the lock for the program's lifetime; a second copy asks the first to come forward.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;
    // True when this is the only copy; otherwise the running copy was asked to come forward.
    bool acquire();
    std::function<void()> onRaiseRequest;

private:
    QString key_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer *server_ = nullptr;
};

// The program folder, with a trailing separator: the executable's own folder, or `named` (the
// launcher of an installed copy gives the user's program folder, whose executable is a link into
// the read-only installation). `named` counts only as an absolute folder whose "Vantorel" is
// this very executable, so everything written still lands beside "its" executable; otherwise
// the result is empty and `error` says why.
QString ProgramFolder(const QString &exeFile, const QString &named, QString *error);

void InitResources();
// The archive back end can open a 7z archive (a tiny one kept in the resources).
bool ArchiveLibraryWorks();

// Old layout: ROMs held the archives.
void MigrateArchiveFolder(const QString &appDir);
// The ten folders, then the six per-platform folders for every code; failures are ignored.
void CreateFolderTree(const QString &appDir);
// Per-platform folder creation order.
const QStringList &FolderTreeCodes();
// Old settings.ini beside the program becomes CFG/Default.ini unless that exists.
void MigrateSettingsFile(const QString &appDir);

struct ProfileList {
    QStringList names;
    int selected = -1;
};
// Profiles from the *.ini files of CFG (profiles.ini left out); the wanted one selected, else the first.
ProfileList ListProfiles(const QString &cfgDir, const QString &wanted);
// Key "name" of section "profiles" in CFG/profiles.ini, default "Default.ini".
QString WantedProfile(const QString &appDir);

class TMainForm;
// Steps after the window exists (inside the "main" guard), before it is shown.
void StartupSteps(TMainForm &form);
