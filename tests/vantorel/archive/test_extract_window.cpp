// The extract and split commands driven from the main window, the questions answered by the test.
#include "ArchiveFixtures.h"
#include "Func.h"
#include "browse/ListModel.h"
#include "catalog/Catalog.h"
#include "frmExtract.h"
#include "frmMain.h"
#include "shell/Busy.h"
#include "shell/Reporting.h"
#include "shell/Settings.h"

#include <QAction>
#include <QCheckBox>
#include <QDirIterator>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace fixtures;

namespace {
// Drives the main window's extract command (action N6) and PRG/CHR split command (action
// mnuPRGCHR) over rows placed in its game list, then checks the files written, the captured
// message boxes and the status text. The folder question and the extract form are answered through
// the AnswerDialogs fixture. Title packs a title into the catalog and returns a list row that
// points at it; Show puts the rows into the list and selects them before a command is triggered.
// Image builds a cartridge in the iNES layout: a 16-byte header with the magic, the PRG bank count
// and the CHR bank count, then 16384 bytes per PRG bank and 8192 per CHR bank, so Image(1, 1, ...)
// is 16 + 16384 + 8192 = 24592 bytes.
QByteArray Image(int prg16, int chr8, char p, char c)
{
    QByteArray h("NES\x1a", 4);
    h.append(char(prg16)).append(char(chr8)).append(QByteArray(10, '\0'));
    return h + QByteArray(prg16 * 16384, p) + QByteArray(chr8 * 8192, c);
}
} // namespace

