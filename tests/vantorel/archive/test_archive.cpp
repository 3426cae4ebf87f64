/*
 * Tests TArchive against 7z and zip archives built at test time: listing items with their sizes
 * and folder flags, extracting all or only selected items with progress, refusing members that
 * would land outside the destination, throwing EVantorel for missing, garbled or damaged archives,
 * and naming escaping members from the listing alone. The ArchiveReader fixture writes one source
 * tree in SetUp. Each test packs that tree with Make7z or builds a hostile archive with MakeRaw,
 * then compares what was written using Tree and Read. A last test covers SafeArchivePath and
 * MemberName.
 */
#include "ArchiveFixtures.h"
#include "Func.h"
#include "archive/Archive.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// Gives an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one.
QByteArray Read(const QString &p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file and link below root, as relative paths.
QStringList Tree(const QString &root)
{
    QStringList out;
    QDir d(root);
    for (const QFileInfo &fi : d.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        out << fi.fileName();
        // A symbolic link to a folder is listed by its own name only and never entered, so a link
        // pointing out of the destination adds one name and none of what lies behind it.
        if (fi.isDir() && !fi.isSymLink())
            for (const QString &s : Tree(fi.filePath()))
                out << fi.fileName() + "/" + s;
    }
    // Sorted once, after the children are appended, so results compare equal whatever order the
    // file system returns.
    out.sort();
    return out;
}

} // namespace

// The source tree mixes a non-Latin name, a nested folder, a 70000-byte file and an empty file;
// the sizes 3000, 70000, 4 and 0 are checked by the tests below.
class ArchiveReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        src = tmp.filePath("src");
        WriteFile(src + "/Игра.nes", QByteArray(3000, 'n'));
        WriteFile(src + "/Disc/Track01.bin", QByteArray(70000, 't'));
        WriteFile(src + "/Disc/Deep/x.cue", "FILE");
        WriteFile(src + "/empty.txt", QByteArray());
    }
    QTemporaryDir tmp;
    QString src;
};

TEST_F(ArchiveReader, ListsItemsOf7zAndZip)
{
    for (const char *ext : {"7z", "zip"}) {
        SCOPED_TRACE(ext);
        const QString arc = tmp.filePath(QString("t.") + ext);
        ASSERT_TRUE(Make7z(arc, src, {"Игра.nes", "Disc", "empty.txt"}));
        TArchive a(arc);
        a.ListFiles();
        // Keyed by PackedName, so the archive's own item order does not matter; keys() comes back
        // sorted, which puts the Cyrillic name after the Latin ones.
        QMap<QString, TArchiveItem> byName;
        for (int i = 0; i < a.ItemCount(); ++i)
            byName[a.Items(i).PackedName] = a.Items(i);
        EXPECT_EQ(byName.keys(), (QStringList{"Disc", "Disc/Deep", "Disc/Deep/x.cue", "Disc/Track01.bin",
                                              "empty.txt", "Игра.nes"}));
        EXPECT_TRUE(byName["Disc"].Directory);
        EXPECT_FALSE(byName["Disc/Track01.bin"].Directory);
        EXPECT_EQ(byName["Disc/Track01.bin"].Size, 70000);
        EXPECT_EQ(byName["Игра.nes"].Size, 3000);
        EXPECT_EQ(byName["empty.txt"].Size, 0);
        EXPECT_FALSE(byName["Игра.nes"].Selected);
    }
}

TEST_F(ArchiveReader, ExtractsAllOrSelectedWithFoldersAndProgress)
{
    const QString arc = tmp.filePath("t.7z");
    ASSERT_TRUE(Make7z(arc, src, {"Игра.nes", "Disc", "empty.txt"}));

    TArchive all(arc);
    qint64 lastValue = -1, lastMax = -1;
    // Called during ExtractAll; each call must keep the value within the max, and only the last
    // pair survives for the checks after extraction.
    all.OnProgress = [&](qint64 v, qint64 m) {
        EXPECT_LE(v, m);
        lastValue = v;
        lastMax = m;
    };
    all.ExtractAll(tmp.filePath("all"));
    EXPECT_EQ(Tree(tmp.filePath("all")), Tree(src));
    EXPECT_EQ(Read(tmp.filePath("all/Disc/Track01.bin")), QByteArray(70000, 't'));
    // The total is the sum of the file sizes, 3000 + 70000 + 4 + 0 = 73004; folders add nothing.
    EXPECT_EQ(lastMax, 3000 + 70000 + 4);
    EXPECT_EQ(lastValue, lastMax);

    TArchive some(arc);
    some.ListFiles();
    for (int i = 0; i < some.ItemCount(); ++i)
        some.Items(i).Selected = some.Items(i).PackedName.contains("Deep") || some.Items(i).PackedName == "empty.txt";
    some.ExtractSelected(tmp.filePath("some") + "/");
    EXPECT_EQ(Tree(tmp.filePath("some")), (QStringList{"Disc", "Disc/Deep", "Disc/Deep/x.cue", "empty.txt"}));
    EXPECT_EQ(Read(tmp.filePath("some/Disc/Deep/x.cue")), "FILE");
}

