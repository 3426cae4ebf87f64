// The duplicate search, the two-folder comparison and the archive list's menu, from the window.
#include "ArchiveFixtures.h"
#include "Func.h"
#include "archive/Duplicates.h"
#include "browse/ListModel.h"
#include "catalog/Catalog.h"
#include "frmCompare.h"
#include "frmMain.h"
#include "shell/Dialogs.h"
#include "shell/Reporting.h"
#include "shell/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fixtures;

namespace {
// Drives the duplicate search FindDuplicates directly and through the compare form, then the
// two-folder comparison and the archive list's context menu, over folders and catalog titles made
// in a temporary tree. The Utils fixture opens the local catalog database, which FindDuplicates is
// given and whose compare table the tests count. It also holds a main window whose folder list
// lstCompareDirs the search reads, and Search clicks the search button with the result form
// answered through AnswerDialogs. ArchiveMenu adds a packed title, a folder title and a row
// without files, and answers every question with the value in answer. Md5 gives a digest as
// upper-case hex, the form in which the groups' md5 field is compared.
QString Md5(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex().toUpper());
}

QByteArray Noise(int size, quint32 seed)
{
    QByteArray b(size, Qt::Uninitialized);
    // The same seed always yields the same bytes, so two calls with one seed make identical
    // content.
    QRandomGenerator g(seed);
    for (char &c : b)
        c = char(g.generate() & 0xFF);
    return b;
}

QStringList Texts(const QList<QTreeWidgetItem *> &items)
{
    QStringList out;
    for (const QTreeWidgetItem *i : items)
        out << i->text(0);
    // The texts are sorted so selection checks ignore the order of the tree.
    out.sort();
    return out;
}

