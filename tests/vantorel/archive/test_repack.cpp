// Repack To 7z and Redump Repack with the real 7-Zip program (and stand-ins that fail).
#include "ArchiveFixtures.h"
#include "Func.h"
#include "archive/Archive.h"
#include "archive/Repack.h"
#include "catalog/Catalog.h"
#include "frmMain.h"
#include "shell/Dialogs.h"
#include "shell/Reporting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>

using namespace fixtures;

namespace {
// Runs the archive repacker (RepackTo7z) and the disc repacker (RedumpRepack) over source archives
// built in a temporary folder, with AppDir moved into that folder and every message box captured.
// Each test then checks the archives produced, the sources kept or deleted, the single result box
// and the error log. RepackNames tests the naming functions on their own. Repack builds sources
// through Zip and SevenZ and reads results through Packed and Read, and RepackWindow adds a main
// window whose folder questions are answered from a queue. kFast asks 7-Zip for a 7z archive at
// the fastest level with no progress indicator, so runs stay short.
const QString kFast = QStringLiteral("a -t7z -mx1 -bd");

QStringList Packed(const QString &archive)
{
    // Lists the archive, keeps only file entries and sorts their stored paths, so comparisons
    // ignore the order inside the archive.
    TArchive a(archive);
    a.ListFiles();
    QStringList out;
    for (int i = 0; i < a.ItemCount(); ++i)
        if (!a.Items(i).Directory)
            out << a.Items(i).PackedName;
    out.sort();
    return out;
}

QByteArray Read(const QString &p)
{
    QFile f(p);
    // A missing or unreadable file reads as an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A stand-in 7-Zip program in the program folder (found before the one on PATH): "a"
// writes a few bytes where the archive goes and ends with aCode; "t" is the real program.
void FakeSevenZip(int aCode)
{
    const QString path = AppDir + "UTILS/7z/7zz";
    // The script takes the archive path from its second-to-last argument via eval, overwrites it
    // with a few bytes and exits with aCode. A test command ("t") goes to the real 7zz, which then
    // judges those bytes.
    WriteFile(path, QStringLiteral("#!/bin/sh\n"
                                   "if [ \"$1\" = t ]; then exec 7zz \"$@\"; fi\n"
                                   "eval \"archive=\\${$(($# - 1))}\"\n"
                                   "printf 'half an archive' > \"$archive\"\n"
                                   "exit %1\n").arg(aCode).toUtf8());
    // Owner execute permission lets the program run the script directly.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
} // namespace

TEST(RepackNames, OutputNamesAndTitles)
{
    struct Case { const char *file; bool cut; const char *ch; const char *out; } cases[] = {
        {"Game Name (USA) [!].zip", true, "(", "Game Name.7z"},
        {"Game Name (USA) [!].zip", false, "(", "Game Name (USA) [!].7z"},
        {"Game Name [b1] (USA).rar", true, "[", "Game Name.7z"},
        {"Super Mario Bros. 3 (USA).zip", true, "(", "Super Mario Bros. 3.7z"}, // the dot of "Bros." stays
        {"(Proto) Game.zip", true, "(", "(Proto) Game.7z"},                    // nothing before the mark: no cut
        {"Plain.7z", true, "(", "Plain.7z"},
    };
    // With copyName set, the name is cut before the chosen mark and the space before it is
    // dropped, then the extension becomes .7z; with copyName off only the extension changes.
    for (const Case &c : cases) {
        TRepackOptions o;
        o.copyName = c.cut;
        o.copyNameChar = c.ch;
        EXPECT_EQ(RepackName(c.file, o), QString(c.out)) << c.file;
    }
    struct T { const char *file; const char *title; } titles[] = {
        {"Game (Europe) (Disc 1).7z", "Game"},
        {"Game v1.1 (Europe).7z", "Game"},
        {"Game v2.0 v1.1 (USA).zip", "Game v2.0"}, // versions are tried from v0 to v9
        {"Lone Disc.zip", "Lone Disc"},           // no "(": its own title
        {"(Europe).zip", "(Europe)"},
    };
    // A title is cut before a version mark or the first "("; for "Game v2.0 v1.1" the cut falls at
    // v1, because v1 is tried before v2.
    for (const T &t : titles)
        EXPECT_EQ(RedumpTitle(t.file), QString(t.title)) << t.file;
}

class Repack : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        oldAppDir = AppDir;
        // AppDir ends with a slash, as the paths built from it need; its old value is put back in
        // TearDown.
        AppDir = tmp.path() + "/app/";
        QDir().mkpath(AppDir + "LOG");
        LocalDB.Open(AppDir + "LOCAL.DB");
        EnsureCatalogSchema(LocalDB, CatalogFile::Local);
        // StopFlag is global, so it is cleared before and after each test to keep a stop set in
        // one test from ending the runs of the next.
        StopFlag = false;
        src = tmp.path() + "/src/";
        dst = tmp.path() + "/dst/";
        QDir().mkpath(src);
        QDir().mkpath(dst);
        // Every box is recorded as caption|text and answered OK; the previous presenter is kept so
        // TearDown can put it back.
        old = SetMsgPresenter([this](const QString &t, const QString &c, int) {
            boxes << c + "|" + t;
            return int(ID_OK);
        });
    }
    void TearDown() override
    {
        LocalDB.Close();
        SetMsgPresenter(old);
        AppDir = oldAppDir;
        StopFlag = false;
    }
    void Zip(const QString &name, const std::vector<RawEntry> &entries)
    {
        ASSERT_TRUE(MakeRaw(src + name, entries, "zip"));
    }
    void SevenZ(const QString &name, const QList<std::pair<QString, QByteArray>> &files)
    {
        // Each archive name gets its own work folder, and only the distinct top-level names go to
        // Make7z, so subfolders go in with their contents.
        const QString work = tmp.path() + "/pack-" + name;
        QStringList tops;
        for (const auto &[f, data] : files) {
            WriteFile(work + "/" + f, data);
            if (!tops.contains(f.section('/', 0, 0)))
                tops << f.section('/', 0, 0);
        }
        ASSERT_TRUE(Make7z(src + name, work, tops));
    }
    // Keeps only boxes whose caption is the error caption; the result box of a run with errors has
    // another caption and is not counted here.
    QStringList Errors() const
    {
        QStringList out;
        for (const QString &b : boxes)
            if (b.startsWith("ОШИБКА|"))
                out << b;
        return out;
    }

