/*
 * Tests IniFile against files in a per-test temporary folder. They cover reads of a missing file,
 * writes that change only the lines they touch, how values parse, line breaks inside values, two
 * objects sharing one file, and errors when a write fails or the path cannot be read. Each test
 * either seeds exact bytes with Put or checks them with Slurp, and it opens fresh IniFile objects
 * to see what reached the disk.
 */
#include "shell/IniFile.h"
#include "Func.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>

namespace {

// A failed open yields the "<missing>" marker instead of empty bytes, so a check against expected
// content fails visibly and does not match an empty file.
QByteArray Slurp(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE inside a void helper returns only from Put, so the calling test keeps running after
// a failed open.
void Put(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

class IniFileTest : public ::testing::Test {
protected:
    // Each test gets a new folder, removed with the fixture. The default path's CFG subfolder does
    // not exist until a test makes it, so the first test relies on IniFile's first write to create
    // it.
    QTemporaryDir dir;
    QString path(const QString &name = QStringLiteral("CFG/Default.ini")) const { return dir.filePath(name); }
};

TEST_F(IniFileTest, MissingFileReadsEmptyAndFirstWriteCreatesIt)
{
    IniFile ini(path());
    EXPECT_EQ(ini.ReadString("settings", "Hex", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadInteger("settings", "Width", 1600), 1600);
    EXPECT_FALSE(ini.ReadBool("settings", "chkSize", false));
    EXPECT_FALSE(ini.SectionExists("settings"));
    EXPECT_FALSE(QFile::exists(path())); // reading creates nothing

    ini.WriteBool("settings", "chkSize", true);
    ini.WriteInteger("settings", "Width", 1258);
    ini.WriteString("lvEmuNES", "Emu", QStringLiteral("Эмулятор 1"));
    // The expected layout puts keys in the order they were written, leaves one blank line between
    // sections and stores the Cyrillic value as UTF-8.
    EXPECT_EQ(Slurp(path()), QStringLiteral("[settings]\nchkSize=1\nWidth=1258\n\n[lvEmuNES]\nEmu=Эмулятор 1\n").toUtf8());

    IniFile again(path());
    EXPECT_TRUE(again.ReadBool("settings", "chkSize", false));
    EXPECT_EQ(again.ReadString("LVEMUNES", "emu", ""), QStringLiteral("Эмулятор 1")); // names ignore case
    EXPECT_EQ(again.ReadSections(), QStringList({"settings", "lvEmuNES"}));
    EXPECT_EQ(again.ReadSection("settings"), QStringList({"chkSize", "Width"}));
}

TEST_F(IniFileTest, WritesKeepEverythingElseByteForByte)
{
    // Put cannot create folders, so CFG is made before the file is seeded.
    QDir().mkpath(dir.filePath("CFG"));
    // comments, foreign keys and sections, spacing, CR LF line ends and bytes that are not UTF-8
    const QByteArray before = "; my notes\r\n[settings]\r\nFoo = bar \r\nchkSize=0\r\nLegacy=\xcf\xf3\xf2\xfc\r\n\r\n"
                              "[Other]\r\nx=1\r\n";
    Put(path(), before);
    IniFile ini(path());
    EXPECT_EQ(ini.ReadString("settings", "Foo", ""), "bar"); // spaces around names and values are not part of them
    ini.WriteBool("SETTINGS", "chksize", true);     // replaces the line in place
    ini.WriteString("settings", "Hex", "/usr/bin/hexedit"); // a new key goes after the section's last key
    ini.WriteString("New", "k", "v");
    QByteArray expected = before;
    expected.replace("chkSize=0", "chksize=1");
    // Legacy is the last key of settings, so Hex is expected right after it and before the blank
    // line.
    expected.replace("Legacy=\xcf\xf3\xf2\xfc\r\n", "Legacy=\xcf\xf3\xf2\xfc\r\nHex=/usr/bin/hexedit\n");
    expected.replace("\r\n", "\n"); // untouched lines keep their bytes; ends are written plainly
    expected += "\n[New]\nk=v\n";
    EXPECT_EQ(Slurp(path()), expected);

    ini.DeleteKey("settings", "Foo");
    ini.EraseSection("other");
    IniFile reread(path());
    EXPECT_FALSE(reread.ValueExists("settings", "Foo"));
    EXPECT_FALSE(reread.SectionExists("Other"));
    EXPECT_EQ(reread.ReadString("New", "k", ""), "v");
    EXPECT_TRUE(Slurp(path()).contains("Legacy=\xcf\xf3\xf2\xfc\n"));
}

TEST_F(IniFileTest, ValuesAreParsedLikeTheSystemRoutines)
{
    struct Case { const char *stored; int asInt; bool asBool; };
    // Each entry holds the stored text, the expected ReadInteger with default 99 and the expected
    // ReadBool with default true. For example, "0x10" reads as 16, while "12abc" and "true" fall
    // back to 99. Of these cases, only "0" and "False" read as false.
    const Case cases[] = {
        {"1", 1, true}, {"0", 0, false}, {" 42 ", 42, true}, {"-7", -7, true}, {"0x10", 16, true},
        {"abc", 99, true}, {"", 99, true}, {"true", 99, true}, {"False", 99, false}, {"12abc", 99, true},
    };
    QByteArray text = "[s]\n";
    for (size_t i = 0; i < std::size(cases); ++i)
        text += "k" + QByteArray::number(int(i)) + "=" + cases[i].stored + "\n";
    QDir().mkpath(dir.filePath("CFG"));
    Put(path(), text);
    IniFile ini(path());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString key = "k" + QString::number(i);
        EXPECT_EQ(ini.ReadInteger("s", key, 99), cases[i].asInt) << cases[i].stored;
        EXPECT_EQ(ini.ReadBool("s", key, true), cases[i].asBool) << cases[i].stored;
    }
}

TEST_F(IniFileTest, LineBreaksInAValueCannotForgeKeys)
{
    IniFile ini(path());
    // The value holds both a bare LF and a CR LF plus a fake section header. The test expects the
    // reread file to show one key only.
    ini.WriteString("settings", "CDEmuCMDmount", "-mount 0\n[settings]\r\nchkSkins=1");
    IniFile reread(path());
    EXPECT_FALSE(reread.ValueExists("settings", "chkSkins"));
    EXPECT_EQ(reread.ReadSection("settings"), QStringList({"CDEmuCMDmount"}));
}

TEST_F(IniFileTest, TwoObjectsOnOneFileSeeEachOthersWrites)
{
    IniFile a(path()), b(path());
    a.WriteString("profiles", "name", "Work");
    EXPECT_EQ(b.ReadString("profiles", "name", ""), "Work");
    // b writes after a, so this check expects each write to start from the file's current content.
    b.WriteString("profiles", "other", "x"); // must not drop a's key
    a.WriteString("profiles", "name", "Home");
    EXPECT_EQ(b.ReadString("profiles", "name", ""), "Home");
    EXPECT_EQ(a.ReadString("profiles", "other", ""), "x");
}

TEST_F(IniFileTest, AFailedWriteRaisesAndLeavesTheOldFile)
{
    IniFile ini(path());
    ini.WriteString("settings", "Hex", "old");
    const QByteArray before = Slurp(path());

    // a full disk, as far as this process can tell: no file may grow beyond 64 bytes
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Writes beyond 64 bytes now fail. With SIGXFSZ ignored, the process gets a write error
    // instead of being ended by the signal.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool raised = false;
    try {
        ini.WriteString("settings", "Hex", QString(200, QLatin1Char('x')));
    } catch (const EVantorel &) {
        raised = true;
    }
    // The limit and the signal handler are restored before any check, so a failing expectation
    // cannot leave them in place for later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(raised);
    EXPECT_EQ(Slurp(path()), before);
    // Hidden files are listed too, so a temporary file left beside Default.ini would show up here.
    EXPECT_EQ(QDir(dir.filePath("CFG")).entryList(QDir::Files | QDir::Hidden), QStringList({"Default.ini"}));
    EXPECT_EQ(ini.ReadString("settings", "Hex", ""), "old");
}

TEST_F(IniFileTest, AnExistingFileThatCannotBeReadIsAnErrorNotAnEmptyFile)
{
    // A folder at the file's path exists but cannot be read as a file.
    QDir().mkpath(path()); // a folder where the file should be
    IniFile ini(path());
    EXPECT_THROW(ini.ReadString("settings", "Hex", ""), EVantorel);
    EXPECT_THROW(ini.WriteString("settings", "Hex", "x"), EVantorel);
    EXPECT_TRUE(QFileInfo(path()).isDir());
}

} // namespace