class ExtractWindow : public CatalogFolderTest {
protected:
    void SetUp() override
    {
        CatalogFolderTest::SetUp();
        UseOwnSettings();
        // Each test gets a fresh TMainForm, published through the global MainForm; TearDown
        // deletes the form before clearing MainForm, so nothing later reaches a freed window
        // through it.
        form = new TMainForm;
        MainForm = form;
    }
    void TearDown() override
    {
        delete form;
        MainForm = nullptr;
        CatalogFolderTest::TearDown();
    }
    // Every message box the code raises is kept as "caption|text" instead of being shown, and the
    // tests expect this list to stay empty on success.
    void OnBox(const QString &t, const QString &c, int) override { boxes << c + "|" + t; }
    TListRow Title(const QString &name, int platform, const QList<std::pair<QString, QByteArray>> &files,
                   const QString &info)
    {
        // Platform 1 is filed under the code NES and any other number under SNES.
        const QString code = platform == 1 ? "NES" : "SNES";
        const qint64 id = PackTitle(platform, code, name, files);
        // One catalog member is added per file, each with the same info string.
        for (const auto &[f, data] : files)
            AddMember(id, f, platform, info);
        TListRow r;
        r.cells << name;
        r.platform = platform;
        // The row refers to the packed title by its id written as text.
        r.rec = {QString::number(id), true};
        return r;
    }
    void Show(QTreeView *list, QVector<TListRow> rows, const QVector<TListColumn> &cols, std::initializer_list<int> selected)
    {
        auto *model = qobject_cast<TListModel *>(list->model());
        ASSERT_TRUE(model);
        model->setColumns(cols);
        model->append(std::move(rows));
        // The first number in selected becomes the current row without being selected, and only
        // the loop selects rows, so selected must not be empty.
        list->selectionModel()->setCurrentIndex(model->index(*selected.begin(), 0), QItemSelectionModel::NoUpdate);
        for (int r : selected)
            list->selectionModel()->select(model->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QStringList boxes;
    TMainForm *form = nullptr;
};

TEST_F(ExtractWindow, ExtractCommandOverTheSelectedTitles)
{
    const QVector<TListRow> rows = {Title("Alpha", 1, {{"a.nes", "a"}, {"a2.nes", "b"}}, "4|32|8"),
                                    Title("Beta", 1, {{"b.nes", "b"}}, "4|32|8"),
                                    Title("Gamma", 1, {{"g.nes", "g"}}, "4|32|8")};
    // Rows 0 and 2 are selected, so Beta is left out of the output and the count below reads 2 of
    // 2.
    Show(form->lvGames, rows, {{"Название", 300}}, {0, 2});
    const QString out = tmp.filePath("chosen");
    QDir().mkpath(out);
    AnswerDialogs dialogs(out, AsForm<TExtractForm>([](TExtractForm &f) {
        EXPECT_TRUE(f.chkExtractNoSup->isVisibleTo(&f));
        EXPECT_FALSE(f.chkDelete->isVisibleTo(&f));
        // With both switches clicked, each title goes under its initial letter and then its own
        // folder, which gives A/Alpha/... and G/Gamma/....
        f.chkExtractSubDir->click();
        f.chkExtractAlphabet->click();
        f.btnExtract->click();
    }));
    form->findChild<QAction *>("N6")->trigger();
    EXPECT_EQ(dialogs.asked, QStringList{"Выберите каталог для извлечения"});
    EXPECT_EQ(dialogs.forms, 1);
    EXPECT_EQ(Files(out), (QStringList{"A/Alpha/a.nes", "A/Alpha/a2.nes", "G/Gamma/g.nes"}));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    // the end is told, not the last title as if still at work
    const QString done = "Извлечение завершено. Извлечено игр: 2 из 2 в " + out;
    EXPECT_EQ(form->statusBar()->currentMessage(), done);
    EXPECT_EQ(form->lblInfo->text(), done);
}

// A title that fails does not end busy mode for the titles after it: the window stays closed
// to clicks until the whole command is over.
std::vector<bool> busyCalls;
void RecordBusy(bool enabled) { busyCalls.push_back(enabled); }

TEST_F(ExtractWindow, AFailedTitleLeavesTheWindowBusyForTheRest)
{
    const QVector<TListRow> rows = {Title("Alpha", 1, {{"a.nes", "a"}}, "4|32|8"),
                                    Title("Beta", 1, {{"b.nes", "b"}}, "4|32|8")};
    Show(form->lvGames, rows, {{"Название", 300}}, {0, 1});
    const QString out = tmp.filePath("chosen");
    QDir().mkpath(out);
    // a file where Alpha's letter folder must go: that title fails, Beta's goes on
    QFile blocker(out + "/A");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AnswerDialogs dialogs(out, AsForm<TExtractForm>([](TExtractForm &f) {
        f.chkExtractAlphabet->click();
        f.btnExtract->click();
    }));
    busyCalls.clear();
    // The presenter records each switch of busy mode, and it is removed right after the command so
    // later code does not write into busyCalls.
    SetBusyPresenter(&RecordBusy);
    form->findChild<QAction *>("N6")->trigger();
    SetBusyPresenter(nullptr);
    // The blocking file A stays as it was, and only Beta's file is written.
    EXPECT_EQ(Files(out), (QStringList{"A", "B/b.nes"}));
    // Busy mode is switched off once and back on once, so Alpha's failure did not end it before
    // Beta ran.
    EXPECT_EQ(busyCalls, (std::vector<bool>{false, true}));
    EXPECT_EQ(form->lblInfo->text(), "Извлечение завершено. Извлечено игр: 1 из 2 в " + out);
}

TEST_F(ExtractWindow, SplitCommandOverTwoSelectedFiles)
{
    TListRow a = Title("A", 1, {{"a.nes", Image(1, 1, 'p', 'c')}}, "0|16|8");
    TListRow b = Title("B", 1, {{"b.nes", Image(2, 1, 'P', 'C')}}, "0|32|8");
    // The single title cell is replaced by file, mapper, PRG and CHR cells, matching the four
    // columns installed below.
    a.cells = QStringList{"a.nes", "[0] NROM", "16", "8"};
    b.cells = QStringList{"b.nes", "[0] NROM", "32", "8"};
    Show(form->lvGames, {a, b}, {{"Файл", 200}, {"Маппер", 80}, {"PRG", 40}, {"CHR", 40}}, {0, 1});
    const QString out = tmp.filePath("parts");
    QDir().mkpath(out);
    AnswerDialogs dialogs(out);
    form->findChild<QAction *>("mnuPRGCHR")->trigger();
    EXPECT_EQ(dialogs.asked, QStringList{"Укажите папку"});
    // Two files give one PRG file and one CHR file under the name 2in1; the PRG file's size is A's
    // one 16384-byte bank plus B's two.
    EXPECT_EQ(Files(out), (QStringList{"2in1_CHR.bin", "2in1_PRG.bin"}));
    EXPECT_EQ(QFileInfo(out + "/2in1_PRG.bin").size(), 16384 + 32768);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    EXPECT_EQ(form->statusBar()->currentMessage(), "Разделение PRG и CHR: 2in1");
}

// A file that cannot be split is refused before the folder question; the status
// never reads as a split.
TEST_F(ExtractWindow, SplitOfAnUnsplittableFileAsksNothingAndClaimsNothing)
{
    QByteArray garbage(20000, '\0');
    // A repeating byte pattern whose first byte is set to Z, so the data does not open with the
    // cartridge magic.
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 31 + 7) % 253);
    garbage[0] = 'Z';
    TListRow g = Title("G", 1, {{"garbage.nes", garbage}}, "256|0|0|");
    g.cells = QStringList{"garbage.nes", "UNKNOWN", "0", "0"};
    Show(form->lvGames, {g}, {{"Файл", 200}, {"Маппер", 80}, {"PRG", 40}, {"CHR", 40}}, {0});
    const QString out = tmp.filePath("parts");
    QDir().mkpath(out);
    AnswerDialogs dialogs(out);
    form->findChild<QAction *>("mnuPRGCHR")->trigger();
    // No folder was asked for and nothing was written; the one box names the file.
    EXPECT_EQ(dialogs.asked, QStringList{});
    EXPECT_EQ(Files(out), QStringList{});
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains("garbage.nes")) << boxes[0].toStdString();
    EXPECT_FALSE(form->statusBar()->currentMessage().startsWith("Разделение PRG и CHR: "))
        << form->statusBar()->currentMessage().toStdString();
}

TEST_F(ExtractWindow, DefaultSwitchesButton)
{
    auto *edt = form->findChild<QLineEdit *>("edtKMArgs");
    edt->setText("x");
    // The button replaces whatever the edit holds with the default switches.
    form->findChild<QPushButton *>("btn7zDef")->click();
    EXPECT_TRUE(edt->text().startsWith("a -m0=lzma2 -t7z -mx9 -mmt"));
}
