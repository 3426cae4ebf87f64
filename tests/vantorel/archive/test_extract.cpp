/*
 * Tests ExtractAllToFolder and the helpers beside it in archive/Extract.h. Most cases pack files
 * with 7zz or MakeRaw, then extract them with chosen switches, a platform number and a member map
 * of names and mappers. They check the files left behind with Files and the message boxes shown.
 * The ExtractAll fixture points AppDir at a temporary folder and swaps in a message presenter that
 * records each box in boxes and answers OK, restoring both in TearDown, so a test can assert
 * exactly which boxes came up. The last tests check AlphabetFolder, the 7-Zip switch string,
 * progress scaling and RunSevenZip.
 */
#include "ArchiveFixtures.h"
#include "Func.h"
#include "archive/Extract.h"
#include "shell/Reporting.h"

#include <QDirIterator>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fixtures;

namespace {

struct Box {
    QString text, caption;
    int flags;
};

} // namespace

class ExtractAll : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        oldAppDir = AppDir;
        AppDir = tmp.path() + "/app/";
        QDir().mkpath(AppDir);
        StopFlag = false;
        // Every box answers OK, so extraction never waits on a user; each box's text, caption and
        // flags are kept for the checks.
        old = SetMsgPresenter([this](const QString &t, const QString &c, int f) {
            boxes.push_back({t, c, f});
            return int(ID_OK);
        });
    }
    void TearDown() override
    {
        SetMsgPresenter(old);
        AppDir = oldAppDir;
    }
    // An archive of the files named (relative paths, contents = their names).
    QString Pack(const QString &archiveName, const QStringList &files)
    {
        // Each file's content is its own relative path, so a file found later tells which member
        // it came from.
        const QString src = tmp.filePath("src-" + archiveName);
        QStringList tops;
        for (const QString &f : files) {
            WriteFile(src + "/" + f, f.toUtf8());
            // Only top-level names go to 7zz, each once: Sub/b.nes and Sub/c.nes give one Sub,
            // which is packed with its folder.
            const QString top = f.section('/', 0, 0);
            if (!tops.contains(top))
                tops << top;
        }
        const QString arc = tmp.filePath(archiveName);
        EXPECT_TRUE(Make7z(arc, src, tops));
        return arc;
    }
    // The map is built afresh on each call of the returned function; every name gets the same
    // mapper, "0" unless another is given.
    static std::function<TMemberMap()> Members(const QStringList &names, const QString &mapper = "0")
    {
        return [=] {
            TMemberMap m;
            for (const QString &n : names)
                m.insert(n, mapper);
            return m;
        };
    }
    QTemporaryDir tmp;
    QString oldAppDir;
    MsgPresenter old;
    std::vector<Box> boxes;
};

