// The auditor runner, started from the window's auditor group, with the real auditor build,
// the real 7zz and images made here.
#include "Func.h"
#include "auditor/KestTools.h"
#include "catalog/Catalog.h"
#include "frmMain.h"
#include "shell/Dialogs.h"
#include "shell/Reporting.h"
#include "shell/Workers.h"

#include "../../../kesttools/tools/SyntheticImages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <unistd.h>
#include "WaitStep.h"

namespace {
// Platform numbers as stored in the item data of cbbKMPlatform and in kestmerge.platform.
constexpr int SNES = 2, A2600 = 13;
// SNES extension list as it appears in the warning shown when the chosen folder holds none of
// them.
const QString Exts = QStringLiteral(".smc.fig.rom.058.078.sfc.swc.st.bs.048.1.bin");
// The summary line of a run whose auditor identifies against its built-in test list.
const QString TestListLine = QStringLiteral(" Аудитор работал со встроенным тестовым списком: образы настоящей коллекции"
                                            " им не опознаются. Укажите список известных образов кнопкой «DAT...».");

// Besides creating parent folders, this helper asserts that every byte was written.
void Put(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(data), data.size());
}

// An empty array when the file cannot be opened.
QByteArray Slurp(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Files of a folder (not below it), sorted.
QStringList FilesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Member names of a 7z archive, sorted; empty when 7zz cannot read it.
QStringList Members(const QString &archive)
{
    // "-slt" prints one "Path = name" line per member and "-ba" drops the headers. mid(7) cuts the
    // seven characters of "Path = ". A timeout of 120 s or a non-zero exit yields an empty list.
    QProcess p;
    p.start(QStringLiteral("7zz"), {QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-ba"), archive});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    QStringList out;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Path = ")))
            out << line.mid(7).trimmed();
    out.sort();
    return out;
}

