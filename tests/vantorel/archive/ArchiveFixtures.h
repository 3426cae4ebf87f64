#pragma once
// Archives made at test time: with 7zz from real files, or with libarchive's
// writer when the member names must be ones no archiver would store.
#include "Func.h"
#include "archive/Extract.h"
#include "catalog/Catalog.h"
#include "shell/Dialogs.h"
#include "shell/Reporting.h"
#include "shell/Settings.h"

#include <QByteArray>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <utility>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <archive.h>
#include <archive_entry.h>
#include <ostream>
#include <vector>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace fixtures {

inline void WriteFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}

// Packs the given paths (relative to workDir) into archive with 7zz; returns false on failure.
inline bool Make7z(const QString &archive, const QString &workDir, const QStringList &paths,
                   const QStringList &extra = {})
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.start(QStringLiteral("7zz"), QStringList{QStringLiteral("a"), QStringLiteral("-bd"), QStringLiteral("-y")}
                                       + extra + QStringList{archive} + paths);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Changes one byte in the middle of content where an archive stores it as it is (one
// packed without compression: 7zz -mx0): the member then fails its CRC while the archive
// still opens and lists. False unless content occurs exactly once.
inline bool DamageStored(const QString &archive, const QByteArray &content)
{
    QFile f(archive);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = f.readAll();
    const qsizetype at = bytes.indexOf(content);
    if (at < 0 || bytes.indexOf(content, at + 1) >= 0)
        return false;
    bytes[at + content.size() / 2] = char(bytes[at + content.size() / 2] ^ 0x20);
    return f.seek(0) && f.write(bytes) == bytes.size();
}

// Distinct text of size bytes, so that a damaged copy is told from the original.
inline QByteArray Payload(const QByteArray &tag, int size)
{
    QByteArray b;
    for (int i = 0; b.size() < size; ++i)
        b += tag + QByteArray::number(i) + ';';
    return b.left(size);
}

struct RawEntry {
    QString path;
    QByteArray data;     // file contents
    QString linkTarget;  // non-empty: a symbolic link
    bool dir = false;
};

// format: "7zip" or "zip"
inline bool MakeRaw(const QString &archive, const std::vector<RawEntry> &entries, const char *format = "7zip")
{
    struct archive *a = archive_write_new();
    archive_write_set_format_by_name(a, format);
    if (archive_write_open_filename(a, QFile::encodeName(archive).constData()) != ARCHIVE_OK) {
        archive_write_free(a);
        return false;
    }
    bool ok = true;
    for (const RawEntry &e : entries) {
        struct archive_entry *en = archive_entry_new();
        archive_entry_set_pathname_utf8(en, e.path.toUtf8().constData());
        if (e.dir) {
            archive_entry_set_filetype(en, AE_IFDIR);
            archive_entry_set_perm(en, 0755);
        } else if (!e.linkTarget.isEmpty()) {
            archive_entry_set_filetype(en, AE_IFLNK);
            archive_entry_set_perm(en, 0777);
            archive_entry_set_symlink_utf8(en, e.linkTarget.toUtf8().constData());
        } else {
            archive_entry_set_filetype(en, AE_IFREG);
            archive_entry_set_perm(en, 0644);
            archive_entry_set_size(en, e.data.size());
        }
        ok = ok && archive_write_header(a, en) == ARCHIVE_OK;
        if (!e.dir && e.linkTarget.isEmpty() && !e.data.isEmpty())
            ok = ok && archive_write_data(a, e.data.constData(), size_t(e.data.size())) == e.data.size();
        archive_entry_free(en);
    }
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

// Files below root as sorted relative paths.
inline QStringList Files(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

// Extraction options with the given switches on.
inline TCFG Options(std::initializer_list<int> on, int n = 254)
{
    TCFG o;
    o.n = n;
    o.b = TBoolArr(5, false);
    for (int i : on)
        o.b[i] = true;
    return o;
}

// Answers the folder and file questions and the program's own forms while it lives:
// every folder question with folder, every file question with file (empty = cancel),
// and each form through form (default: accepted as prepared). asked records the
// captions of the folder and file questions in order.
class AnswerDialogs {
public:
    explicit AnswerDialogs(QString folder, std::function<void(QDialog &)> form = {}, QString file = {})
        : folder_(std::move(folder)), file_(std::move(file)), form_(std::move(form))
    {
        oldFolder_ = SetFolderAsker([this](const QString &caption, const QString &) {
            asked << caption;
            return folder_;
        });
        oldFile_ = SetFileAsker([this](const QString &caption, const QString &, const QString &) {
            asked << caption;
            return file_;
        });
        oldForm_ = SetFormRunner([this](QDialog &d) {
            ++forms;
            if (form_)
                form_(d);
            else
                d.accept();
            return d.result();
        });
    }
    ~AnswerDialogs()
    {
        SetFolderAsker(std::move(oldFolder_));
        SetFileAsker(std::move(oldFile_));
        SetFormRunner(std::move(oldForm_));
    }
    AnswerDialogs(const AnswerDialogs &) = delete;
    AnswerDialogs &operator=(const AnswerDialogs &) = delete;

    QStringList asked;
    int forms = 0;

private:
    QString folder_, file_;
    std::function<void(QDialog &)> form_;
    FolderAsker oldFolder_;
    FileAsker oldFile_;
    FormRunner oldForm_;
};

// Answers a form that is a T through answer (the form's own buttons close it).
template <class T>
std::function<void(QDialog &)> AsForm(std::function<void(T &)> answer)
{
    return [answer = std::move(answer)](QDialog &d) {
        auto *f = dynamic_cast<T *>(&d);
        ASSERT_NE(f, nullptr) << "another form came up";
        answer(*f);
    };
}

// A program folder in a temporary directory with an empty catalog; message boxes are
// answered OK and handed to OnBox.
class CatalogFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        oldAppDir = AppDir;
        AppDir = tmp.path() + "/app/";
        QDir().mkpath(AppDir + "TEMP");
        GamesDB.Open(AppDir + "GAMES.DB");
        EnsureCatalogSchema(GamesDB, CatalogFile::Games);
        StopFlag = false;
        old = SetMsgPresenter([this](const QString &t, const QString &c, int f) {
            OnBox(t, c, f);
            return int(ID_OK);
        });
    }
    void TearDown() override
    {
        GamesDB.Close();
        if (ownSettings) {
            SettingsFile = std::move(saved);
            ParamsLoaded = false;
        }
        StopFlag = false;
        SetMsgPresenter(old);
        AppDir = oldAppDir;
    }
    virtual void OnBox(const QString &text, const QString &caption, int flags) = 0;

    // A profile of the test's own, loaded as after start-up.
    void UseOwnSettings()
    {
        saved = std::move(SettingsFile);
        SettingsFile = std::make_unique<IniFile>(AppDir + "p.ini");
        ParamsLoaded = true;
        ownSettings = true;
    }
    // ROMs7z/<code>/<name>.7z packed from files (path, contents) with 7zz, and its games_7z row; returns the id.
    qint64 PackTitle(int platform, const QString &code, const QString &name,
                     const QList<std::pair<QString, QByteArray>> &files)
    {
        const QString src = tmp.filePath("src-" + name);
        QStringList tops;
        for (const auto &[f, data] : files) {
            WriteFile(src + "/" + f, data);
            if (!tops.contains(f.section('/', 0, 0)))
                tops << f.section('/', 0, 0);
        }
        EXPECT_TRUE(Make7z(AppDir + "ROMs7z/" + code + "/" + name + ".7z", src, tops));
        const qint64 id = GamesDB.GetInt64("SELECT COALESCE(MAX(id),0)+1 FROM games_7z");
        GamesDB.ExecSQL("INSERT INTO games_7z(id,name,platform,size)VALUES(?,?,?,1)", {id, name, platform});
        return id;
    }
    void AddMember(qint64 id, const QString &member, int platform, const QString &info)
    {
        GamesDB.ExecSQL("INSERT INTO games(id_z7,name,platform,size,info)VALUES(?,?,?,1,?)", {id, member, platform, info});
    }

    QTemporaryDir tmp;
    QString oldAppDir;
    std::unique_ptr<IniFile> saved;
    bool ownSettings = false;
    MsgPresenter old;
};

} // namespace fixtures