    QTemporaryDir tmp;
    QString oldAppDir, src, dst;
    QStringList boxes;
    MsgPresenter old;
};

TEST_F(Repack, ZipBecomesCutNameSevenZipAndSecondRunSkipsIt)
{
    Zip("Game Name (USA) [!].zip", {{"game.sfc", "cartridge", {}}, {"docs/readme.txt", "hello", {}}});
    TRepackOptions o;
    o.copyName = true;
    o.afterKill = true;
    o.switches = kFast;
    // afterKill deletes a source once its target exists, and copyName cuts "Game Name (USA) [!]"
    // to "Game Name".
    RepackTo7z(src, dst, o);
    EXPECT_EQ(Files(dst), QStringList{"Game Name.7z"}); // TEMP removed
    EXPECT_EQ(Packed(dst + "Game Name.7z"), (QStringList{"docs/readme.txt", "game.sfc"}));
    EXPECT_FALSE(QFileInfo::exists(src + "Game Name (USA) [!].zip")) << "sound target: source deleted";
    EXPECT_TRUE(Errors().isEmpty()) << boxes.join("\n").toStdString();

    const QByteArray first = Read(dst + "Game Name.7z");
    // This second source cuts to the same "Game Name.7z", finds that target already there and is
    // skipped.
    Zip("Game Name (Europe).zip", {{"other.sfc", "different", {}}});
    RepackTo7z(src, dst, o);
    EXPECT_EQ(Read(dst + "Game Name.7z"), first) << "an existing target is neither replaced nor added to";
    EXPECT_TRUE(QFileInfo::exists(src + "Game Name (Europe).zip")) << "a skipped source is kept";
}

