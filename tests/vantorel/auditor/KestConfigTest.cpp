// The DAT button of the auditor group and the DatFile= line it writes into KestInfo.cfg.
#include "Func.h"
#include "shell/Dialogs.h"
#include "auditor/KestConfig.h"
#include "frmMain.h"
#include "shell/Reporting.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// Returns the literal bytes "<missing>" when the file cannot be opened. A missing file therefore
// never equals an expected content, not even the empty-file case, whose expected result is
// "DatFile=/d/new.dat\n".
QByteArray Slurp(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void Put(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Hidden entries are listed too. Any temporary or backup file left beside the configuration, a
// dot-file included, makes the list differ from the single expected name.
QStringList Entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(KestConfig, DatFileLineIsSetAndEveryOtherByteKept)
{
    struct Case {
        const char *what;
        QByteArray before, after;
    };
    // Each row gives the exact bytes before and after. In the CRLF row, the last line "EXT=.smc"
    // has no end of its own. It gets "\r\n", taken from the file's other lines, before the new key
    // line is added. The lower-case "datfile=" line with trailing spaces is replaced whole.
    // "DatFiles=" is a different key, so a new line is appended after it.
    const Case cases[] = {
        {"appended to a file of LF lines", "# comment\n[SNES]\nEXT=.smc\n",
         "# comment\n[SNES]\nEXT=.smc\nDatFile=/d/new.dat\n"},
        {"appended with the file's CRLF after a last line without end", "[SNES]\r\nEXT=.smc",
         "[SNES]\r\nEXT=.smc\r\nDatFile=/d/new.dat\r\n"},
        {"replaced where it stands, in any letter case, its line end kept",
         "UseSHA=Y\r\ndatfile=/old/x.dat  \r\n[SNES]\r\nEXT=.smc\r\n",
         "UseSHA=Y\r\nDatFile=/d/new.dat\r\n[SNES]\r\nEXT=.smc\r\n"},
        {"every such line, since the last one read wins", "DatFile=a\n[SNES]\nDatFile=b",
         "DatFile=/d/new.dat\n[SNES]\nDatFile=/d/new.dat"},
        {"an empty file", "", "DatFile=/d/new.dat\n"},
        {"a key that only starts alike is another line", "DatFiles=keep\n", "DatFiles=keep\nDatFile=/d/new.dat\n"},
    };
    // One temporary folder serves every case; Put overwrites the configuration at the start of
    // each iteration.
    QTemporaryDir tmp;
    const QString cfg = tmp.filePath("KestInfo.cfg");
    for (const Case &c : cases) {
        // Adds the case text to any failure message from this iteration.
        SCOPED_TRACE(c.what);
        Put(cfg, c.before);
        WriteDatFile(cfg, QStringLiteral("/d/new.dat"));
        EXPECT_EQ(Slurp(cfg), c.after);
        // The written value must also read back through ReadDatFile, which covers the row holding
        // two DatFile lines.
        EXPECT_EQ(ReadDatFile(cfg), QStringLiteral("/d/new.dat"));
        EXPECT_EQ(Entries(tmp.path()), QStringList{"KestInfo.cfg"});
    }
}

TEST(KestConfig, BadNamesMissingFileAndFullDiskChangeNothing)
{
    QTemporaryDir tmp;
    const QString cfg = tmp.filePath("KestInfo.cfg");
    const QByteArray before = "[SNES]\nEXT=.smc\nDatFile=/old.dat\n";
    Put(cfg, before);
    // The rejected values are a path with an embedded LF that would add an "EXT=*" line, a path
    // with a CR, a value of blanks only, and a path of 601 characters.
    for (const QString &bad : {QStringLiteral("/d/a.dat\nEXT=*"), QStringLiteral("/d/a\r.dat"), QStringLiteral("  "),
                               QStringLiteral("/") + QString(600, QLatin1Char('x'))}) {
        // Each rejected value must throw EVantorel and leave every byte of the file as it was.
        EXPECT_THROW(WriteDatFile(cfg, bad), EVantorel) << bad.toStdString();
        EXPECT_EQ(Slurp(cfg), before);
    }
    // A configuration path whose folder does not exist throws, and the folder must not be created
    // as a side effect.
    EXPECT_THROW(WriteDatFile(tmp.filePath("none/KestInfo.cfg"), "/d/a.dat"), EVantorel);
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("none")));

    // a full disk, as far as this process can tell: no file may grow beyond 16 bytes
    struct rlimit old {};
    // RLIMIT_FSIZE at 16 bytes makes any write past that size fail. SIGXFSZ is ignored because its
    // default action would end the test process instead of letting the write return an error. The
    // new content, "[SNES]\nEXT=.smc\nDatFile=/d/new.dat\n", is 35 bytes, so it cannot be written.
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool raised = false;
    try {
        WriteDatFile(cfg, "/d/new.dat");
    } catch (const EVantorel &) {
        raised = true;
    }
    // The old limit and handler are restored before any EXPECT runs, so gtest's own output files
    // are not cut off at 16 bytes.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(raised);
    EXPECT_EQ(Slurp(cfg), before);
    // After the failed write the file still holds its old 33 bytes, and no partial or temporary
    // file remains beside it.
    EXPECT_EQ(Entries(tmp.path()), QStringList{"KestInfo.cfg"});
}

