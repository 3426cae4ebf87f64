// The DOSBox dialog against its configuration file.
#include "LaunchFixtures.h"
#include "frmDOSBox.h"
#include "launch/DOSBoxConf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

using namespace fixtures;

namespace {

// Tests drive TDOSBoxForm and the free functions ReadDOSBoxValues, ReadAutoexec and
// WriteDOSBoxValues against the file that DOSBoxConfFile() names. Each test first writes that
// file, or leaves it absent, and then reads it back raw through Conf() or key by key through
// IniFile. The fixture overrides OnBox to record every message box as "caption|text" in boxes, so
// a test can require no box at all or exactly one. Form tests keep a fixed order: ReadDOSBoxConf
// fills the controls, then btn1, btnDef or btnCancel acts on them, and only then is the file
// checked.
class DOSBox : public CatalogFolderTest {
protected:
    // Caption first, then a bar, then the text, which is the shape AFileThatCannotBeReadIsTold
    // matches with startsWith.
    void OnBox(const QString &t, const QString &c, int) override { boxes << c + "|" + t; }
    QByteArray Conf() const
    {
        QFile f(DOSBoxConfFile());
        // An unopenable file, whether missing or a directory, gives an empty array rather than a
        // failure, so a byte comparison still runs.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList boxes;
};

// One round trip covers many cases: a leading comment, known keys, values the combos do not offer
// (machine=vga, cycles=fixed 3000), an unknown key foo in a known section, an unknown section
// [extra], and an [autoexec] block after a blank line.
const QByteArray Sample = "# written by hand\n"
                          "[sdl]\nfullscreen=true\nfoo=bar\nsensitivity=250\n"
                          "[dosbox]\nmachine=vga\nmemsize=32\n"
                          "[cpu]\ncycles=fixed 3000\ncore=dynamic\n"
                          "[dos]\nxms=false\n"
                          "[ipx]\nipx=true\n"
                          "[extra]\nkeep=1\n"
                          "\n[autoexec]\nmount c /games\nSET BLASTER=A220 I7\nc:\n";

TEST_F(DOSBox, ReadShowsTheFileAndSaveWritesItBack)
{
    WriteFile(DOSBoxConfFile(), Sample);
    TDOSBoxForm form;
    // Until ReadDOSBoxConf runs, the controls hold only what the form's construction gave them.
    form.ReadDOSBoxConf();
    auto chk = [&](const char *n) { return form.findChild<QCheckBox *>(n); };
    auto cbb = [&](const char *n) { return form.findChild<QComboBox *>(n); };
    EXPECT_TRUE(chk("chkSDLfullscreen")->isChecked());
    EXPECT_TRUE(chk("chkIPXipx")->isChecked());
    EXPECT_FALSE(chk("chkDOSxms")->isChecked());
    EXPECT_TRUE(chk("chkDOSumb")->isChecked()); // missing: its default
    EXPECT_EQ(cbb("cbbDOSkeyboardlayout")->currentText(), "auto");
    EXPECT_EQ(cbb("cbbCPUcore")->currentText(), "dynamic");
    // Index -1 means no item is selected. The later check on "machine" shows that such a combo is
    // saved as an empty value, not as the file's vga.
    EXPECT_EQ(cbb("cbbDOSBOXmachine")->currentIndex(), -1); // vga is not offered
    EXPECT_EQ(cbb("cbbCPUcycles")->currentIndex(), -1);
    EXPECT_EQ(form.findChild<QSpinBox *>("edtSDLsensitivity")->value(), 250);
    EXPECT_EQ(form.findChild<QSpinBox *>("edtDOSBOXmemsize")->value(), 32);
    EXPECT_EQ(form.mmoAUTOEXEC->toPlainText(), "mount c /games\nSET BLASTER=A220 I7\nc:");

    // The new memo drops the SET BLASTER line, so the save has to write the memo and not the
    // file's old block.
    form.mmoAUTOEXEC->setPlainText("mount c /games\nc:\ngame.exe");
    form.btn1->click();
    form.btn1->click(); // twice: still one [autoexec]
    const QString text = QString::fromUtf8(Conf());
    EXPECT_EQ(text.count("[autoexec]"), 1);
    // The memo text has no trailing newline, yet the block is written after a blank line with
    // every memo line ending in \n.
    EXPECT_TRUE(text.endsWith("\n\n[autoexec]\nmount c /games\nc:\ngame.exe\n")) << text.toStdString();
    const IniFile ini(DOSBoxConfFile());
    // Sample has no keyboardlayout. It is saved as "auto", the value the combo showed after
    // reading, so a key the file lacks is written from its control.
    EXPECT_EQ(ini.ReadString("dos", "keyboardlayout", "?"), "auto");
    EXPECT_EQ(ini.ReadString("dosbox", "machine", "?"), "");
    EXPECT_EQ(ini.ReadString("cpu", "cycles", "?"), "");
    EXPECT_EQ(ini.ReadString("sdl", "fullscreen", "?"), "true");
    // Sample has no [gus] section at all, yet the save adds it with the control's value.
    EXPECT_EQ(ini.ReadString("gus", "ultradir", "?"), "C:\\ULTRASND");
    EXPECT_EQ(ini.ReadString("sdl", "foo", "?"), "bar");   // keys the dialog does not know stay
    EXPECT_EQ(ini.ReadString("extra", "keep", "?"), "1");
    // sections the file lacked come before [autoexec], not inside it
    EXPECT_LT(text.indexOf("[gus]"), text.indexOf("[autoexec]"));
    // The hand-written first line survives the rewrite.
    EXPECT_TRUE(text.startsWith("# written by hand\n"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
}

// Only the free functions are used here, with CRLF input and a comment line that is not valid
// UTF-8.
TEST_F(DOSBox, SaveKeepsACommentInAnotherEncoding)
{
    const QByteArray comment = "# \xcd\xe0\xf1\xf2\xf0\xee\xe9\xea\xe8"; // "# Настройки" in Windows-1251
    WriteFile(DOSBoxConfFile(), comment + "\r\n[sdl]\r\nfullscreen=true\r\n\r\n[autoexec]\r\nc:\r\n");
    // What was read is fed straight back, so the write may change only the form of the file and
    // not its content.
    WriteDOSBoxValues(DOSBoxConfFile(), ReadDOSBoxValues(DOSBoxConfFile()), ReadAutoexec(DOSBoxConfFile()));
    const QByteArray after = Conf();
    // The comment bytes must come back unchanged; only the line ending after them may change.
    EXPECT_TRUE(after.startsWith(comment + "\r\n") || after.startsWith(comment + "\n")) << after.toStdString();
    EXPECT_EQ(IniFile(DOSBoxConfFile()).ReadString("sdl", "fullscreen", "?"), "true");
    // The [autoexec] block is rewritten with LF endings even though the input used CRLF.
    EXPECT_TRUE(after.endsWith("\n\n[autoexec]\nc:\n")) << after.toStdString();
}

TEST_F(DOSBox, AutoexecReadsBackAsItWasWritten)
{
    // Each case pairs raw file bytes with the autoexec text they must yield.
    const struct {
        QByteArray file;
        const char *autoexec;
    } cases[] = {
        {"\xEF\xBB\xBF[autoexec]\nmount c .\n", "mount c ."}, // behind a byte order mark
        {"[sdl]\nfullscreen=true\n[autoexec]\nc:\rgame\r", "c:\ngame"},  // carriage returns alone
        {"[autoexec]\r\nc:\r\n", "c:"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        WriteFile(DOSBoxConfFile(), c.file);
        const QString autoexec = ReadAutoexec(DOSBoxConfFile());
        EXPECT_EQ(autoexec, QString::fromUtf8(c.autoexec));
        // Writing the text that was just read and reading it again must give the same text and a
        // single header, so repeated saves stay stable.
        WriteDOSBoxValues(DOSBoxConfFile(), ReadDOSBoxValues(DOSBoxConfFile()), autoexec);
        EXPECT_EQ(ReadAutoexec(DOSBoxConfFile()), autoexec);
        EXPECT_EQ(QString::fromUtf8(Conf()).count(QStringLiteral("[autoexec]")), 1);
    }
}

// btnDef resets the controls without writing, and btnCancel closes without saving, so the file
// must equal Sample byte for byte.
TEST_F(DOSBox, DefaultsThenCancelLeaveTheFileAsItWas)
{
    WriteFile(DOSBoxConfFile(), Sample);
    TDOSBoxForm form;
    form.ReadDOSBoxConf();
    form.btnDef->click();
    EXPECT_EQ(form.findChild<QComboBox *>("cbbDOSBOXmachine")->currentText(), "svga_s3");
    EXPECT_EQ(form.findChild<QComboBox *>("cbbSDLpriority")->currentText(), "higher,normal");
    EXPECT_FALSE(form.findChild<QCheckBox *>("chkIPXipx")->isChecked());
    EXPECT_EQ(form.findChild<QSpinBox *>("edtSDLsensitivity")->value(), 100);
    EXPECT_EQ(form.mmoAUTOEXEC->toPlainText(), "mount c /games\nSET BLASTER=A220 I7\nc:"); // the memo stays
    form.btnCancel->click();
    EXPECT_EQ(Conf(), Sample);
}

TEST_F(DOSBox, MissingFileOpensWithTheDefaultsAndSavingCreatesIt)
{
    TDOSBoxForm form;
    form.ReadDOSBoxConf(); // the first opening: no file yet, no box
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    // With no file, the controls show the table's defaults.
    EXPECT_EQ(form.findChild<QComboBox *>("cbbMIXERrate")->currentText(), "44100");
    EXPECT_TRUE(form.findChild<QCheckBox *>("chkDOSumb")->isChecked());
    EXPECT_EQ(form.mmoAUTOEXEC->toPlainText(), "");
    form.mmoAUTOEXEC->setPlainText("c:");
    form.btn1->click();
    const IniFile ini(DOSBoxConfFile());
    EXPECT_EQ(ini.ReadString("mixer", "blocksize", "?"), "1024");
    EXPECT_TRUE(QString::fromUtf8(Conf()).endsWith("[autoexec]\nc:\n"));
    // Hidden files are listed as well, so any temporary file used for the save must be gone once
    // it is done.
    EXPECT_EQ(QDir(AppDir + "CFG").entryList(QDir::Files | QDir::Hidden), QStringList{"dosbox.conf"}); // no working copy left
}

TEST_F(DOSBox, AFileThatCannotBeReadIsTold)
{
    // A directory at the file's path makes the read fail.
    QDir().mkpath(DOSBoxConfFile()); // a folder where the file should be
    TDOSBoxForm form;
    form.ReadDOSBoxConf();
    ASSERT_EQ(boxes.size(), 1);
    // The text must name ReadDOSBoxConf right after a closing bracket.
    EXPECT_TRUE(boxes[0].startsWith("ОШИБКА|") && boxes[0].contains("] ReadDOSBoxConf: ")) << boxes[0].toStdString();
}

// Every key of the table has its control, named after section and key, with its default offered.
TEST_F(DOSBox, EveryKeyHasItsControl)
{
    TDOSBoxForm form;
    form.btnDef->click();
    // controlName() is derived from the section and the key. Every key must find a widget, but
    // only combo boxes are compared against k.def.
    for (const TDOSBoxKey &k : DOSBoxKeys()) {
        QWidget *w = form.findChild<QWidget *>(k.controlName());
        ASSERT_NE(w, nullptr) << k.controlName().toStdString();
        if (auto *c = qobject_cast<QComboBox *>(w))
            EXPECT_EQ(c->currentText(), k.def) << k.controlName().toStdString();
    }
    // The sensitivity spin box accepts 1 to 1000, which covers Sample's 250.
    EXPECT_EQ(form.findChild<QSpinBox *>("edtSDLsensitivity")->minimum(), 1);
    EXPECT_EQ(form.findChild<QSpinBox *>("edtSDLsensitivity")->maximum(), 1000);
    EXPECT_EQ(form.findChild<QSpinBox *>("edtDOSBOXmemsize")->minimum(), 1);
}

} // namespace