TEST_F(Repack, FolderWithoutArchivesSaysSoAndLeavesNothing)
{
    WriteFile(src + "notes.txt", "x");
    // Neither the text file nor a folder whose name ends in .zip counts as an archive.
    QDir().mkpath(src + "sub.zip"); // a folder, not an archive
    TRepackOptions o;
    o.switches = kFast;
    RepackTo7z(src, dst, o);
    EXPECT_EQ(boxes, QStringList{"файлов - нет|В исходной папке отсутствуют файлы рхивов"});
    // The run leaves no TEMP folder or other entry in dst.
    EXPECT_EQ(QDir(dst).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
}

// A failing archiver, or a source that cannot be read, never costs a source archive.
TEST_F(Repack, FailingArchiverKeepsEverySource)
{
    struct Case { const char *what; int aCode; } cases[] = {
        {"archiver fails half-way", 2},
        {"archiver claims success, the test finds the archive broken", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        FakeSevenZip(c.aCode);
        Zip("One (USA).zip", {{"one.bin", "1", {}}});
        Zip("Two (USA).zip", {{"two.bin", "2", {}}});
        // A third source that no archiver can read, so all three sources fail in both cases.
        WriteFile(src + "Broken (USA).zip", "not a zip at all");
        TRepackOptions o;
        o.copyName = true;
        o.afterKill = true;
        o.switches = kFast;
        RepackTo7z(src, dst, o);
        for (const char *f : {"One (USA).zip", "Two (USA).zip", "Broken (USA).zip"})
            EXPECT_TRUE(QFileInfo::exists(src + f)) << f;
        EXPECT_EQ(Files(dst), QStringList{}) << "broken targets and TEMP are removed";
        // one box for the run, with the counts; each failure in the log
        EXPECT_EQ(boxes, QStringList{"Перепаковка|Перепаковка закончена с ошибками.\r\nПерепаковано: 0 из 3, с ошибками: 3, "
                                     "пропущено (архив уже есть): 0, не обработано: 0.\r\nПодробности - в журнале ошибок "
                                     + AppDir + "LOG/error.log."});
        const QString log = QString::fromUtf8(Read(AppDir + "LOG/error.log"));
        for (const char *f : {"Broken (USA).zip", "One (USA).zip", "Two (USA).zip"})
            EXPECT_TRUE(log.contains(QStringLiteral("btnArchiveRepackClick: ") + f)) << f;
        // The log is removed so the next case sees only its own lines.
        QFile::remove(AppDir + "LOG/error.log");
    }

    // the same archiver under the disc repacker: no target is left behind
    boxes.clear();
    FakeSevenZip(2);
    // Every source from the cases above is removed, so this run sees one disc archive only.
    for (const QString &f : QDir(src).entryList(QDir::Files))
        QFile::remove(src + f);
    Zip("Disc (Europe) (Disc 1).zip", {{"track.bin", "t", {}}});
    RedumpRepack(src, dst, kFast);
    EXPECT_TRUE(QFileInfo::exists(src + "Disc (Europe) (Disc 1).zip"));
    EXPECT_EQ(Files(dst), QStringList{});
    ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
    // The box ends with the elapsed time, of which only the start is checked.
    EXPECT_TRUE(boxes[0].startsWith("CDVD Repack|CD/DVD Repack [1/1] - закончено с ошибками, не упаковано: 1 (подробности - в журнале ошибок "
                                    + AppDir + "LOG/error.log) 00:00:"))
        << boxes[0].toStdString();
    // The log names the target, Disc.7z, which is built from the title Disc and not from the
    // source name.
    EXPECT_TRUE(QString::fromUtf8(Read(AppDir + "LOG/error.log")).contains("btnRepackClick: Disc.7z"));
}

// What became of every archive is counted in one box: packed, failed (an archive with a
// member that would land outside, one that cannot be read), skipped (its 7z archive is
// there already), not reached after "СТОП". A run that did everything only says so below.
TEST_F(Repack, OneResultBoxCountsWhatBecameOfEveryArchive)
{
    Zip("Good (USA).zip", {{"good.sfc", "g", {}}});
    // The second member would be written above the extraction folder, so the whole archive is
    // refused and none of it is packed.
    Zip("Escaping (USA).zip", {{"inside.sfc", "i", {}}, {"../outside.sfc", "o", {}}});
    Zip("There (USA).zip", {{"there.sfc", "t", {}}});
    WriteFile(src + "Unreadable (USA).7z", "not an archive");
    // There's target exists before the run, so There is skipped and its source is kept.
    WriteFile(dst + "There.7z", "made before");
    const QByteArray image = Payload("image", 9000);
    WriteFile(tmp.path() + "/damaged/damaged.sfc", image);
    // -mx0 stores the content without compression; the damaged archive is later logged under its
    // member's name.
    ASSERT_TRUE(Make7z(src + "Damaged (USA).7z", tmp.path() + "/damaged", {"damaged.sfc"}, {"-mx0"}));
    ASSERT_TRUE(DamageStored(src + "Damaged (USA).7z", image));
    TRepackOptions o;
    o.copyName = true;
    o.afterKill = true;
    o.switches = kFast;
    RepackTo7z(src, dst, o);
    // Of the five sources only Good is packed; There.7z is the file made before the run.
    EXPECT_EQ(Files(dst), (QStringList{"Good.7z", "There.7z"})) << "no half repack of the escaping archive";
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/outside.sfc"));
    for (const char *f : {"Damaged (USA).7z", "Escaping (USA).zip", "There (USA).zip", "Unreadable (USA).7z"})
        EXPECT_TRUE(QFileInfo::exists(src + f)) << f;
    EXPECT_EQ(boxes, QStringList{"Перепаковка|Перепаковка закончена с ошибками.\r\nПерепаковано: 1 из 5, с ошибками: 3, "
                                 "пропущено (архив уже есть): 1, не обработано: 0.\r\nПодробности - в журнале ошибок "
                                 + AppDir + "LOG/error.log."});
    const QString log = QString::fromUtf8(Read(AppDir + "LOG/error.log"));
    EXPECT_TRUE(log.contains("btnArchiveRepackClick: Escaping (USA).zip\r\nНе все файлы архива извлечены, архив не перепакован: ../outside.sfc"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("btnArchiveRepackClick: Unreadable (USA).7z\r\nНе удалось открыть архив")) << log.toStdString();
    EXPECT_TRUE(log.contains("btnArchiveRepackClick: Damaged (USA).7z\r\nФайл damaged.sfc в архиве")) << log.toStdString();

    // "СТОП" before the first archive: nothing claimed
    boxes.clear();
    // Good's target is removed and its source made again, so the five sources of the first run are
    // all present when the stop is set.
    QFile::remove(dst + "Good.7z");
    Zip("Good (USA).zip", {{"good.sfc", "g", {}}});
    // With the stop set before the run starts, all five are counted as not reached and nothing is
    // written.
    StopFlag = true;
    RepackTo7z(src, dst, o);
    EXPECT_EQ(boxes, QStringList{"Перепаковка|Перепаковка остановлена.\r\nПерепаковано: 0 из 5, с ошибками: 0, "
                                 "пропущено (архив уже есть): 0, не обработано: 5."});
    EXPECT_EQ(Files(dst), QStringList{"There.7z"});
}

TEST_F(Repack, RedumpGroupsDiscsAndVersionsUnderOneTitleAndFlattensCdRom)
{
    // Disc 1, Disc 2 and v1.1 all reduce to the title Game and go into one Game.7z, each archive's
    // files under a folder named after that archive.
    SevenZ("Game (Europe) (Disc 1).7z", {{"Game (Europe) (Disc 1).cue", "c1"}, {"Game (Europe) (Disc 1).bin", "b1"}});
    SevenZ("Game (Europe) (Disc 2).7z", {{"Game (Europe) (Disc 2).bin", "b2"}});
    SevenZ("Game v1.1 (Europe).7z", {{"Game v1.1 (Europe).bin", "v"}});
    // Other's files sit under a CD-ROM folder; in Other.7z they lie directly under "Other (USA)",
    // with the CD-ROM level gone.
    Zip("Other (USA).zip", {{"CD-ROM", {}, {}, true}, {"CD-ROM/track01.bin", "t1", {}}, {"CD-ROM/data/file.dat", "d", {}}});
    WriteFile(src + "readme (USA).txt", "not an archive");
    RedumpRepack(src, dst, kFast);

    EXPECT_EQ(Files(dst), (QStringList{"Game.7z", "Other.7z"})) << "WORK removed, a title without archives not packed";
    EXPECT_EQ(Packed(dst + "Game.7z"),
              (QStringList{"Game (Europe) (Disc 1)/Game (Europe) (Disc 1).bin", "Game (Europe) (Disc 1)/Game (Europe) (Disc 1).cue",
                           "Game (Europe) (Disc 2)/Game (Europe) (Disc 2).bin", "Game v1.1 (Europe)/Game v1.1 (Europe).bin"}));
    EXPECT_EQ(Packed(dst + "Other.7z"), (QStringList{"Other (USA)/data/file.dat", "Other (USA)/track01.bin"}));
    // The cdvdrepack table holds nothing once the run ends.
    EXPECT_EQ(LocalDB.GetInt64("SELECT COUNT(*) FROM cdvdrepack"), 0);
    ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
    EXPECT_TRUE(boxes[0].startsWith("CDVD Repack|CD/DVD Repack [3/3] - успешно закончено 00:00:")) << boxes[0].toStdString();
    // The four archives and the text file all stay in src.
    EXPECT_EQ(QDir(src).entryList(QDir::Files).size(), 5) << "sources are never deleted here";
}

// The two commands from the window: the folder questions and the refusal of one folder twice.
class RepackWindow : public Repack {
protected:
    void SetUp() override
    {
        Repack::SetUp();
        form = new TMainForm;
        MainForm = form;
        // Each folder question records its caption and takes the next answer from the queue; once
        // the queue is empty, the answer is an empty string.
        oldAsk = SetFolderAsker([this](const QString &caption, const QString &) {
            asked << caption;
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
    }
    void TearDown() override
    {
        // The asker goes back before the form is deleted, and the form goes before Repack's
        // TearDown restores the presenter and AppDir.
        SetFolderAsker(oldAsk);
        delete form;
        MainForm = nullptr;
        Repack::TearDown();
    }
    TMainForm *form = nullptr;
    QStringList answers, asked;
    FolderAsker oldAsk;
};

TEST_F(RepackWindow, SameFolderTwiceIsRefused)
{
    struct Case { const char *button; const char *text; } cases[] = {
        {"btnArchiveRepack", "Папка назначения не должна совпадать с исходной папкой,\r\nукажите пожалуйста другую папку назначения."},
        {"btnRedumpRepack", "Папка назначения не должна совпадать с исходной папкой,\r\nукажите пожалуйста другую папку"},
    };
    Zip("A (USA).zip", {{"a.bin", "a", {}}});
    for (const Case &c : cases) {
        boxes.clear();
        asked.clear();
        // The same folder is given twice, the second time without its trailing slash, and is still
        // refused.
        answers = QStringList{src, src.chopped(1)};
        form->control<QPushButton>(c.button)->click();
        EXPECT_EQ(asked, (QStringList{"Укажите папку с архивами игр", "Укажите папку назначения"}));
        EXPECT_EQ(boxes, QStringList{QStringLiteral("Папки совпадают|") + c.text}) << c.button;
        // Nothing was written into src besides the one source.
        EXPECT_EQ(QDir(src).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"A (USA).zip"});
    }
}

TEST_F(RepackWindow, RepackButtonUsesThePageOptionsAndSwitches)
{
    Zip("Hero (Japan) [!].zip", {{"hero.sfc", "h", {}}});
    form->control<QCheckBox>("chkCopyName")->setChecked(true);
    // The page's options become copyName with the mark "[", which gives "Hero (Japan).7z"; with
    // afterKill off, the source stays.
    form->control<QComboBox>("cbbCopyName")->setCurrentText("[");
    form->control<QCheckBox>("chkAfterKill")->setChecked(false);
    // Spaces around the switches do not stop the run from succeeding.
    form->control<QLineEdit>("edtKMArgs")->setText("  " + kFast + "  ");
    answers = QStringList{src, dst};
    form->control<QPushButton>("btnArchiveRepack")->click();
    EXPECT_EQ(Files(dst), QStringList{"Hero (Japan).7z"});
    EXPECT_TRUE(QFileInfo::exists(src + "Hero (Japan) [!].zip"));
    EXPECT_EQ(form->stsbrBar->currentMessage(), "Успешно перепаковано");
}