// SetUp points AppDir at a temporary folder, replaces the message presenter and the file question
// with recorders, and creates the main window as the global MainForm. TearDown undoes this in
// reverse order, clearing MainForm before the window is destroyed.
class DatButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        oldAppDir = AppDir;
        AppDir = tmp.path() + QLatin1Char('/');
        // Each message is recorded as "caption|text" and answered with ID_OK.
        oldPresenter = SetMsgPresenter([this](const QString &text, const QString &caption, int) {
            msgs << caption + QLatin1Char('|') + text;
            return int(ID_OK);
        });
        // Records each caption and returns answer; an empty answer is how the tests below cancel
        // the question.
        oldAsker = SetFileAsker([this](const QString &caption, const QString &, const QString &) {
            asked << caption;
            return answer;
        });
        form = std::make_unique<TMainForm>();
        MainForm = form.get();
    }
    void TearDown() override
    {
        MainForm = nullptr;
        form.reset();
        SetFileAsker(oldAsker);
        SetMsgPresenter(oldPresenter);
        AppDir = oldAppDir;
    }
    // Selects by item data, the platform number, not by position in the list.
    void Pick(int platform)
    {
        auto *box = form->findChild<QComboBox *>(QStringLiteral("cbbKMPlatform"));
        ASSERT_NE(box, nullptr);
        const int i = box->findData(platform);
        ASSERT_GE(i, 0);
        box->setCurrentIndex(i);
    }
    void Click()
    {
        auto *b = form->findChild<QPushButton *>(QStringLiteral("btnKMDat"));
        ASSERT_NE(b, nullptr);
        // The button text is checked before the click, so a wrong button would fail here rather
        // than later.
        EXPECT_EQ(b->text(), QStringLiteral("DAT..."));
        b->click();
    }
    QTemporaryDir tmp;
    QString oldAppDir;
    MsgPresenter oldPresenter;
    FileAsker oldAsker;
    std::unique_ptr<TMainForm> form;
    QStringList msgs, asked;
    QString answer;
};

TEST_F(DatButtonTest, PickedFileGoesIntoThatAuditorsConfiguration)
{
    const QString snes = AppDir + "UTILS/KestTools/KestSNES/KestInfo.cfg";
    const QString atari = AppDir + "UTILS/KestTools/Kest2600/KestInfo.cfg";
    const QByteArray body = "# shipped\r\n[SNES]\r\nEXT=.smc\r\n";
    Put(snes, body);
    Put(atari, body);
    answer = tmp.filePath("lists/my snes.dat");

    // Platform 2 maps to KestSNES, as the asked caption confirms.
    Pick(2);
    Click();
    EXPECT_EQ(asked, QStringList{"DAT файл для KestSNES"});
    // The body uses CRLF, so the appended line ends in "\r\n". The chosen path, spaces included,
    // is written as is in UTF-8.
    EXPECT_EQ(Slurp(snes), body + "DatFile=" + answer.toUtf8() + "\r\n");
    EXPECT_EQ(Slurp(atari), body);
    EXPECT_EQ(form->stsbrBar->currentMessage(), QStringLiteral("Список известных образов для KestSNES: ") + answer);

    // Platform 13 maps to Kest2600. An empty answer must leave its configuration untouched and
    // produce no message.
    Pick(13);
    answer.clear(); // cancelled
    Click();
    EXPECT_EQ(asked.last(), QStringLiteral("DAT файл для Kest2600"));
    EXPECT_EQ(Slurp(atari), body);
    EXPECT_TRUE(msgs.isEmpty()) << msgs.join('\n').toStdString();

    // an auditor that is not installed: said so, nothing asked, nothing created
    Pick(1);
    asked.clear();
    answer = "/d/x.dat";
    Click();
    EXPECT_TRUE(asked.isEmpty());
    ASSERT_EQ(msgs.size(), 1);
    EXPECT_TRUE(msgs[0].startsWith(QStringLiteral("Файл не найден|\""))) << msgs[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(AppDir + "UTILS/KestTools/KestNES"));
}

} // namespace