TEST_F(ExtractAll, MissingArchiveShowsItsPath)
{
    const QString missing = tmp.filePath("none.7z");
    // The missing archive gives false and exactly one error box whose text is the path itself.
    EXPECT_FALSE(ExtractAllToFolder(missing, tmp.filePath("d"), TCFG{}, 0, {}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, missing);
    EXPECT_EQ(boxes[0].caption, "Файл не найден");
    EXPECT_EQ(boxes[0].flags, int(MB_ICONERROR));
}

TEST_F(ExtractAll, DestinationPathOf260IsExtracted261IsNot)
{
    // the destination and the name together: folder + '/' + name
    QString dest = tmp.filePath("L");
    // Segments of at most 100 characters, the last one cut so the total lands on 200: a
    // 20-character start grows to 121, then by / and 78 more to 200.
    while (dest.size() < 200)
        dest += "/" + QString(std::min<qsizetype>(100, 200 - dest.size() - 1), 'd');
    ASSERT_EQ(dest.size(), 200);
    // 55 + 4 = 59 characters, so the full path is 200 + 1 + 59 = 260; over is one character
    // longer, giving 261.
    const QString fits = QString(59 - 4, 'f') + ".bin";  // 200 + 1 + 59 = 260
    const QString over = QString(60 - 4, 'o') + ".bin";  // 261
    const QString ok = Pack("ok.7z", {fits});
    // short.bin fits, so its absence later shows that the lengths of all members are checked
    // before anything is written.
    const QString bad = Pack("Длинный.7z", {"short.bin", over});

    EXPECT_TRUE(ExtractAllToFolder(ok, dest, TCFG{}, 0, {}));
    EXPECT_EQ(Files(dest), QStringList{fits});
    EXPECT_TRUE(boxes.empty());

    EXPECT_FALSE(ExtractAllToFolder(bad, dest, TCFG{}, 0, {}));
    EXPECT_EQ(Files(dest), QStringList{fits}); // short.bin was not written either
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Превышена длина Длинный");
    EXPECT_EQ(boxes[0].text,
              "Превышена длинаа имени файла: \r\n" + dest + "/" + over + "\r\n261, не более 260");
}

TEST_F(ExtractAll, OptionZeroSpreadsFromTwoMoreThanN)
{
    struct Case {
        int files;
        bool subDir; // option 2 names the folders 1, 2, ...
        QMap<QString, int> folders;
    };
    // With the default n of 254 from Options, spreading starts at n + 2 = 256 files: 255 stay at
    // the top, while 256 fill folder 1 with 254 and folder 2 with the remaining 2.
    const Case cases[] = {
        {255, false, {{"", 255}}},
        {256, false, {{"Set - 1", 254}, {"Set - 2", 2}}},
        {256, true, {{"1", 254}, {"2", 2}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.files);
        QStringList names;
        for (int i = 0; i < c.files; ++i)
            names << QString("g%1.nes").arg(i, 3, 10, QChar('0'));
        QTemporaryDir work;
        const QString arc = work.filePath("Set.7z");
        const QString src = work.filePath("src");
        for (const QString &n : names)
            WriteFile(src + "/" + n, n.toUtf8());
        // Packing . puts every file at the archive's root, with no folder around them.
        ASSERT_TRUE(Make7z(arc, src, {"."}));
        const QString dest = work.filePath("out");
        ASSERT_TRUE(ExtractAllToFolder(arc, dest, Options(c.subDir ? std::initializer_list<int>{0, 2}
                                                                   : std::initializer_list<int>{0}),
                                       2, Members(names)));
        QMap<QString, int> got;
        for (const QString &f : Files(dest))
            got[f.contains('/') ? f.section('/', 0, 0) : QString()]++;
        EXPECT_EQ(got, c.folders);
        if (c.files == 256) {
            EXPECT_TRUE(QFile::exists(dest + (c.subDir ? "/2/g255.nes" : "/Set - 2/g255.nes")));
        }
    }
}

TEST_F(ExtractAll, OneKeptFileMovesUpAndTheTitleFolderGoes)
{
    const QString arc = Pack("Game.7z", {"game.nes", "readme.txt"});
    const QString chosen = tmp.filePath("chosen");
    QDir().mkpath(chosen);
    // Of the two files only game.nes is a member; with switches 1 and 2 it lands directly in
    // chosen, and the Game folder is gone.
    ASSERT_TRUE(ExtractAllToFolder(arc, chosen + "/Game", Options({1, 2}), 1, Members({"game.nes"})));
    EXPECT_EQ(Files(chosen), QStringList{"game.nes"});
    EXPECT_FALSE(QFileInfo::exists(chosen + "/Game"));

    // option 1 alone keeps the folder it was given
    const QString other = tmp.filePath("other");
    ASSERT_TRUE(ExtractAllToFolder(arc, other + "/Game", Options({1}), 1, Members({"game.nes"})));
    EXPECT_EQ(Files(other), QStringList{"Game/game.nes"});
}

TEST_F(ExtractAll, CatalogFilterKeepsMembersMatchedWithoutSeparators)
{
    const QString arc = Pack("Mix.7z", {"a.nes", "junk.txt", "Sub/b.nes", "Sub/c.nes", "d.nes"});
    const QString dest = tmp.filePath("out");
    // three kept entries are spread with n = 1; the sub-folder member is neither deleted nor moved
    ASSERT_TRUE(ExtractAllToFolder(arc, dest, Options({0}, 1), 1, Members({"a.nes", "Subb.nes", "d.nes", "zzz"})));
    // With n = 1 the spread puts one top-level file in each folder: a.nes in Mix - 1, d.nes in Mix
    // - 2.
    EXPECT_EQ(Files(dest), (QStringList{"Mix - 1/a.nes", "Mix - 2/d.nes", "Sub/b.nes"}));
}

TEST_F(ExtractAll, EverdriveOptionDropsUnsupportedMappersOnNesOnly)
{
    const QString arc = Pack("N.7z", {"mmc3.nes", "hummer.nes", "empty.nes"});
    auto members = [] {
        return TMemberMap{{"mmc3.nes", "4"}, {"hummer.nes", "90"}, {"empty.nes", ""}};
    };
    // Switch 4 on platform 1 keeps mapper 4 only; mapper 90 and the empty mapper are dropped,
    // while the same switch on platform 2 drops nothing.
    ASSERT_TRUE(ExtractAllToFolder(arc, tmp.filePath("n8"), Options({4}), 1, members));
    EXPECT_EQ(Files(tmp.filePath("n8")), QStringList{"mmc3.nes"});
    ASSERT_TRUE(ExtractAllToFolder(arc, tmp.filePath("all"), Options({}), 1, members));
    EXPECT_EQ(Files(tmp.filePath("all")).size(), 3);
    ASSERT_TRUE(ExtractAllToFolder(arc, tmp.filePath("gen"), Options({4}), 2, members));
    EXPECT_EQ(Files(tmp.filePath("gen")).size(), 3);
}

// Where the catalog lists only some of a game's files, extraction must not drop the rest.
TEST_F(ExtractAll, DosDiscAndMameTitlesKeepEveryFileOfTheArchive)
{
    struct Case {
        int platform;
        QStringList files, members;
    };
    const Case cases[] = {
        // DOS records only some extensions
        {24, {"GAME.EXE", "DATA.DAT", "SOUND.OVL", "SETUP.CFG", "README.TXT"}, {"GAME.EXE", "README.TXT"}},
        // a disc game is a folder; files beside the listed folders belong to the title too
        {8, {"Game A/a.cue", "Game A/a.bin", "Box/CD1/t.bin", "Box/CD2/t.bin", "Other/x.bin", "loose.txt"},
         {"Game A", "BoxCD1", "BoxCD2"}},
        // MAME members are sets, not files
        {23, {"rom1.bin", "rom2.bin"}, {"pacman"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.platform);
        const QString arc = Pack(QString("T%1.7z").arg(c.platform), c.files);
        const QString dest = tmp.filePath(QString("out%1").arg(c.platform));
        // No switches; each of these platforms keeps every packed file, though the map names only
        // some of them or none.
        ASSERT_TRUE(ExtractAllToFolder(arc, dest, Options({}), c.platform, Members(c.members)));
        QStringList want = c.files;
        want.sort();
        EXPECT_EQ(Files(dest), want);
    }
    // a cartridge title is still filtered by its catalog rows
    const QString arc = Pack("Cart.7z", {"game.sfc", "junk.txt"});
    ASSERT_TRUE(ExtractAllToFolder(arc, tmp.filePath("cart"), Options({}), 2, Members({"game.sfc"})));
    EXPECT_EQ(Files(tmp.filePath("cart")), QStringList{"game.sfc"});
}

TEST_F(ExtractAll, FoldersTheFilterEmptiedAreRemovedOthersStay)
{
    const QString arc = Pack("Sub.7z", {"Hacks/hummer.nes", "Hacks/Deep/more.nes", "Keep/mmc3.nes"});
    const QString dest = tmp.filePath("out");
    QDir().mkpath(dest + "/Hacks/Mine"); // the user's own empty folder stays
    auto members = [] { return TMemberMap{{"Hackshummer.nes", "90"}, {"HacksDeepmore.nes", "90"}, {"Keepmmc3.nes", "4"}}; };
    // Switch 4 drops both Hacks files (mapper 90); Hacks/Deep is then empty and removed, while
    // Hacks stays because Mine is still in it.
    ASSERT_TRUE(ExtractAllToFolder(arc, dest, Options({4}), 1, members));
    EXPECT_EQ(Files(dest), QStringList{"Keep/mmc3.nes"});
    EXPECT_TRUE(QFileInfo(dest + "/Hacks/Mine").isDir());
    EXPECT_FALSE(QFileInfo::exists(dest + "/Hacks/Deep"));
}

TEST_F(ExtractAll, UnsafeMembersAreLoggedAndNeverWrittenOrRemovedOutside)
{
    const QString outside = tmp.filePath("outside");
    WriteFile(outside + "/keep.txt", "mine");
    const QString dest = tmp.filePath("box/dest");
    QDir().mkpath(dest);
    ASSERT_TRUE(QFile::link(outside, dest + "/out"));
    const QString arc = tmp.filePath("evil.7z");
    // Three hostile members: one climbing up with .., one absolute path into outside, and one
    // reaching outside through the user's out link.
    ASSERT_TRUE(MakeRaw(arc, {{"../evil", "x", {}}, {outside + "/abs", "x", {}}, {"out/keep.txt", "x", {}},
                              {"good.nes", "g", {}}}));
    // Skipped members do not fail the extraction: the call returns true and good.nes is written.
    ASSERT_TRUE(ExtractAllToFolder(arc, dest, Options({}), 1, Members({"good.nes"})));
    EXPECT_EQ(Files(outside), QStringList{"keep.txt"});
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("box/evil")));
    EXPECT_EQ(Files(dest), QStringList{"good.nes"});
    // One error box lists every skipped member, naming the linked folder for the member that goes
    // through a link.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "ОШИБКА");
    EXPECT_TRUE(boxes[0].text.contains("ExtractAllToFolder: Из архива " + arc + " не извлечены файлы, которые оказались бы вне папки "))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.contains("../evil"));
    EXPECT_TRUE(boxes[0].text.contains("out/keep.txt (папка " + dest + "/out - ссылка за пределы папки назначения)"))
        << boxes[0].text.toStdString();
}