TEST_F(ArchiveReader, NothingIsWrittenOutsideTheDestination)
{
    const QString outside = tmp.filePath("outside");
    QDir().mkpath(outside);
    const QString dest = tmp.filePath("box/dest");
    QDir().mkpath(dest);
    // a link the user already had in the destination, pointing out of it
    ASSERT_TRUE(QFile::link(outside, dest + "/out"));

    // Both formats extract into the same dest, so on the second pass inner and ok/good.txt already
    // exist from the first.
    for (const char *format : {"7zip", "zip"}) {
        SCOPED_TRACE(format);
        const QString arc = tmp.filePath(QString("evil.") + (QString(format) == "zip" ? "zip" : "7z"));
        const QString abs = outside + "/abs.txt";
        // Nine members, two of them harmless (inner, a relative link to ok/good.txt, and that
        // file); the other seven climb out by .., an absolute path, backslash separators, links
        // aiming out, or a path through the user's out link.
        ASSERT_TRUE(MakeRaw(arc, {
                                     {"../evil", "x", {}},
                                     {"sub/../../evil2", "x", {}},
                                     {abs, "x", {}},
                                     {"ok/..\\..\\evil3", "x", {}},
                                     {"up", {}, "../../outside"},
                                     {"abslink", {}, outside},
                                     {"out/through-link.txt", "x", {}},
                                     {"inner", {}, "ok/good.txt"},
                                     {"ok/good.txt", "good", {}},
                                 },
                                 format));
        TArchive a(arc);
        a.ExtractAll(dest);
        // The outside folder stays empty: nothing went through the absolute path, the out link or
        // the escaping links.
        EXPECT_EQ(Tree(outside), QStringList{});
        EXPECT_FALSE(QFile::exists(tmp.filePath("box/evil")));
        EXPECT_FALSE(QFile::exists(tmp.filePath("evil")));
        EXPECT_FALSE(QFile::exists(tmp.filePath("box/evil2")));
        EXPECT_EQ(Read(dest + "/ok/good.txt"), "good");
        EXPECT_EQ(QFileInfo(dest + "/inner").symLinkTarget(), QFileInfo(dest + "/ok/good.txt").absoluteFilePath());
        EXPECT_EQ(Tree(dest), (QStringList{"inner", "ok", "ok/good.txt", "out"}));
        EXPECT_EQ(a.Skipped().size(), 7) << a.Skipped().join("; ").toStdString();
    }
}

TEST_F(ArchiveReader, DamagedOrMissingArchiveIsAnError)
{
    EXPECT_THROW(TArchive(tmp.filePath("none.7z")).ListFiles(), EVantorel);
    const QString bad = tmp.filePath("bad.7z");
    WriteFile(bad, QByteArray("7z\xBC\xAF\x27\x1C garbage garbage garbage garbage"));
    EXPECT_THROW(TArchive(bad).ListFiles(), EVantorel);

    // a member whose packed data is damaged leaves the file already there untouched
    const QString arc = tmp.filePath("d.7z");
    // 200000 repeated bytes that -mx1 compresses, so the archive holds no copy of the content to
    // search for; the damage below is made at fixed offsets instead.
    WriteFile(src + "/big.bin", QByteArray(200000, 'q') + QByteArray::number(12345));
    ASSERT_TRUE(Make7z(arc, src, {"big.bin"}, {"-mx1"}));
    QByteArray bytes = Read(arc);
    // XOR with 0x5A changes every one of the twenty bytes from 40 to 59.
    for (int i = 40; i < 60; ++i)
        bytes[i] = char(bytes[i] ^ 0x5A);
    WriteFile(arc, bytes);
    const QString dest = tmp.filePath("d");
    // A file already at the member's place; after the failed extraction it keeps its content and
    // nothing is added beside it.
    WriteFile(dest + "/big.bin", "precious");
    TArchive a(arc);
    EXPECT_THROW(a.ExtractAll(dest), EVantorel);
    EXPECT_EQ(Read(dest + "/big.bin"), "precious");
    EXPECT_EQ(Tree(dest), QStringList{"big.bin"});
}

