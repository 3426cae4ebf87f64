/*
 * Prepares the program before its window runs. It keeps one copy per user through a lock file plus
 * a local server, checks that the archive library reads 7z, and finds the program folder. It also
 * moves older layouts to the current one, makes the folder tree and lists the profiles.
 * SingleInstance::acquire must run before the event loop so its server can answer later copies,
 * and MigrateSettingsFile needs the CFG folder that CreateFolderTree makes.
 */
#include "shell/Startup.h"
#include "shell/IniFile.h"
#include "shell/Platforms.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

QString InstanceKey()
{
    const QByteArray env = qgetenv("VANTOREL_INSTANCE_KEY");
    const QString base = env.isEmpty() ? QStringLiteral("Vantorel1.16") : QString::fromLocal8Bit(env);
    // The user id keeps copies run by different users apart, for both the lock file and the socket
    // name.
    return base + QLatin1Char('-') + QString::number(getuid());
}

SingleInstance::SingleInstance(const QString &key, QObject *parent) : QObject(parent), key_(key) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire()
{
    lock_ = std::make_unique<QLockFile>(QDir::temp().filePath(key_ + QStringLiteral(".lock")));
    lock_->setStaleLockTime(0);
    // Waits up to 100 ms for the lock. A held lock means another copy is running; that copy is
    // sent "raise" if its server answers within 2 s. The result is false either way.
    if (!lock_->tryLock(100)) {
        QLocalSocket sock;
        sock.connectToServer(key_);
        if (sock.waitForConnected(2000)) {
            sock.write("raise\n");
            sock.waitForBytesWritten(2000);
            sock.disconnectFromServer();
        }
        return false;
    }
    // Clears a socket left behind by a copy that ended without closing its server, which would
    // otherwise make listen fail.
    QLocalServer::removeServer(key_);
    server_ = new QLocalServer(this);
    // Only the same user may connect.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->listen(key_);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = server_->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                // Any read that starts with "raise" asks the window to come forward; with no
                // handler installed, it is ignored.
                if (s->readAll().startsWith("raise") && onRaiseRequest)
                    onRaiseRequest();
            });
        }
    });
    return true;
}

void InitResources() { Q_INIT_RESOURCE(resources); }

bool ArchiveLibraryWorks()
{
    QFile f(QStringLiteral(":/check.7z"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = f.readAll();
    archive *a = archive_read_new();
    if (!a)
        return false;
    archive_read_support_format_7zip(a);
    archive_read_support_filter_all(a);
    bool ok = archive_read_open_memory(a, data.constData(), size_t(data.size())) == ARCHIVE_OK;
    archive_entry *e = nullptr;
    char buf[16];
    // Passes only when the first entry holds exactly the two bytes "ok"; a longer entry returns
    // more than 2 and fails.
    ok = ok && archive_read_next_header(a, &e) == ARCHIVE_OK && archive_read_data(a, buf, sizeof buf) == 2
        && buf[0] == 'o' && buf[1] == 'k';
    // Freed on every path once created.
    archive_read_free(a);
    return ok;
}

QString ProgramFolder(const QString &exeFile, const QString &named, QString *error)
{
    if (named.isEmpty())
        return QFileInfo(exeFile).absolutePath() + QLatin1Char('/');
    const QString folder = QDir::cleanPath(named);
    struct stat linked {}, self {};
    const QByteArray link = QFile::encodeName(folder + QStringLiteral("/Vantorel"));
    // stat follows the link, so the device and inode pair matches only when folder/Vantorel
    // resolves to this executable. A relative folder is refused before any stat, and the root
    // folder keeps its single slash.
    if (QDir::isAbsolutePath(folder) && ::stat(link.constData(), &linked) == 0
        && ::stat(QFile::encodeName(exeFile).constData(), &self) == 0 && linked.st_dev == self.st_dev
        && linked.st_ino == self.st_ino)
        return folder == QLatin1String("/") ? folder : folder + QLatin1Char('/');
    if (error)
        *error = QCoreApplication::translate("Startup",
            "Запуск программы не возможен: папка «%1» (VANTOREL_DIR) не содержит ссылки Vantorel на эту программу")
                     .arg(named);
    return QString();
}

void MigrateArchiveFolder(const QString &appDir)
{
    QDir d(appDir);
    // Runs only when ROMs7z does not exist yet, so an existing archive folder is never merged or
    // replaced.
    if (d.exists(QStringLiteral("ROMs")) && !d.exists(QStringLiteral("ROMs7z")))
        d.rename(QStringLiteral("ROMs"), QStringLiteral("ROMs7z"));
}

const QStringList &FolderTreeCodes()
{
    static const QStringList codes = {"3DO", "GBA", "GEN", "N64", "NDS", "NES", "SCD", "SNES", "SS", "ZX", "A2600", "SMS",
        "PCE", "GBX", "GG", "DC", "GC", "PSX", "PS2", "3DS", "C64", "WII", "MAME", "DOS"};
    return codes;
}

void CreateFolderTree(const QString &appDir)
{
    QDir d(appDir);
    // QDir::mkdir makes one level, so each parent is made before its children; a folder that
    // already exists just fails quietly.
    for (const char *f : {"CFG", "DB", "ROMs", "ROMs7z", "EMU", "IMAGES", "TEMP", "UTILS", "SKINS", "LOG"})
        d.mkdir(QLatin1String(f));
    d.mkdir(QStringLiteral("UTILS/BIOS"));
    for (const QString &code : FolderTreeCodes()) {
        for (const QString &sub : {QStringLiteral("ROMs/"), QStringLiteral("ROMs7z/"), QStringLiteral("EMU/"),
                 QStringLiteral("IMAGES/")})
            d.mkdir(sub + code);
        d.mkdir(QStringLiteral("IMAGES/") + code + QStringLiteral("/SCR"));
        d.mkdir(QStringLiteral("IMAGES/") + code + QStringLiteral("/CAT"));
    }
}

void MigrateSettingsFile(const QString &appDir)
{
    const QString from = appDir + QStringLiteral("settings.ini");
    const QString to = appDir + QStringLiteral("CFG/Default.ini");
    if (QFile::exists(from) && !QFile::exists(to))
        QFile::rename(from, to); // never replaces an existing file
}

ProfileList ListProfiles(const QString &cfgDir, const QString &wanted)
{
    ProfileList r;
    QDir d(cfgDir);
    const QStringList files = d.entryList({QStringLiteral("*.ini")},
        QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QString &file : files) {
        if (file.toLower() == QLatin1String("profiles.ini"))
            continue;
        // The name runs up to the first dot: "My.Test.ini" lists as "My".
        const QString name = file.left(file.indexOf(QLatin1Char('.')));
        r.names << name;
        // On duplicate names the last match is selected; with no match, the first profile is.
        if (name == wanted)
            r.selected = int(r.names.size()) - 1;
    }
    if (r.selected < 0 && !r.names.isEmpty())
        r.selected = 0;
    return r;
}

QString WantedProfile(const QString &appDir)
{
    IniFile profiles(appDir + QStringLiteral("CFG/profiles.ini"));
    return profiles.ReadString(QStringLiteral("profiles"), QStringLiteral("name"), QStringLiteral("Default.ini"));
}