TEST_F(ExtractAll, DamagedMemberFailsTheExtractionWithOneBoxNamingIt)
{
    const QString src = tmp.filePath("src");
    const QByteArray bad = Payload("bad", 9000);
    WriteFile(src + "/Title/a.nes", Payload("a", 9000));
    WriteFile(src + "/Title/b.nes", bad);
    const QString arc = tmp.filePath("Title.7z");
    // -mx0 keeps b.nes stored as it is, so DamageStored can flip a byte in it.
    ASSERT_TRUE(Make7z(arc, src, {"Title"}, {"-mx0"}));
    ASSERT_TRUE(DamageStored(arc, bad));
    const QString dest = tmp.filePath("dest");
    EXPECT_FALSE(ExtractAllToFolder(arc, dest, Options({}), 0, {}));
    EXPECT_FALSE(QFileInfo::exists(dest + "/Title/b.nes"));
    // No file matching .~* is left in Title: a half-written member must not remain under a
    // temporary name.
    EXPECT_TRUE(QDir(dest + "/Title").entryList({".~*"}, QDir::Files | QDir::Hidden).isEmpty()) << "no half file";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "ОШИБКА");
    EXPECT_TRUE(boxes[0].text.contains("ExtractAllToFolder: Файл Title/b.nes в архиве " + arc + " повреждён"))
        << boxes[0].text.toStdString();
}