TEST_F(ArchiveReader, EscapingMembersAreKnownFromTheListAlone)
{
    const QString arc = tmp.filePath("mixed.7z");
    ASSERT_TRUE(MakeRaw(arc, {
                                 {"emu/run", "r", {}},
                                 {"../evil", "x", {}},
                                 {"emu/../../evil2", "x", {}},
                                 {"/tmp/abs", "x", {}},
                                 {"emu/cfg", {}, "../emu/run"},   // stays inside
                                 {"emu/up", {}, "../../outside"},
                                 {"emu/passwd", {}, "/etc/passwd"},
                                 {"emu", {}, {}, true},
                             }));
    TArchive a(arc);
    a.ListFiles();
    // emu/cfg is absent because ../emu/run, taken from emu, leads back to emu/run; the folder emu
    // and emu/run are absent too, and each link is reported with its target appended after its
    // name.
    EXPECT_EQ(a.EscapingMembers(), (QStringList{"../evil", "emu/../../evil2", "/tmp/abs", "emu/up (ссылка на ../../outside)",
                                                "emu/passwd (ссылка на /etc/passwd)"}));
}

// A member whose data does not match its stored CRC is an error naming it, never a file:
// not beside the others, not in place of one already there, not as a temporary left over.
TEST_F(ArchiveReader, MemberFailingItsChecksumIsNeverAFile)
{
    // Distinct contents, so DamageStored finds the damaged file's text exactly once and never
    // inside the good one.
    const QByteArray good = Payload("good", 20000), bad = Payload("damaged", 20000);
    WriteFile(src + "/good.nes", good);
    WriteFile(src + "/bad.nes", bad);
    for (const char *ext : {"7z", "zip"}) {
        SCOPED_TRACE(ext);
        const QString arc = tmp.filePath(QString("crc.") + ext);
        ASSERT_TRUE(Make7z(arc, src, {"good.nes", "bad.nes"}, {"-mx0"}));
        ASSERT_TRUE(DamageStored(arc, bad));
        const QString dest = tmp.filePath(QString("out-") + ext);
        WriteFile(dest + "/bad.nes", "precious");

        TArchive a(arc);
        a.ListFiles();
        for (int i = 0; i < a.ItemCount(); ++i)
            a.Items(i).Selected = a.Items(i).PackedName == "bad.nes";
        for (const bool all : {true, false}) {
            try {
                all ? a.ExtractAll(dest) : a.ExtractSelected(dest);
                ADD_FAILURE() << "a damaged member was extracted as good";
            } catch (const EVantorel &e) {
                const QString why = QString::fromUtf8(e.what());
                EXPECT_TRUE(why.contains("bad.nes") && why.contains("повреждён")) << why.toStdString();
            }
            EXPECT_EQ(Read(dest + "/bad.nes"), "precious");
            const QStringList left = Tree(dest);
            // good.nes may be present from the ExtractAll pass, depending on which member was
            // written first; bad.nes may only ever be the old file.
            EXPECT_TRUE(left == QStringList{"bad.nes"} || left == (QStringList{"bad.nes", "good.nes"}))
                << left.join(", ").toStdString();
        }
    }
}

TEST(ArchiveNames, SafePathsAndMemberNames)
{
    EXPECT_EQ(SafeArchivePath("a/b\\c.bin"), (QStringList{"a", "b", "c.bin"}));
    EXPECT_EQ(SafeArchivePath("./a//b"), (QStringList{"a", "b"}));
    // An empty result marks a refused path: empty, absolute, drive-letter, any .. part, or one
    // that reduces to nothing.
    for (const char *bad : {"", "/etc/x", "\\x", "C:\\x", "c:x", "a/../b", "..", "a\\..\\b", "./."})
        EXPECT_TRUE(SafeArchivePath(bad).isEmpty()) << bad;
    EXPECT_EQ(MemberName("Disc\\Track01.bin"), "DiscTrack01.bin");
    EXPECT_EQ(MemberName("Disc/Sub/Track01.bin"), "DiscSubTrack01.bin");
}