QByteArray Read(const QString &p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class Utils : public CatalogFolderTest {
protected:
    void SetUp() override
    {
        CatalogFolderTest::SetUp();
        UseOwnSettings();
        LocalDB.Open(AppDir + "LOCAL.DB");
        EnsureCatalogSchema(LocalDB, CatalogFile::Local);
        form = new TMainForm;
        MainForm = form;
        // dirs is the duplicate search's folder list; tests clear it and fill it through the form.
        dirs = form->control<QListWidget>("lstCompareDirs");
    }
    void TearDown() override
    {
        delete form;
        MainForm = nullptr;
        LocalDB.Close();
        CatalogFolderTest::TearDown();
    }
    void OnBox(const QString &t, const QString &c, int) override { boxes << c + "|" + t; }
    QString Dir(const QString &name)
    {
        const QString d = tmp.path() + "/" + name;
        QDir().mkpath(d);
        return d;
    }
    void Search(std::function<void(TCompareForm &)> answer)
    {
        // The folder answer is an empty string, and forms keeps dialogs.forms after the click,
        // which is 1 when the result form was shown.
        AnswerDialogs dialogs(QString(), AsForm<TCompareForm>(std::move(answer)));
        form->control<QPushButton>("btnCompareGo")->click();
        forms = dialogs.forms;
    }

    TMainForm *form = nullptr;
    QListWidget *dirs = nullptr;
    QStringList boxes;
    int forms = 0;
};

TEST_F(Utils, DuplicateGroupsAreExactlyThoseOfEqualContent)
{
    const QString a = Dir("A"), b = Dir("B"), c = Dir("C");
    // About 3 MiB of seeded noise; each variant below keeps its size but flips one bit near the
    // end, past the first mebibyte, or in the first byte.
    const QByteArray big = Noise(3 * 1024 * 1024 + 17, 1);
    QByteArray late = big;
    late[int(late.size()) - 5] = char(late[int(late.size()) - 5] ^ 1); // same size and head, differs near the end
    QByteArray mid = big;
    mid[1024 * 1024 + 3] = char(mid[1024 * 1024 + 3] ^ 1);            // differs in the second block
    QByteArray head = big;
    head[0] = char(head[0] ^ 1);                                      // differs in the first block
    WriteFile(a + "/big.bin", big);
    WriteFile(b + "/big copy.bin", big);
    WriteFile(c + "/big third.bin", big);
    WriteFile(a + "/late.bin", late);
    WriteFile(b + "/late twin.bin", late);
    WriteFile(c + "/mid.bin", mid);
    WriteFile(c + "/head.bin", head);
    WriteFile(a + "/small.txt", "tiny");
    WriteFile(c + "/small too.txt", "tiny");
    WriteFile(b + "/tiny.txt", "tinY");  // same size, other content
    WriteFile(b + "/alone.dat", Noise(5000, 2));
    WriteFile(a + "/sub/big.bin", big);  // below a searched folder: not searched

    QStringList unreadable;
    // Only the three groups of equal content come back; mid and head share big's size yet stand
    // alone, as do tiny.txt and alone.dat.
    const QVector<TDuplicateGroup> groups = FindDuplicates({a, b, c}, LocalDB, {}, &unreadable);
    QStringList got;
    for (const TDuplicateGroup &g : groups)
        got << g.md5 + ": " + g.files.join(", ");
    QStringList want{Md5(big) + ": " + QStringList{a + "/big.bin", b + "/big copy.bin", c + "/big third.bin"}.join(", "),
                     Md5(late) + ": " + a + "/late.bin, " + b + "/late twin.bin",
                     Md5("tiny") + ": " + a + "/small.txt, " + c + "/small too.txt"};
    want.sort();
    EXPECT_EQ(got, want);
    EXPECT_TRUE(unreadable.isEmpty());
    // FileMD5 gives the same upper-case digest for one file as Md5 gives for its bytes.
    EXPECT_EQ(FileMD5(c + "/mid.bin"), Md5(mid));

    // "СТОП" before anything was read: no digest, no group
    int calls = 0;
    // The progress callback returns false on its first call, which stops the search, so nothing is
    // grouped and the compare table stays empty.
    EXPECT_TRUE(FindDuplicates({a, b, c}, LocalDB, [&](int, int) { return ++calls, false; }).isEmpty());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(LocalDB.GetInt64("SELECT COUNT(*) FROM compare"), 0);
}

TEST_F(Utils, DuplicateGroupsOfManySameSizeFilesMatchHashingEverything)
{
    // runs of one size and first block larger than are read side by side or kept open,
    // sizes spread over both threads, and entries that hold no content
    const QString a = Dir("A"), b = Dir("B");
    const QByteArray head = Noise(4096, 7);
    QStringList files;
    auto put = [&](const QString &path, const QByteArray &data) {
        WriteFile(path, data);
        files << path;
    };
    for (int i = 0; i < 70; ++i) // 35 pairs that part only after the first block
        put(a + QStringLiteral("/f%1.bin").arg(i, 3, 10, QLatin1Char('0')), head + Noise(2000, 100 + quint32(i / 2)));
    for (int i = 0; i < 40; ++i) // 20 pairs, and one run of 40 files
        put(b + QStringLiteral("/g%1.bin").arg(i, 3, 10, QLatin1Char('0')), head + Noise(3000, 200 + quint32(i % 20)));
    for (int i = 0; i < 60; ++i) // many sizes, every third file has a twin in the other folder
        put((i % 2 ? a : b) + QStringLiteral("/s%1.bin").arg(i, 3, 10, QLatin1Char('0')), Noise(100 + (i / 3) * 37 + (i % 3 == 2 ? 5 : 0), quint32(i / 3)));
    // The two empty files share one digest and are expected as a group.
    put(a + "/empty.txt", {});
    put(b + "/empty too.txt", {});
    // The pipe is left out of files and so out of the expected result.
    ASSERT_EQ(mkfifo(QFile::encodeName(b + "/pipe").constData(), 0644), 0); // would block a reader
    // A link to a file that does not exist is the only entry expected as unreadable.
    ASSERT_TRUE(QFile::link(a + "/gone.bin", a + "/link to nowhere"));

    QMap<QString, QStringList> byMd5;
    for (const QString &f : files)
        byMd5[Md5(Read(f))] << f;
    QStringList want;
    qint64 twins = 0;
    for (auto it = byMd5.cbegin(); it != byMd5.cend(); ++it)
        if (it->size() > 1) {
            twins += it->size();
            QStringList sorted = *it; // folder-list and name order
            std::sort(sorted.begin(), sorted.end(), [&](const QString &x, const QString &y) {
                // Files of the first folder come before those of the second, ordered by path
                // within each.
                return std::make_pair(!x.startsWith(a + "/"), x) < std::make_pair(!y.startsWith(a + "/"), y);
            });
            want << it.key() + ": " + sorted.join(", ");
        }
    // There must be more groups than the 55 pairs of f and g files, since the s files and the
    // empty files add more.
    ASSERT_GT(want.size(), 35 + 20);

    QStringList unreadable;
    QStringList got;
    for (const TDuplicateGroup &g : FindDuplicates({a, b}, LocalDB, {}, &unreadable))
        got << g.md5 + ": " + g.files.join(", ");
    EXPECT_EQ(got, want);
    EXPECT_EQ(unreadable, QStringList{a + "/link to nowhere"});
    // The compare table holds one row per file that has a twin, so its count equals twins.
    EXPECT_EQ(LocalDB.GetInt64("SELECT COUNT(*) FROM compare"), twins); // lone files are not stored
}

// A link to a file, or a second name of the same file on disk, is not a copy of it: offered
// for deletion beside its target, either choice would leave no data at all.
TEST_F(Utils, LinksAndSecondNamesOfOneFileAreNoCopies)
{
    struct Case { const char *what; bool realCopy; } cases[] = {
        {"only links and names of one file", false},
        {"and one real copy", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString a = Dir(QString("A-") + (c.realCopy ? "copy" : "links")), b = Dir(QString("B-") + (c.realCopy ? "copy" : "links"));
        WriteFile(a + "/game.nes", "the only data");
        // b gets a symbolic link and a hard link to game.nes.
        ASSERT_TRUE(QFile::link(a + "/game.nes", b + "/symbolic.nes"));
        ASSERT_EQ(::link(QFile::encodeName(a + "/game.nes").constData(), QFile::encodeName(b + "/hard.nes").constData()), 0);
        if (c.realCopy)
            WriteFile(b + "/copy.nes", "the only data");
        QStringList unreadable;
        QStringList got;
        for (const TDuplicateGroup &g : FindDuplicates({a, b}, LocalDB, {}, &unreadable))
            got << g.files.join(", ");
        // the same folder named again through a link to it changes nothing either
        QStringList again;
        ASSERT_TRUE(QFile::link(a, tmp.path() + "/via-link-" + (c.realCopy ? "copy" : "links")));
        // Folder a is named a second time, through a link to it.
        for (const TDuplicateGroup &g : FindDuplicates({a, b, tmp.path() + "/via-link-" + (c.realCopy ? "copy" : "links")}, LocalDB, {}))
            again << g.files.join(", ");
        // Only a real copy of the bytes makes a group, and then it holds just the original and the
        // copy.
        const QStringList want = c.realCopy ? QStringList{a + "/game.nes, " + b + "/copy.nes"} : QStringList{};
        EXPECT_EQ(got, want);
        EXPECT_EQ(again, want);
        EXPECT_TRUE(unreadable.isEmpty());
    }
}

TEST_F(Utils, SearchShowsGroupsSelectsFromAFolderAndDeletesWhatIsChosen)
{
    const QString a = Dir("Roms"), b = Dir("Roms2"), c = Dir("Other");
    WriteFile(a + "/x.sfc", "same content");
    WriteFile(b + "/y.sfc", "same content");
    WriteFile(b + "/z.sfc", "another pair");
    WriteFile(c + "/z.sfc", "another pair");
    for (const QString &d : {a, b, c})
        form->edtCompareDirAfterDialog(d);
    Search([&](TCompareForm &f) {
        ASSERT_EQ(f.tvCompareFiles->topLevelItemCount(), 2);
        EXPECT_EQ(f.cbbDirs->currentText(), a);
        // "Roms" is also the start of "Roms2": only what lies in the chosen folder itself is picked
        f.cbbDirs->setCurrentIndex(0);
        f.btnSelectFrom->click();
        EXPECT_EQ(Texts(f.tvCompareFiles->selectedItems()), QStringList{a + "/x.sfc"});
        f.cbbDirs->setCurrentIndex(1);
        f.btnSelectFrom->click();
        EXPECT_EQ(Texts(f.tvCompareFiles->selectedItems()), (QStringList{b + "/y.sfc", b + "/z.sfc"}));

        // three files chosen: the question names three, all three go
        f.tvCompareFiles->topLevelItem(0)->child(0)->setSelected(true);
        f.tvCompareFiles->topLevelItem(1)->child(0)->setSelected(true);
        boxes.clear();
        f.btnDelete->click();
        EXPECT_EQ(boxes, QStringList{"Подтверждение|Удалить выбранные (3) файлы?"});
    });
    EXPECT_EQ(forms, 1);
    // the answer was OK, not Yes: nothing deleted
    for (const QString &p : {a + "/x.sfc", b + "/y.sfc", b + "/z.sfc", c + "/z.sfc"})
        EXPECT_TRUE(QFileInfo::exists(p)) << p.toStdString();

    // From here on every question is answered Yes.
    SetMsgPresenter([this](const QString &t, const QString &c, int) {
        boxes << c + "|" + t;
        return int(ID_YES);
    });
    Search([&](TCompareForm &f) {
        f.tvCompareFiles->selectAll(); // two digest nodes and four files
        // Left selected are the first digest node with its two files and the first file of the
        // second group, and chosen counts all four selected items.
        f.tvCompareFiles->topLevelItem(1)->setSelected(false);
        f.tvCompareFiles->topLevelItem(1)->child(1)->setSelected(false);
        const int chosen = int(f.tvCompareFiles->selectedItems().size());
        boxes.clear();
        f.btnDelete->click();
        EXPECT_EQ(boxes, QStringList{QStringLiteral("Подтверждение|Удалить выбранные (%1) файлы?").arg(chosen)});
        EXPECT_EQ(f.tvCompareFiles->topLevelItemCount(), 1) << "a digest node chosen goes with its children";
        EXPECT_EQ(f.tvCompareFiles->topLevelItem(0)->childCount(), 1);
    });
    // the three chosen files are gone, the one left unchosen stays
    int left = 0;
    for (const QString &p : {a + "/x.sfc", b + "/y.sfc", b + "/z.sfc", c + "/z.sfc"})
        left += QFileInfo::exists(p) ? 1 : 0;
    EXPECT_EQ(left, 1);
    EXPECT_EQ(LocalDB.GetInt64("SELECT COUNT(*) FROM compare"), 0) << "the scratch table is emptied afterwards";
}

TEST_F(Utils, SearchMessages)
{
    const QString empty = Dir("Empty"), full = Dir("Full");
    WriteFile(full + "/one.bin", "1");
    WriteFile(full + "/two.bin", "2");
    // An empty list, a folder added twice, a folder with no files and a folder of two different
    // files each end in their own box, with no result form.
    struct Case { QStringList folders; const char *button; QString box; } cases[] = {
        {{}, "btnCompareGo", "Поиск дубликатов|Список папок пуст"},
        {{empty, empty}, "btnCompareGo", "Поиск дубликатов|" + empty + " - повтор пути!"},
        {{empty}, "btnCompareGo", "Поиск дубликатов|В папках нет файлов!"},
        {{full}, "btnCompareGo", "Поиск дубликатов|Дубликатов файлов не найдено"},
    };
    for (const Case &c : cases) {
        dirs->clear();
        boxes.clear();
        for (const QString &f : c.folders)
            form->edtCompareDirAfterDialog(f);
        // Adding the same folder a second time leaves the list with distinct folders only.
        EXPECT_EQ(dirs->count(), int(QSet<QString>(c.folders.cbegin(), c.folders.cend()).size()));
        Search([](TCompareForm &) { ADD_FAILURE() << "no result dialog expected"; });
        EXPECT_TRUE(boxes.contains(c.box)) << c.box.toStdString() << "\n" << boxes.join("\n").toStdString();
    }
    // X removes the selected folder, and the first left is selected
    dirs->clear();
    const QString other = Dir("Other");
    form->edtCompareDirAfterDialog(full);
    form->edtCompareDirAfterDialog(other);
    dirs->setCurrentRow(0);
    form->control<QPushButton>("btnCompareDirDel")->click();
    ASSERT_EQ(dirs->count(), 1);
    EXPECT_EQ(dirs->item(0)->text(), other);
    EXPECT_TRUE(dirs->item(0)->isSelected());
}

TEST_F(Utils, TwoFolderComparisonMarksMissingNamesAndWritesReports)
{
    const QString one = Dir("one"), two = Dir("two"), out = Dir("reports");
    for (const char *n : {"a.txt", "B.txt", "c.txt"})
        WriteFile(one + "/" + n, "x");
    for (const char *n : {"b.TXT", "d.txt"})
        WriteFile(two + "/" + n, "x");
    // Names are compared without case, so B.txt and b.TXT match; red marks the names missing from
    // the other folder, and each report holds its folder and then those names, one per line.
    struct Case { QString d1, d2; QStringList red1, red2; QString report1, report2; } cases[] = {
        {one, two, {"a.txt", "c.txt"}, {"d.txt"}, one + "\na.txt\nc.txt\n", two + "\nd.txt\n"},
        {one, one, {}, {}, one + "\n", one + "\n"},
    };
    form->control<QCheckBox>("chkCompareReport")->setChecked(true);
    for (const Case &c : cases) {
        // The reports are removed first, so each case reads only what it wrote.
        QFile::remove(out + "/CompareDir1.txt");
        QFile::remove(out + "/CompareDir2.txt");
        form->control<QLineEdit>("edtCompDir1")->setText(c.d1);
        form->control<QLineEdit>("edtCompDir2")->setText(c.d2);
        AnswerDialogs dialogs(out, AsForm<TCompareForm2>([&](TCompareForm2 &f) {
            EXPECT_EQ(f.lblCompareDir1->text(), c.d1);
            for (auto [list, red] : {std::pair{f.lstCompareDir1, c.red1}, std::pair{f.lstCompareDir2, c.red2}}) {
                QStringList marked;
                for (int i = 0; i < list->count(); ++i)
                    if (list->item(i)->background().color() == Qt::red)
                        marked << list->item(i)->text();
                EXPECT_EQ(marked, red);
            }
        }));
        form->control<QPushButton>("btnCompareGo2")->click();
        EXPECT_EQ(dialogs.forms, 1);
        EXPECT_EQ(dialogs.asked, QStringList{"Выберите папку для сохранения"});
        EXPECT_EQ(QString::fromUtf8(Read(out + "/CompareDir1.txt")), c.report1);
        EXPECT_EQ(QString::fromUtf8(Read(out + "/CompareDir2.txt")), c.report2);
    }
    boxes.clear();
    // A second folder that does not exist is refused with a box.
    form->control<QLineEdit>("edtCompDir2")->setText(tmp.path() + "/missing");
    form->control<QPushButton>("btnCompareGo2")->click();
    EXPECT_EQ(boxes, QStringList{"Сравнение двух папок|Не указаны или не верны пути директорий"});
}

// The archive list's menu over an archive title and a folder title.
class ArchiveMenu : public Utils {
protected:
    void SetUp() override
    {
        Utils::SetUp();
        // Alpha is packed into an archive and catalogued, while Beta is only a folder with a
        // games_7z row whose [7z] column is 0.
        alpha = PackTitle(2, "SNES", "Alpha", {{"alpha.sfc", "a"}});
        AddMember(alpha, "alpha.sfc", 2, "");
        WriteFile(AppDir + "ROMs/SNES/Beta/beta.sfc", "b");
        // Beta's id is one past the largest in games_7z, or 1 when the table is empty.
        beta = GamesDB.GetInt64("SELECT COALESCE(MAX(id),0)+1 FROM games_7z");
        GamesDB.ExecSQL("INSERT INTO games_7z(id,name,platform,size,[7z])VALUES(?,'Beta',2,1,0)", {beta});
        // a third row without files keeps the list from emptying (an emptied list is rebuilt)
        QVector<TListRow> rows(3);
        rows[0].cells << "Alpha";
        rows[0].platform = 2;
        rows[0].rec = {QString::number(alpha), true};
        rows[1].cells << "Beta";
        rows[1].platform = 2;
        // The flag is false for this folder title and true for the archive title; the N3 question
        // names a folder for Beta and an archive for Alpha.
        rows[1].rec = {QString::number(beta), false};
        // Gamma has spaces around its name and an id with no record; copying its name yields it
        // trimmed.
        rows[2].cells << "  Gamma  ";
        rows[2].platform = 2;
        rows[2].rec = {"999", true};
        model()->setColumns({{"Имя"}});
        model()->append(std::move(rows));
        // Every question is answered with answer, which is Yes unless a test changes it.
        SetMsgPresenter([this](const QString &t, const QString &c, int) {
            boxes << c + "|" + t;
            return answer;
        });
    }
    TListModel *model() { return qobject_cast<TListModel *>(form->lvGames->model()); }
    void Select(std::initializer_list<int> rows)
    {
        // The selection is cleared first so rows from an earlier call drop out; the first row
        // listed becomes current, so rows must not be empty.
        form->lvGames->selectionModel()->clearSelection();
        form->lvGames->selectionModel()->setCurrentIndex(model()->index(*rows.begin(), 0), QItemSelectionModel::NoUpdate);
        for (int r : rows)
            form->lvGames->selectionModel()->select(model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void Click(const char *item) { form->findChild<QAction *>(item)->trigger(); }
    QStringList ListNames()
    {
        QStringList out;
        for (int i = 0; i < model()->rowCount(); ++i)
            out << model()->row(i).cells.value(0);
        return out;
    }
    qint64 alpha = 0, beta = 0;
    int answer = ID_YES;
};

TEST_F(ArchiveMenu, QuestionsNameWhatGoes)
{
    struct Case { std::initializer_list<int> rows; const char *item; const char *box; } cases[] = {
        {{0}, "B1", "Удалить запись в базе ?|Удалить Alpha"},
        {{0}, "N3", "Удалить запись в базе и архив ?|Удалить Alpha"},
        {{1}, "N3", "Удалить запись в базе и папку ?|Удалить Beta"},
        {{0, 1}, "N4", "Удалить обложку ?|Удалить 2 записей ?"},
        {{1}, "N5", "Удалить скриншоты ?|Удалить Beta"},
        {{0, 1}, "N2", "Удалить  ?|Удалить 2 записей ?"},
    };
    // Every question is answered No, so the list, the archive and the records all stay.
    answer = ID_NO;
    for (const Case &c : cases) {
        boxes.clear();
        Select(c.rows);
        Click(c.item);
        EXPECT_EQ(boxes, QStringList{c.box}) << c.item;
    }
    EXPECT_EQ(ListNames(), (QStringList{"Alpha", "Beta", "  Gamma  "})) << "No changes nothing";
    EXPECT_TRUE(QFileInfo::exists(AppDir + "ROMs7z/SNES/Alpha.7z"));
    EXPECT_EQ(GamesDB.GetInt64("SELECT COUNT(*) FROM games_7z"), 2);
}

TEST_F(ArchiveMenu, DeleteRecordsOnlyOrWithFiles)
{
    Select({0});
    Click("B1");
    EXPECT_EQ(ListNames(), (QStringList{"Beta", "  Gamma  "}));
    // Alpha's record goes from both games_7z and games.
    EXPECT_EQ(GamesDB.GetInt64("SELECT COUNT(*) FROM games_7z WHERE id = ?", 0, {alpha}), 0);
    EXPECT_EQ(GamesDB.GetInt64("SELECT COUNT(*) FROM games WHERE id_z7 = ?", 0, {alpha}), 0);
    EXPECT_TRUE(QFileInfo::exists(AppDir + "ROMs7z/SNES/Alpha.7z")) << "records only";
    // After the removal, the current row is the first one left.
    EXPECT_EQ(form->lvGames->currentIndex().row(), 0);

    Select({0});
    // Row 0 is now Beta, and N2 removes its folder along with its record.
    Click("N2");
    EXPECT_FALSE(QFileInfo::exists(AppDir + "ROMs/SNES/Beta"));
    EXPECT_EQ(GamesDB.GetInt64("SELECT COUNT(*) FROM games_7z"), 0);
    EXPECT_EQ(ListNames(), QStringList{"  Gamma  "});
}

TEST_F(ArchiveMenu, DeleteWithFilesOverTwoTitlesAndCopyName)
{
    Select({2});
    Click("N8");
    // The copied name has its surrounding spaces trimmed.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Gamma");
    Select({0, 1});
    // N3 over an archive title and a folder title removes the archive, the folder and both titles'
    // records.
    Click("N3");
    EXPECT_FALSE(QFileInfo::exists(AppDir + "ROMs7z/SNES/Alpha.7z"));
    EXPECT_FALSE(QFileInfo::exists(AppDir + "ROMs/SNES/Beta"));
    EXPECT_EQ(GamesDB.GetInt64("SELECT COUNT(*) FROM games_7z"), 0);
    EXPECT_EQ(GamesDB.GetInt64("SELECT COUNT(*) FROM games"), 0);
    EXPECT_EQ(ListNames(), QStringList{"  Gamma  "});
}