// One member's bytes.
QByteArray MemberData(const QString &archive, const QString &member)
{
    QProcess p;
    // "-so" writes the member to standard output, which is returned only on a clean exit.
    p.start(QStringLiteral("7zz"), {QStringLiteral("x"), QStringLiteral("-so"), archive, member});
    return p.waitForFinished(120000) && p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

// Looks up a synthetic image by its known name. An unknown name records a non-fatal failure and
// returns empty bytes, so the calling comparison fails as well.
QByteArray Image(const std::string &knownName)
{
    for (const auto &s : kest::synthetic::SyntheticImageSet())
        if (s.knownName == knownName) {
            const auto img = kest::synthetic::MakeImage(s);
            return QByteArray(reinterpret_cast<const char *>(img.data()), qsizetype(img.size()));
        }
    ADD_FAILURE() << "no synthetic image " << knownName;
    return {};
}

// One kestmerge row: arc is the archive name, file the image name without extension, platform the
// owning platform.
struct SetRow {
    const char *arc, *file;
    int platform;
};

// Two sets of the synthetic list, a row naming an image nobody has, and a row of another platform.
const SetRow Sets[] = {
    {"Kest Test Game", "Kest Test Game (U) [!]", SNES},
    {"Kest Test Game", "Kest Test Game (J)", SNES},
    {"Kest Test Game", "Kest Test Game (E)", SNES},
    {"Kest HiROM Quest", "Kest HiROM Quest (U) [!]", SNES},
    {"Kest HiROM Quest", "Kest HiROM Quest (E)", SNES},
    {"Kest Test Game", "Kest Test Game (U) [a1]", 1},
};

// SetUp builds an application folder with LOG, ROMs and DB and fills kestmerge from Sets. It
// copies the built auditor, its configuration and its help script into UTILS/KestTools/KestSNES,
// then hooks messages, the folder question and dialog runs. Finally it creates the window with
// default arguments, fast 7z settings and SNES selected.
class KestToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        oldAppDir = AppDir;
        AppDir = tmp.path() + QStringLiteral("/app/");
        for (const char *d : {"LOG", "ROMs", "DB"})
            QDir().mkpath(AppDir + QLatin1String(d));
        roms = tmp.path() + QStringLiteral("/roms/");
        QDir().mkpath(roms);
        LocalDB.Open(AppDir + QStringLiteral("DB/LOCAL.DB"));
        EnsureCatalogSchema(LocalDB, CatalogFile::Local);
        for (const SetRow &r : Sets)
            LocalDB.ExecSQL(QStringLiteral("INSERT INTO kestmerge(arc,file,platform) VALUES(?,?,?)"),
                            {QString::fromUtf8(r.arc), QString::fromUtf8(r.file), r.platform});
        // the auditor build beside its configuration and help script, as the program folder holds it
        auditorDir = AppDir + QStringLiteral("UTILS/KestTools/KestSNES/");
        QDir().mkpath(auditorDir);
        ASSERT_TRUE(QFile::copy(QStringLiteral(KEST_BIN), auditorDir + QStringLiteral("KestSNES")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KEST_SOURCE_DIR "/KestInfo.cfg"), auditorDir + QStringLiteral("KestInfo.cfg")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KEST_SOURCE_DIR "/help"), auditorDir + QStringLiteral("help")));

        // A stop left over from an earlier test would otherwise end this test's run at once.
        StopFlag = false;
        oldPresenter = SetMsgPresenter([this](const QString &text, const QString &caption, int flags) {
            boxes << Box{text, caption, flags};
            return int(ID_OK);
        });
        oldFolder = SetFolderAsker([this](const QString &caption, const QString &start) {
            asked << caption;
            askedStart << start;
            return answer;
        });
        // Dialogs are not shown. The help view's text is captured and the dialog counts as
        // accepted.
        oldForm = SetFormRunner([this](QDialog &d) {
            if (auto *v = d.findChild<QPlainTextEdit *>(QStringLiteral("mmoKestHelp")))
                helpText = v->toPlainText();
            return int(QDialog::Accepted);
        });
        // By default the folder question answers with the image folder.
        answer = roms;
        form = std::make_unique<TMainForm>();
        MainForm = form.get();
        // Defaults first, then only the 7z arguments are changed to "-mx1" so that packing stays
        // quick.
        form->control<QPushButton>(QStringLiteral("btnKMArgsDef"))->click();
        form->control<QLineEdit>(QStringLiteral("edtKMArgs"))->setText(QStringLiteral("a -t7z -mx1"));
        SelectPlatform(SNES);
    }
    void TearDown() override
    {
        // Waits for any run to end before destroying the window and closing LocalDB, which the
        // worker may still use.
        WaitForRun();
        MainForm = nullptr;
        form.reset();
        LocalDB.Close();
        SetMsgPresenter(oldPresenter);
        SetFolderAsker(oldFolder);
        SetFormRunner(oldForm);
        StopFlag = false;
        AppDir = oldAppDir;
    }

    void SelectPlatform(int id)
    {
        auto *c = form->control<QComboBox>(QStringLiteral("cbbKMPlatform"));
        c->setCurrentIndex(c->findData(id));
        // Fails if the id is not among the items, since findData would have returned -1.
        ASSERT_EQ(c->currentData().toInt(), id);
    }
    // QAbstractButton lets one helper set both check boxes and radio buttons.
    void Check(const char *name, bool on) { form->findChild<QAbstractButton *>(QLatin1String(name))->setChecked(on); }

    // The synthetic images under names of the test's own, and one image nobody knows.
    void PutImages()
    {
        // Images get names img00.smc, img01.smc and so on, so no file name gives away its set.
        // unknown.sfc holds 0x20000 (131072) bytes of 'u' that no list knows. notes.doc does not
        // have an SNES extension. The 14 synthetic images plus unknown.sfc make the 15 files
        // counted in the summaries.
        int i = 0;
        for (const auto &s : kest::synthetic::SyntheticImageSet())
            Put(roms + QStringLiteral("img%1.smc").arg(i++, 2, 10, QLatin1Char('0')), Image(s.knownName));
        Put(roms + QStringLiteral("unknown.sfc"), QByteArray(0x20000, 'u'));
        Put(roms + QStringLiteral("notes.doc"), "not an image");
    }

    // Presses Start and lets the window run until the worker has ended.
    void Start()
    {
        form->control<QPushButton>(QStringLiteral("btnKestMerge"))->click();
        WaitForRun();
    }
    void WaitForRun()
    {
        QElapsedTimer t;
        t.start();
        // Polls the running counter for up to 300 s while letting the event loop work. JoinWorkers
        // then waits for the worker thread, and StopFlag is cleared for the next run.
        while (KestToolsRunning > 0 && t.elapsed() < 300000)
            testsupport::WaitStep();
        ASSERT_EQ(KestToolsRunning.load(), 0) << "the run did not end";
        JoinWorkers(); // the thread itself has ended too
        StopFlag = false;
    }
    QString Summary() const
    {
        // The summary is the first information box captioned KestTools; an empty string means none
        // was shown.
        for (const Box &b : boxes)
            if (b.caption == QLatin1String("KestTools") && b.flags == MB_ICONINFORMATION)
                return b.text;
        return QString();
    }
    QStringList ErrorsLogged() const
    {
        QStringList out;
        for (const Box &b : boxes)
            if (b.caption == QLatin1String("ОШИБКА"))
                out << b.text;
        return out;
    }

    struct Box {
        QString text, caption;
        int flags;
    };
    QTemporaryDir tmp;
    QString oldAppDir, roms, auditorDir, answer, helpText;
    QStringList asked, askedStart;
    QList<Box> boxes;
    MsgPresenter oldPresenter;
    FolderAsker oldFolder;
    FormRunner oldForm;
    std::unique_ptr<TMainForm> form;
};