TEST_F(ExtractAll, UnreadableArchiveIsToldInRussianWithTheLibraryTextInBrackets)
{
    const QString arc = tmp.filePath("text.7z");
    WriteFile(arc, "this is no archive at all");
    EXPECT_FALSE(ExtractAllToFolder(arc, tmp.filePath("dest"), Options({}), 0, {}));
    ASSERT_EQ(boxes.size(), 1u);
    // The fixed message comes first, and the library's own text follows in brackets, as the
    // endsWith check confirms.
    EXPECT_TRUE(boxes[0].text.contains("ExtractAllToFolder: Не удалось открыть архив " + arc
                                       + ": файл повреждён или это не архив 7z, zip или rar ("))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.endsWith(")")) << boxes[0].text.toStdString();
}

TEST(ExtractNames, AlphabetFolder)
{
    // Latin letters are upper-cased (abc gives A), ё stays lower-case, a capital Ñ stays as it is,
    // and a digit, a bracket or an empty title gives #.
    const std::pair<QString, QString> cases[] = {
        {"7th Saga", "#"}, {"(Hack) X", "#"}, {"abc", "A"}, {"Zelda", "Z"},
        {"ёжик", "ё"}, {"Ñandú", "Ñ"}, {"", "#"},
    };
    for (const auto &[title, folder] : cases)
        EXPECT_EQ(AlphabetFolder(title), folder) << title.toStdString();
}

TEST(ExtractNames, SevenZipSwitchesAndProgressScale)
{
    const QString args = Default7zArgs();
    // The thread switch follows QThread::idealThreadCount, and the dictionary is 256m with 64-bit
    // pointers, 64m otherwise.
    EXPECT_TRUE(args.startsWith("a -m0=lzma2 -t7z -mx9 -mmt" + QString::number(QThread::idealThreadCount())));
    EXPECT_TRUE(args.endsWith(sizeof(void *) == 8 ? " -md=256m" : " -md=64m"));

    // Each case returns its two numbers in reverse order, both divided by one factor: 1 for 65535,
    // 256 for 65536, and 2^32 for 3·2^40, giving 768 and 256.
    EXPECT_EQ(ScaleArchiveProgress(100, 65535), std::make_pair(65535, 100));
    EXPECT_EQ(ScaleArchiveProgress(65536, 65536), std::make_pair(256, 256));
    EXPECT_EQ(ScaleArchiveProgress(qint64(1) << 40, qint64(3) << 40), std::make_pair(768, 256));
}

TEST_F(ExtractAll, SevenZipCreatesWithTheSwitchString)
{
    WriteFile(tmp.filePath("src/a b.nes"), "nes");
    const QString arc = tmp.filePath("made by us.7z");
    QString out;
    const int code = RunSevenZip(SevenZipCreateArgs("a -m0=lzma2 -t7z -mx1 -mmt1", arc, tmp.filePath("src") + "/*"),
                                 tmp.path(), &out);
    ASSERT_EQ(code, 0) << out.toStdString();
    ASSERT_TRUE(ExtractAllToFolder(arc, tmp.filePath("x"), TCFG{}, 0, {}));
    EXPECT_EQ(Files(tmp.filePath("x")), QStringList{"a b.nes"});
}
