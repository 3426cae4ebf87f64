/*
 * Tests for extracting catalog titles to disk and for splitting NES images into PRG and CHR parts,
 * all run in a temporary program folder. Each test packs archive titles with AddArchive or makes
 * folder titles with AddFolder, and both also add the catalog rows. It then calls Extract,
 * ExtractCommand or PrgChrCommand and compares the files written. Message boxes are collected into
 * boxes so a test can assert on each error shown, and AnswerDialogs supplies the chosen folder and
 * drives the extract form.
 */
#include "ArchiveFixtures.h"
#include "Func.h"
#include "archive/ArchiveWindow.h"
#include "archive/Extract.h"
#include "catalog/Catalog.h"
#include "frmExtract.h"
#include "nes/NesHeader.h"
#include "nes/NesWindow.h"
#include "shell/Reporting.h"
#include "shell/Settings.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fixtures;

namespace {
// A file that cannot be opened reads as an empty array, so a missing part compares unequal to any
// non-empty expectation.
QByteArray Read(const QString &p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// A program folder with a catalog, archive titles under ROMs7z and folder titles under ROMs.
class Titles : public CatalogFolderTest {
protected:
    void SetUp() override
    {
        CatalogFolderTest::SetUp();
        UseOwnSettings();
    }
    // Stores the second argument, a '|', then the first, so tests can compare whole expected
    // strings.
    void OnBox(const QString &t, const QString &c, int) override { boxes << c + "|" + t; }
    TTitleRef AddArchive(int platform, const QString &code, const QString &name,
                         const QList<std::pair<QString, QByteArray>> &files, const QString &info = "0")
    {
        // PackTitle writes the archive. Each file then gets a member row named by MemberNameOf,
        // carrying info as its extra data.
        const qint64 id = PackTitle(platform, code, name, files);
        for (const auto &[f, data] : files)
            AddMember(id, MemberNameOf(f), platform, info);
        // The record pairs the id text with true, marking an archive title. AddFolder returns
        // false instead.
        return {name, platform, {QString::number(id), true}};
    }
    // Removes every '/', so "Sub/h2.nes" becomes "Subh2.nes", the member name the catalog stores.
    static QString MemberNameOf(QString f) { return f.remove('/'); }
    TTitleRef AddFolder(int platform, const QString &code, const QString &name, const QStringList &files)
    {
        for (const QString &f : files)
            WriteFile(AppDir + "ROMs/" + code + "/" + name + "/" + f, f.toUtf8());
        // One past the largest id, or 1 when games_7z is empty. The row's [7z] column is 0 because
        // the title is a folder under ROMs.
        const qint64 id = GamesDB.GetInt64("SELECT COALESCE(MAX(id),0)+1 FROM games_7z");
        GamesDB.ExecSQL("INSERT INTO games_7z(id,name,platform,size,[7z])VALUES(?,?,?,1,0)", {id, name, platform});
        return {name, platform, {QString::number(id), false}};
    }
    void Run(const TTitleRef &t, const QString &dest, const TCFG &o) { Extract(t.caption, t.platform, t.rec, dest, o); }

    QStringList boxes;
};

TEST_F(Titles, AlphabetAndTitleFolders)
{
    const TTitleRef digit = AddArchive(2, "SNES", "7th Saga", {{"a.sfc", "1"}});
    const TTitleRef abc = AddArchive(2, "SNES", "abc", {{"b.sfc", "2"}});
    const TTitleRef cyr = AddArchive(2, "SNES", "ёлка", {{"c.sfc", "3"}});
    const QString out = tmp.filePath("out");
    // With options 2 and 3, each title goes under a first-letter folder and then a folder of its
    // own name. A leading digit goes to "#", "abc" goes to "A", and a Cyrillic "ё" keeps its own
    // letter.
    for (const TTitleRef &t : {digit, abc, cyr})
        Run(t, out, Options({2, 3}));
    EXPECT_EQ(Files(out), (QStringList{"#/7th Saga/a.sfc", "A/abc/b.sfc", "ё/ёлка/c.sfc"}));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
}

TEST_F(Titles, OneFileWithOptionsOneAndTwoLandsInTheChosenFolder)
{
    const TTitleRef t = AddArchive(1, "NES", "Solo", {{"solo.nes", "n"}}, "4|32|8");
    const QString out = tmp.filePath("out");
    // A one-file archive with options 1 and 2 puts the file straight into out, and no "Solo"
    // folder is made.
    Run(t, out, Options({1, 2}));
    EXPECT_EQ(Files(out), QStringList{"solo.nes"});
    EXPECT_FALSE(QFileInfo::exists(out + "/Solo"));
}

TEST_F(Titles, FolderTitleIsCopiedAsOneFolderEvenWithOptionTwo)
{
    const TTitleRef t = AddFolder(8, "PSX", "Disc Game", {"Game/a.cue", "Game/a.bin"});
    const QString out = tmp.filePath("out");
    // A folder title is copied whole under its caption, keeping its inner "Game" folder.
    Run(t, out, Options({2}));
    EXPECT_EQ(Files(out), (QStringList{"Disc Game/Game/a.bin", "Disc Game/Game/a.cue"}));
}

TEST_F(Titles, MissingArchiveAndFolderAreReportedWithTheirCaptions)
{
    TTitleRef a = AddArchive(2, "SNES", "Gone", {{"x.sfc", "x"}});
    QFile::remove(AppDir + "ROMs7z/SNES/Gone.7z");
    TTitleRef f{"NoFolder", 2, {"99", false}};
    // With no options set, both runs fail and each message box carries the missing path in both of
    // its strings.
    Run(a, tmp.filePath("out"), Options({}));
    Run(f, tmp.filePath("out"), Options({}));
    const QString arc = AppDir + "ROMs7z/SNES/Gone.7z", dir = AppDir + "ROMs/SNES/NoFolder";
    EXPECT_EQ(boxes, (QStringList{"Файл не найден:\r\n" + arc + "|" + arc, "Папка не найдена:\r\n" + dir + "|" + dir}));
}

TEST_F(Titles, TooLongNameTakesBackTheFoldersMadeForTheTitle)
{
    const TTitleRef t = AddArchive(2, "SNES", "Long", {{QString(250, 'x') + ".sfc", "x"}});
    const QString out = tmp.filePath("out");
    QDir().mkpath(out);
    // A 250-character member name under alphabet and title folders is too long, so Extract removes
    // the folders it made and shows one message naming the title.
    Run(t, out, Options({2, 3}));
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("Превышена длина Long|"));
}

TEST_F(Titles, ExtractCommandAppliesTheDialogOptionsToEverySelectedRow)
{
    const TTitleRef a = AddArchive(1, "NES", "Alpha", {{"a.nes", "a"}, {"a2.nes", "a2"}}, "4|32|8");
    const TTitleRef b = AddArchive(1, "NES", "Beta", {{"b.nes", "b"}}, "90|32|8");
    const QString out = tmp.filePath("chosen");
    WriteFile(out + "/old.txt", "old");

    // The form is offered the delete box because out already holds old.txt. Clicking it removes
    // old.txt before extraction, and the other clicks flip the stored boxes.
    AnswerDialogs dialogs(out, AsForm<TExtractForm>([](TExtractForm &f) {
        EXPECT_TRUE(f.chkDelete->isVisibleTo(&f));
        EXPECT_TRUE(f.chkExtractNoSup->isVisibleTo(&f));
        f.chkExtractSubDir->click();
        f.chkExtractNoForOne->click();
        f.chkExtractNoSup->click();
        f.chkDelete->click();
        f.btnExtract->click();
    }));
    ExtractCommand({a, b}, true);
    // Beta's only image has a mapper the cartridge lacks; Alpha keeps both in its folder
    EXPECT_EQ(Files(out), (QStringList{"Alpha/a.nes", "Alpha/a2.nes"}));
    // A box clicked in the form is written to the settings file.
    EXPECT_TRUE(SettingsFile->ReadBool("settings", "chkExtractSubDir", false));
}

TEST_F(Titles, CancelledDialogExtractsNothing)
{
    const TTitleRef a = AddArchive(2, "SNES", "Alpha", {{"a.sfc", "a"}});
    const QString out = tmp.filePath("chosen");
    WriteFile(out + "/old.txt", "old");
    // A stored delete choice is set before cancelling, to show that cancelling deletes nothing.
    SettingsFile->WriteBool("settings", "chkDelete", true);
    {
        AnswerDialogs dialogs(out, AsForm<TExtractForm>([](TExtractForm &f) { f.btnExtractCancel->click(); }));
        ExtractCommand({a}, false);
    }
    // Cancelling the form raises StopFlag.
    EXPECT_TRUE(StopFlag);
    EXPECT_EQ(Files(out), QStringList{"old.txt"});

    // an empty chosen folder: the stored "delete" box is not offered and not acted on
    const QString empty = tmp.filePath("empty");
    QDir().mkpath(empty);
    AnswerDialogs dialogs(empty, AsForm<TExtractForm>([](TExtractForm &f) {
        EXPECT_FALSE(f.chkDelete->isVisibleTo(&f));
        f.btnExtract->click();
    }));
    ExtractCommand({a}, false);
    EXPECT_EQ(Files(empty), QStringList{"a.sfc"});
}

TEST_F(Titles, SplittingTwoImagesWritesTheJoinedPartsToTheChosenFolder)
{
    // Builds a 16-byte iNES header: the magic bytes, the PRG count in 16 KiB units, the CHR count
    // in 8 KiB units, then ten zero bytes. The header is followed by that much PRG and CHR filler.
    auto image = [](int prg16, int chr8, char p, char c) {
        QByteArray h("NES\x1a", 4);
        h.append(char(prg16)).append(char(chr8)).append(QByteArray(10, '\0'));
        return h + QByteArray(prg16 * 16384, p) + QByteArray(chr8 * 8192, c);
    };
    const TTitleRef a = AddArchive(1, "NES", "A", {{"a.nes", image(1, 1, 'p', 'c')}}, "0|16|8");
    const TTitleRef b = AddArchive(1, "NES", "B", {{"b.nes", image(2, 1, 'P', 'C')}}, "0|32|8");
    const QString out = tmp.filePath("parts");
    WriteFile(out + "/2in1_PRG.bin", "stale");
    WriteFile(AppDir + "TEMP/leftover", "x");
    AnswerDialogs dialogs(out);
    // With two images the base name is "2in1". The stale "2in1_PRG.bin" is overwritten and the
    // leftover file in TEMP is cleared.
    const QString base = PrgChrCommand({{"a.nes", 1, a.rec, "16", "8"}, {"b.nes", 1, b.rec, "32", "8"}});
    EXPECT_EQ(base, "2in1");
    // The parts are joined in entry order: A's 16384 'p' bytes, then B's 32768 'P' bytes.
    EXPECT_EQ(Read(out + "/2in1_PRG.bin"), QByteArray(16384, 'p') + QByteArray(32768, 'P'));
    EXPECT_EQ(Read(out + "/2in1_CHR.bin"), QByteArray(8192, 'c') + QByteArray(8192, 'C'));
    EXPECT_FALSE(QFileInfo::exists(AppDir + "TEMP/leftover"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
}

TEST_F(Titles, TitleWhoseEveryFileIsFilteredOutLeavesNoFolder)
{
    const TTitleRef t = AddArchive(1, "NES", "Hummer Game [p1]", {{"h.nes", "h"}, {"Sub/h2.nes", "h2"}}, "90|32|8");
    const QString out = tmp.filePath("out");
    QDir().mkpath(out);
    // Options 2, 3 and 4 drop both mapper-90 members, so Extract still returns true but leaves no
    // title folder behind.
    EXPECT_TRUE(Extract(t.caption, t.platform, t.rec, out, Options({2, 3, 4})));
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
    // a missing archive takes its folders back as well
    QFile::remove(AppDir + "ROMs7z/NES/Hummer Game [p1].7z");
    // A missing archive makes Extract return false, and the folders it made are removed as well.
    EXPECT_FALSE(Extract(t.caption, t.platform, t.rec, out, Options({2, 3})));
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
}

namespace {
// Builds the same iNES image as the lambda in the split test above.
QByteArray NesImage(int prg16, int chr8, char p, char c)
{
    QByteArray h("NES\x1a", 4);
    h.append(char(prg16)).append(char(chr8)).append(QByteArray(10, '\0'));
    return h + QByteArray(prg16 * 16384, p) + QByteArray(chr8 * 8192, c);
}
} // namespace

TEST_F(Titles, FailedSplitAsksForNoFolderAndKeepsTheEarlierOutput)
{
    const TTitleRef a = AddArchive(1, "NES", "A", {{"a.nes", NesImage(1, 1, 'p', 'c')}}, "0|16|8");
    QFile::remove(AppDir + "ROMs7z/NES/A.7z");
    const QString out = tmp.filePath("parts");
    WriteFile(out + "/a.nes_PRG.bin", "earlier");
    AnswerDialogs dialogs(out);
    // The archive is gone, so the split fails before any folder prompt, returns an empty base name
    // and leaves TEMP empty.
    EXPECT_EQ(PrgChrCommand({{"a.nes", 1, a.rec, "16", "8"}}), "");
    EXPECT_EQ(dialogs.asked, QStringList{});
    EXPECT_EQ(Files(out), QStringList{"a.nes_PRG.bin"});
    EXPECT_EQ(Read(out + "/a.nes_PRG.bin"), "earlier");
    EXPECT_EQ(Files(AppDir + "TEMP"), QStringList{});
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes.last().contains("Не удалось разделить на PRG и CHR: a.nes")) << boxes.join("\n").toStdString();
}

TEST_F(Titles, SplitReplacesEarlierOutputsOnlyWhenBothNewPartsCanBePlaced)
{
    const TTitleRef a = AddArchive(1, "NES", "A", {{"a.nes", NesImage(1, 1, 'p', 'c')}}, "0|16|8");
    const QString out = tmp.filePath("parts");
    WriteFile(out + "/a.nes_PRG.bin", "earlier");
    // A folder occupies the CHR file's name, so the new CHR part cannot be written there.
    QDir().mkpath(out + "/a.nes_CHR.bin"); // a folder where the CHR part would go
    {
        AnswerDialogs dialogs(out);
        PrgChrCommand({{"a.nes", 1, a.rec, "16", "8"}});
        // The folder prompt is shown exactly once.
        EXPECT_EQ(dialogs.asked, QStringList{"Укажите папку"});
    }
    // The earlier PRG file survives because the CHR part could not be placed, and one box reports
    // the failure.
    EXPECT_EQ(Read(out + "/a.nes_PRG.bin"), "earlier");
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains("mnuPRGCHR: ")) << boxes[0].toStdString();

    boxes.clear();
    QDir(out + "/a.nes_CHR.bin").removeRecursively();
    AnswerDialogs dialogs(out);
    // With one image the base name is the image's own name, and both parts replace the earlier
    // files.
    EXPECT_EQ(PrgChrCommand({{"a.nes", 1, a.rec, "16", "8"}}), "a.nes");
    EXPECT_EQ(Read(out + "/a.nes_PRG.bin"), QByteArray(16384, 'p'));
    EXPECT_EQ(Read(out + "/a.nes_CHR.bin"), QByteArray(8192, 'c'));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
}

TEST_F(Titles, CheckUnifRenamesUnifImagesOnly)
{
    const QString dir = tmp.filePath("audit");
    WriteFile(dir + "/board.nes", QByteArray("UNIF") + QByteArray(60, '\0'));
    WriteFile(dir + "/plain.nes", QByteArray("NES\x1a", 4) + QByteArray(60, '\0'));
    WriteFile(dir + "/done.unf", QByteArray("UNIF") + QByteArray(60, '\0'));
    WriteFile(dir + "/noext", QByteArray("UNIF") + QByteArray(60, '\0'));
    // Files whose content starts with "UNIF" get the .unf extension, even one with no extension at
    // all. An iNES file keeps .nes.
    CheckUnif(dir);
    EXPECT_EQ(Files(dir), (QStringList{"board.unf", "done.unf", "noext.unf", "plain.nes"}));
    // Swapping ".nes" for ".NES" returns the path unchanged.
    EXPECT_EQ(ReplaceExt(dir + "/plain.nes", ".NES"), dir + "/plain.nes");
}