TEST_F(KestToolsTest, DefaultRunRenamesPacksSetsAndTheUnknownAndMovesTheReports)
{
    PutImages();
    Start();
    ASSERT_EQ(ErrorsLogged(), QStringList{});
    // The folder is asked once, starting in the ROMs folder of the application.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Укажите папку с ромами SNES")});
    EXPECT_EQ(askedStart, QStringList{AppDir + QStringLiteral("ROMs/")});

    const QString ren = roms + QStringLiteral("SNESRen/");
    const QString summary = Summary();
    // There are 15 files, 14 known and 1 unknown. The 3 archives are the two sets plus the NonKest
    // one. Summary lines are joined with CRLF, and the test-list line is present because the real
    // auditor reports using its built-in list.
    EXPECT_EQ(summary, QStringLiteral("Super Nintendo Entertainment System\r\n Обработано файлов: 15\r\n Kest: 14\r\n")
                           + TestListLine + QStringLiteral("\r\n Non Kest: 1\r\n Создано архивов: 3"));
    EXPECT_EQ(form->lblInfo->text(), summary);
    EXPECT_TRUE(form->btnSearch->isEnabled()) << "busy mode ended";

    // each set holds the members the auditor produced; the row of an image nobody has is left out
    EXPECT_EQ(Members(roms + QStringLiteral("Kest Test Game.7z")),
              (QStringList{"Kest Test Game (J).smc", "Kest Test Game (U) [!].smc"}));
    EXPECT_EQ(Members(roms + QStringLiteral("Kest HiROM Quest.7z")),
              (QStringList{"Kest HiROM Quest (E).smc", "Kest HiROM Quest (U) [!].smc"}));
    EXPECT_EQ(MemberData(roms + QStringLiteral("Kest HiROM Quest.7z"), QStringLiteral("Kest HiROM Quest (E).smc")),
              Image("Kest HiROM Quest (E)"));
    EXPECT_EQ(Members(roms + QStringLiteral("!NonKestSNES.7z")), QStringList{"unknown.sfc"});

    // packed members moved out of the rename folder, the rest stay; no work folder left
    const QStringList left = FilesIn(ren);
    // Of the 14 renamed images, 4 were packed into the two sets, leaving 10.
    EXPECT_EQ(left.size(), 10) << left.join(QLatin1Char('|')).toStdString();
    for (const char *gone : {"Kest Test Game (J).smc", "Kest HiROM Quest (E).smc"})
        EXPECT_FALSE(left.contains(QLatin1String(gone))) << gone;
    // The [a1] row belongs to platform 1, so an SNES run never packs this image.
    EXPECT_TRUE(left.contains(QStringLiteral("Kest Test Game (U) [a1].smc")));
    EXPECT_FALSE(QFileInfo::exists(ren + QStringLiteral("WORK")));
    // reports in LOG; only what is not an image and the archives stay in the folder
    for (const char *report : {"SNESHave.txt", "SNESMiss.txt", "SNESLog.txt"})
        EXPECT_TRUE(QFileInfo::exists(AppDir + QStringLiteral("LOG/") + QLatin1String(report))) << report;
    // unknown.sfc went into !NonKestSNES.7z, and the three reports went to LOG. notes.doc stays
    // because it matched no extension.
    EXPECT_EQ(FilesIn(roms),
              (QStringList{"!NonKestSNES.7z", "Kest HiROM Quest.7z", "Kest Test Game.7z", "notes.doc"}));
    // the set list records what was found, for this platform only
    TSQLiteTable t = LocalDB.GetTable(QStringLiteral("SELECT file, ext, platform FROM kestmerge ORDER BY rowid"));
    QStringList exts;
    for (; !t.Eof(); t.Next())
        exts << t.FieldAsString(0) + QLatin1Char('=') + (t.FieldIsNull(1) ? QStringLiteral("NULL") : t.FieldAsString(1));
    EXPECT_EQ(exts, (QStringList{"Kest Test Game (U) [!]=.smc", "Kest Test Game (J)=.smc", "Kest Test Game (E)=NULL",
                                 "Kest HiROM Quest (U) [!]=.smc", "Kest HiROM Quest (E)=.smc",
                                 "Kest Test Game (U) [a1]=NULL"}));
}

TEST_F(KestToolsTest, WithoutDeletingTheSetsArePackedFromCopies)
{
    PutImages();
    Check("chkKMDelOrig", false);
    Start();
    ASSERT_EQ(ErrorsLogged(), QStringList{});
    EXPECT_EQ(Members(roms + QStringLiteral("Kest Test Game.7z")),
              (QStringList{"Kest Test Game (J).smc", "Kest Test Game (U) [!].smc"}));
    EXPECT_EQ(Members(roms + QStringLiteral("!NonKestSNES.7z")), QStringList{"unknown.sfc"});
    const QString ren = roms + QStringLiteral("SNESRen/");
    // With chkKMDelOrig off, all 14 renamed images stay in SNESRen and unknown.sfc stays in place,
    // yet all three archives are still built.
    EXPECT_EQ(FilesIn(ren).size(), 14);
    EXPECT_EQ(Slurp(ren + QStringLiteral("Kest Test Game (J).smc")), Image("Kest Test Game (J)"));
    EXPECT_EQ(Slurp(roms + QStringLiteral("unknown.sfc")), QByteArray(0x20000, 'u'));
    EXPECT_FALSE(QFileInfo::exists(ren + QStringLiteral("WORK")));
    EXPECT_TRUE(Summary().endsWith(QStringLiteral(" Создано архивов: 3")));
}

TEST_F(KestToolsTest, RenameOnlyPacksNothingButStillMovesTheReports)
{
    PutImages();
    // Rename only: no archives, so the summary has no archive line and no ext is recorded.
    form->control<QRadioButton>(QStringLiteral("rbKMRename"))->click();
    Start();
    ASSERT_EQ(ErrorsLogged(), QStringList{});
    EXPECT_EQ(Summary(), QStringLiteral("Super Nintendo Entertainment System\r\n Обработано файлов: 15\r\n Kest: 14\r\n")
                             + TestListLine + QStringLiteral("\r\n Non Kest: 1"));
    EXPECT_EQ(FilesIn(roms + QStringLiteral("SNESRen")).size(), 14);
    EXPECT_EQ(FilesIn(roms), (QStringList{"notes.doc", "unknown.sfc"}));
    EXPECT_TRUE(QFileInfo::exists(AppDir + QStringLiteral("LOG/SNESHave.txt")));
    EXPECT_EQ(LocalDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM kestmerge WHERE ext IS NOT NULL")), 0);
}

TEST_F(KestToolsTest, NoImageOrNoFolderChosenChangesNothing)
{
    // Only a text file is present, so the run ends with a warning listing the SNES extensions. No
    // rename folder is created.
    Put(roms + QStringLiteral("readme.txt"), "text");
    Start();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("KestTools"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("Не найдено файлов: ") + Exts);
    EXPECT_EQ(boxes[0].flags, MB_ICONWARNING);
    EXPECT_TRUE(form->btnSearch->isEnabled()) << "busy mode ended";
    EXPECT_EQ(FilesIn(roms), QStringList{"readme.txt"}) << "the report was not moved either";
    EXPECT_FALSE(QFileInfo::exists(roms + QStringLiteral("SNESRen")));

    // cancelled folder question: no message, no busy mode, nothing touched
    boxes.clear();
    PutImages();
    // An empty answer is a cancelled folder question.
    answer.clear();
    Start();
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(form->btnSearch->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(roms + QStringLiteral("SNESRen")));
}

TEST_F(KestToolsTest, A7zFailureIsReportedAndLeavesTheFilesWhereTheyWere)
{
    PutImages();
    // a folder in the place of one set's archive: 7zz cannot write it
    QDir().mkpath(roms + QStringLiteral("Kest Test Game.7z"));
    Start();
    const QString summary = Summary();
    EXPECT_TRUE(summary.contains(QStringLiteral(" Ошибка 7z (код 2): Kest Test Game.7z"))) << summary.toStdString();
    EXPECT_TRUE(summary.endsWith(QStringLiteral(" Создано архивов: 2"))) << summary.toStdString();
    const QString ren = roms + QStringLiteral("SNESRen/");
    EXPECT_EQ(Slurp(ren + QStringLiteral("Kest Test Game (J).smc")), Image("Kest Test Game (J)"));
    EXPECT_EQ(Slurp(ren + QStringLiteral("Kest Test Game (U) [!].smc")), Image("Kest Test Game (U) [!]"));
    EXPECT_EQ(Members(roms + QStringLiteral("Kest HiROM Quest.7z")).size(), 2);
    EXPECT_FALSE(QFileInfo::exists(ren + QStringLiteral("WORK")));
}

TEST_F(KestToolsTest, OfTwoCopiesOfOneImageTheSetGetsThePlainOneAndTheSummaryNamesTheOther)
{
    // the copier header makes a second copy the auditor renames under the same name with its
    // own extension; which one the folder lists last must not decide what is packed
    const QByteArray plain = Image("Kest Test Game (J)");
    // 512 zero bytes before the plain image give the headered copy. The loop swaps the two
    // extensions so that listing order cannot decide which copy is packed.
    const QByteArray headered = QByteArray(512, '\0') + plain;
    struct Case {
        const char *plainExt, *headeredExt;
    };
    for (const Case &c : {Case{".sfc", ".smc"}, Case{".smc", ".sfc"}}) {
        SCOPED_TRACE(c.headeredExt);
        // Each pass starts from an empty image folder and clears the recorded boxes, so Summary
        // reads this pass's run.
        ASSERT_TRUE(QDir(roms).removeRecursively());
        QDir().mkpath(roms);
        boxes.clear();
        Put(roms + QStringLiteral("jp") + QLatin1String(c.plainExt), plain);
        Put(roms + QStringLiteral("jp copy") + QLatin1String(c.headeredExt), headered);
        Put(roms + QStringLiteral("us.sfc"), Image("Kest Test Game (U) [!]"));
        Start();
        ASSERT_EQ(ErrorsLogged(), QStringList{});

        const QString inSet = QStringLiteral("Kest Test Game (J)") + QLatin1String(c.plainExt);
        const QString leftOver = QStringLiteral("Kest Test Game (J)") + QLatin1String(c.headeredExt);
        EXPECT_EQ(Members(roms + QStringLiteral("Kest Test Game.7z")),
                  (QStringList{inSet, QStringLiteral("Kest Test Game (U) [!].sfc")}));
        EXPECT_EQ(MemberData(roms + QStringLiteral("Kest Test Game.7z"), inSet), plain);
        // Only the headered copy is left in SNESRen, and the summary names it after the archive
        // count.
        EXPECT_EQ(FilesIn(roms + QStringLiteral("SNESRen")), QStringList{leftOver});
        EXPECT_EQ(Slurp(roms + QStringLiteral("SNESRen/") + leftOver), headered);
        EXPECT_TRUE(Summary().endsWith(QStringLiteral(" Создано архивов: 1\r\n"
                                                      " Не упакованы другие копии тех же образов (остались в SNESRen): ")
                                       + leftOver))
            << Summary().toStdString();
    }
}

TEST_F(KestToolsTest, ProgressCountsFromZeroWhileTheAuditorPrintsItsHeadings)
{
    // a stand-in that prints a few heading lines and renames nothing
    const QString exe = auditorDir + QStringLiteral("KestSNES");
    QFile::remove(exe);
    // This auditor prints three lines and renames nothing, so in rename mode no file is moved.
    Put(exe, "#!/bin/sh\necho KestSNES; echo; echo Loading\n");
    QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QStringList statuses;
    // Every status bar message is collected while the run goes on.
    QObject::connect(form->stsbrBar, &QStatusBar::messageChanged, [&](const QString &m) { statuses << m; });
    PutImages();
    form->control<QRadioButton>(QStringLiteral("rbKMRename"))->click();
    Start();
    ASSERT_EQ(ErrorsLogged(), QStringList{});
    QStringList progress;
    for (const QString &m : statuses)
        if (m.startsWith(QLatin1String("SNES> ")))
            progress << m;
    ASSERT_FALSE(progress.isEmpty());
    for (const QString &m : progress)
        EXPECT_EQ(m, QStringLiteral("SNES> 15 / 0"));
    // this auditor did not say it used the test list
    EXPECT_EQ(Summary(), QStringLiteral("Super Nintendo Entertainment System\r\n Обработано файлов: 15\r\n Kest: 0\r\n"
                                        " Non Kest: 15"));
}

TEST_F(KestToolsTest, Atari2600RunsItsOwnAuditorInItsOwnFolders)
{
    // a stand-in auditor: records how it was started, renames the .a26 files into 2600Ren, writes a report
    const QString dir = AppDir + QStringLiteral("UTILS/KestTools/Kest2600/");
    // The script writes its working folder and arguments into started.txt beside itself. It then
    // moves each .a26 file into 2600Ren as "Known <name>.a26" and writes a report.
    Put(dir + QStringLiteral("Kest2600"),
        "#!/bin/sh\n"
        "printf '%s\\n' \"$PWD\" \"$*\" > \"$(dirname \"$0\")/started.txt\"\n"
        "mkdir -p 2600Ren\n"
        "for f in *.a26; do mv \"$f\" \"2600Ren/Known ${f%.a26}.a26\"; echo \"renamed $f\"; done\n"
        "echo have > 2600Have.txt\n");
    QFile::setPermissions(dir + QStringLiteral("Kest2600"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Two platform 13 rows for one set, matching the names the script gives.
    LocalDB.ExecSQL(QStringLiteral("INSERT INTO kestmerge(arc,file,platform) VALUES('Known Set','Known a',13),"
                                   "('Known Set','Known b',13)"));
    Put(roms + QStringLiteral("a.a26"), "aaaa");
    Put(roms + QStringLiteral("b.a26"), "bbbb");
    // c.bin has an extension of the 2600 list but is not renamed, so it ends in !NonKest2600.7z.
    Put(roms + QStringLiteral("c.bin"), "cccc");
    SelectPlatform(A2600);
    EXPECT_EQ(form->control<QLabel>(QStringLiteral("lblKMKestCMD"))->text(), QStringLiteral("Kest2600 cmd:"));
    EXPECT_EQ(form->control<QCheckBox>(QStringLiteral("chkKMNonKestSet"))->text(),
              QStringLiteral("Сжать Non Kest файлы в !NonKest2600.7z"));
    Start();
    ASSERT_EQ(ErrorsLogged(), QStringList{});
    EXPECT_EQ(asked, QStringList{QStringLiteral("Укажите папку с ромами 2600")});
    // The auditor runs in the canonical image folder with the default arguments "rename changes
    // nodb".
    EXPECT_EQ(Slurp(dir + QStringLiteral("started.txt")), (QDir(roms).canonicalPath() + "\nrename changes nodb\n").toUtf8());
    EXPECT_EQ(Summary(), QStringLiteral("Atari 2600\r\n Обработано файлов: 3\r\n Kest: 2\r\n Non Kest: 1\r\n"
                                        " Создано архивов: 2"));
    EXPECT_EQ(Members(roms + QStringLiteral("Known Set.7z")), (QStringList{"Known a.a26", "Known b.a26"}));
    EXPECT_EQ(Members(roms + QStringLiteral("!NonKest2600.7z")), QStringList{"c.bin"});
    EXPECT_FALSE(QFileInfo::exists(roms + QStringLiteral("2600Ren"))) << "emptied by the packing, then removed";
    EXPECT_TRUE(QFileInfo::exists(AppDir + QStringLiteral("LOG/2600Have.txt")));
}

// The processes running the file at exe whose parent is this test.
QList<qint64> OwnChildrenRunning(const QString &exe)
{
    QList<qint64> out;
    for (const QString &p : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool num = false;
        const qint64 pid = p.toLongLong(&num);
        if (!num || QFile::symLinkTarget(QStringLiteral("/proc/") + p + QStringLiteral("/exe")) != exe)
            continue;
        const QByteArray stat = Slurp(QStringLiteral("/proc/") + p + QStringLiteral("/stat"));
        const QList<QByteArray> f = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (f.size() > 1 && f[0] != "Z" && f[1].toLongLong() == ::getpid())
            out << pid;
    }
    return out;
}

TEST_F(KestToolsTest, StopKillsOnlyTheAuditorThisRunStarted)
{
    // an auditor that waits until it is killed, and another copy of it the user started elsewhere
    const QString exe = auditorDir + QStringLiteral("KestSNES");
    QFile::remove(exe);
    // The auditor file is replaced by a copy of tail. With "-f /dev/null" it never ends by itself.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/tail"), exe));
    const QString real = QFileInfo(exe).canonicalFilePath();
    // A second copy, also a child of this test, which Stop must leave running.
    QProcess other;
    other.start(exe, {QStringLiteral("-f"), QStringLiteral("/dev/null")});
    ASSERT_TRUE(other.waitForStarted(30000));
    form->control<QLineEdit>(QStringLiteral("edtKMKestCMD"))->setText(QStringLiteral("-f /dev/null"));
    PutImages();

    form->control<QPushButton>(QStringLiteral("btnKestMerge"))->click();
    QElapsedTimer t;
    t.start();
    // Two own children of that file mean the run's auditor is up beside the other copy.
    while (OwnChildrenRunning(real).size() < 2 && t.elapsed() < 60000)
        testsupport::WaitStep();
    ASSERT_EQ(OwnChildrenRunning(real).size(), 2) << "the run's auditor did not start";
    ASSERT_TRUE(form->btnStop->isEnabled());
    form->btnStop->click();
    WaitForRun();

    EXPECT_EQ(OwnChildrenRunning(real), QList<qint64>{other.processId()});
    // waitForFinished returning false after 500 ms means the other copy is still alive.
    EXPECT_FALSE(other.waitForFinished(500)) << "the other copy was killed";
    EXPECT_EQ(other.state(), QProcess::Running);
    // The summary stops after the Kest count with the interruption line, and nothing is packed.
    EXPECT_EQ(Summary(), QStringLiteral("Super Nintendo Entertainment System\r\n Обработано файлов: 15\r\n Kest: 0\r\n"
                                        "ПРОЦЕСС ПРЕРВАН ПОЛЬЗОВАТЕЛЕМ"));
    EXPECT_FALSE(QFileInfo::exists(roms + QStringLiteral("!NonKestSNES.7z"))) << "nothing packed after a stop";
    other.kill();
    other.waitForFinished(30000);
}

TEST_F(KestToolsTest, ClosingTheWindowStopsTheRunAndWaitsForIt)
{
    const QString exe = auditorDir + QStringLiteral("KestSNES");
    QFile::remove(exe);
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/tail"), exe));
    const QString real = QFileInfo(exe).canonicalFilePath();
    form->control<QLineEdit>(QStringLiteral("edtKMKestCMD"))->setText(QStringLiteral("-f /dev/null"));
    PutImages();
    form->show();
    form->control<QPushButton>(QStringLiteral("btnKestMerge"))->click();
    QElapsedTimer t;
    t.start();
    while (OwnChildrenRunning(real).isEmpty() && t.elapsed() < 60000)
        testsupport::WaitStep();
    ASSERT_EQ(OwnChildrenRunning(real).size(), 1);
    // close must block until the run has ended and its auditor is gone.
    form->close();
    EXPECT_EQ(KestToolsRunning.load(), 0) << "close returned before the run ended";
    EXPECT_TRUE(OwnChildrenRunning(real).isEmpty());
    EXPECT_TRUE(Summary().endsWith(QStringLiteral("ПРОЦЕСС ПРЕРВАН ПОЛЬЗОВАТЕЛЕМ")));
}

TEST_F(KestToolsTest, ClosingRightAfterStartAsksNoFolderAndTouchesNothing)
{
    PutImages();
    form->show();
    // Closing at once after Start must end the run before the folder is asked, with no message and
    // no files touched.
    form->control<QPushButton>(QStringLiteral("btnKestMerge"))->click();
    form->close();
    EXPECT_EQ(KestToolsRunning.load(), 0);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(roms + QStringLiteral("SNESRen")));
}

TEST_F(KestToolsTest, GroupControlsDefaultsCaptionsAndHelp)
{
    struct Case {
        int id;
        const char *code, *exts;
    };
    // Platforms 16 (GBX) and 17 (GG) have no extension list. For every platform, the label, the
    // check box text and the auditor path follow its code.
    for (const Case &c : {Case{1, "NES", ".nes.unf.unif"}, Case{SNES, "SNES", ".smc.fig.rom.058.078.sfc.swc.st.bs.048.1.bin"},
                          Case{16, "GBX", ""}, Case{17, "GG", ""}, Case{A2600, "2600", ".a26.bin"},
                          Case{15, "PCE", ".pce.sgx.tgx.csc"}}) {
        SCOPED_TRACE(c.code);
        const QString code = QLatin1String(c.code);
        SelectPlatform(c.id);
        EXPECT_EQ(form->control<QLabel>(QStringLiteral("lblKMKestCMD"))->text(), QStringLiteral("Kest") + code + QStringLiteral(" cmd:"));
        EXPECT_EQ(form->control<QCheckBox>(QStringLiteral("chkKMNonKestSet"))->text(),
                  QStringLiteral("Сжать Non Kest файлы в !NonKest") + code + QStringLiteral(".7z"));
        EXPECT_EQ(KestProgram(c.id), AppDir + QStringLiteral("UTILS/KestTools/Kest") + code + QStringLiteral("/Kest") + code);
        EXPECT_EQ(KestExtensions(c.id), QLatin1String(c.exts));
    }

    // the defaults come back
    form->control<QLineEdit>(QStringLiteral("edtKMKestCMD"))->setText(QStringLiteral("scan"));
    for (const char *name : {"chkKMNonKestSet", "chkKMDelOrig", "chkKMMoveTXT"})
        Check(name, false);
    form->control<QRadioButton>(QStringLiteral("rbKMRename"))->click();
    form->control<QPushButton>(QStringLiteral("btnKMArgsDef"))->click();
    EXPECT_EQ(form->control<QLineEdit>(QStringLiteral("edtKMKestCMD"))->text(), QStringLiteral("rename changes nodb"));
    for (const char *name : {"chkKMNonKestSet", "chkKMDelOrig", "chkKMMoveTXT", "rbKMCompress"})
        EXPECT_TRUE(form->findChild<QAbstractButton *>(QLatin1String(name))->isChecked()) << name;

    // "?" shows what the help script beside the selected auditor prints; without one, which file is missing
    SelectPlatform(SNES);
    // Help runs the help script beside the selected auditor and shows its output through the form
    // runner, which captures it.
    form->control<QPushButton>(QStringLiteral("btnKMKestHelp"))->click();
    EXPECT_TRUE(helpText.contains(QStringLiteral("Usage: KestSNES"))) << helpText.toStdString();
    EXPECT_TRUE(helpText.contains(QStringLiteral("nodb        = Don't use or update KestSNES.db file")));
    EXPECT_TRUE(boxes.isEmpty());
    // Platform 3 maps to KestN64, which has no help script, so a "file not found" box gives the
    // quoted path instead.
    SelectPlatform(3);
    form->control<QPushButton>(QStringLiteral("btnKMKestHelp"))->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Файл не найден"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("\"") + AppDir + QStringLiteral("UTILS/KestTools/KestN64/help\""));
}

} // namespace
