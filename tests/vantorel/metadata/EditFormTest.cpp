/*
 * Tests TEditForm, the editor opened for one title: link and search helpers, reading a
 * screenshot's number, and the form's texts, publisher list, screenshots, covers and saving.
 * Screenshot tests cover listing, deleting with renumbering, moving, and adding into a gap. The
 * fixture replaces the file chooser with one that records each filter and returns chosen, and the
 * URL opener with one that records each URL. SetUp also sets c.answer to ID_YES. Holds reads back
 * which original picture each numbered file now holds, so file contents rather than captions prove
 * a renumbering.
 */
#include "ArtWindowFixture.h"
#include "LocalHttpServer.h"
#include "frmEdit.h"
#include "metadata/ArtView.h"
#include "metadata/ArtWindow.h"
#include "shell/Dialogs.h"

#include <QBuffer>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QStatusBar>
#include <QRegularExpression>

using namespace artfix;

// The temporary name is TEMP/img plus the link's extension, trimmed and with the query dropped.
// Case is kept, ".jpeg" is cut to ".jpe", and a dot in a folder name or an empty file part gives a
// bare "img".
TEST(EditLinks, TemporaryNameAndImageSearch)
{
    const QString saved = AppDir;
    AppDir = "/p/";
    const struct {
        const char *link, *temp;
    } cases[] = {
        {"http://127.0.0.1/a/cover.jpeg", "/p/TEMP/img.jpe"},
        {"http://127.0.0.1/a/cover.JPG?size=big", "/p/TEMP/img.JPG"},
        {" https://127.0.0.1/x.png ", "/p/TEMP/img.png"},
        {"http://127.0.0.1/a.b/pic", "/p/TEMP/img"},
        {"http://127.0.0.1/", "/p/TEMP/img"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LinkTempFile(c.link), c.temp) << c.link;
    AppDir = saved;

    // The platform is percent-encoded ("Super%20Nintendo"), while the title's spaces become "+"
    // and "&" is dropped: "Tom & Jerry  II" becomes "Tom++Jerry++II".
    EXPECT_EQ(ImageSearchUrl("http://127.0.0.1:1", "Super Nintendo", "Tom & Jerry  II"),
              "http://127.0.0.1:1/search?newwindow=1&hl=ru&site=imghp&tbm=isch&source=hp&biw=1920&bih=938"
              "&q=Super%20Nintendo+Tom++Jerry++II");
}

// The number is the text between "<cleaned name>_" and the extension. It is -1 when that text is
// empty or not digits, or when the name before the underscore differs, as in "Zelda II_3" for
// "Zelda". "Quest: Part II?" cleans to "Quest  Part II ", so its file gives 3.
TEST(EditNumbers, ScreenshotNumberReadsTheTextAfterTheName)
{
    const struct {
        const char *file, *name;
        int n;
    } cases[] = {
        {"Zelda_0.jpg", "Zelda", 0},     {"Zelda_12.jpg", "Zelda", 12}, {"Zelda_x.jpg", "Zelda", -1},
        {"Zelda II_3.jpg", "Zelda", -1}, {"Zelda_.jpg", "Zelda", -1},   {"Zelda [!]_2.jpg", "Zelda [!]", 2},
        {"Quest  Part II _3.jpg", "Quest: Part II?", 3}, // files carry the cleaned name
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScreenshotNumber(c.file, c.name), c.n) << c.file;
}

class EditForm : public ArtWindow {
protected:
    void SetUp() override
    {
        ArtWindow::SetUp();
        // chosen is read at the moment of the click, so each test sets it before pressing a
        // button.
        oldFiles = SetFileAsker([this](const QString &, const QString &, const QString &filter) {
            filters << filter;
            return chosen;
        });
        // Every URL is recorded and reported as opened; nothing is launched.
        oldOpener = SetUrlOpener([this](const QUrl &u) {
            opened << u;
            return true;
        });
        c.answer = ID_YES;
    }
    void TearDown() override
    {
        SetFileAsker(oldFiles);
        SetUrlOpener(oldOpener);
        ArtWindow::TearDown();
    }
    // The row is selected in the main window first, then the editor is built for that row.
    std::unique_ptr<TEditForm> Open(const QString &name)
    {
        Select(name);
        return std::make_unique<TEditForm>(form, RowOf(name));
    }
    // Finds a child by object name; the result is null if no child has that name.
    template <class T = QWidget>
    static T *W(TEditForm &e, const char *name)
    {
        return e.findChild<T *>(QLatin1String(name));
    }
    static QStringList Captions(TEditForm &e)
    {
        QStringList out;
        auto *lv = W<QListWidget>(e, "lvScr");
        for (int i = 0; i < lv->count(); ++i)
            out << lv->item(i)->text();
        return out;
    }
    // Clears the list's selection, then selects each given row, so several rows can be selected at
    // once.
    static void SelectOnly(TEditForm &e, const QList<int> &rows)
    {
        auto *lv = W<QListWidget>(e, "lvScr");
        lv->clearSelection();
        for (int r : rows)
            lv->item(r)->setSelected(true);
    }
    // Which screenshot (by its original colour) each file 0.. of the title now holds.
    static QVector<int> Holds(const QString &name, int upTo)
    {
        // The tests expect -1 for a number whose file is gone.
        QVector<int> out;
        for (int n = 0; n < upTo; ++n)
            out << ShotIn(ScreenshotPath(Code(), name, n));
        return out;
    }

    FileAsker oldFiles;
    UrlOpener oldOpener;
    // What the file chooser returns next.
    QString chosen;
    QStringList filters;
    QList<QUrl> opened;
};

TEST_F(EditForm, OpensWithTheTitlesTextsAndScreenshotsInNumberOrder)
{
    AddTitle("Epsilon", "1994", "Maker / Seller");
    AddTitle("Other", "1990", "Lone Co");
    Shots("Epsilon", 12);
    auto e = Open("Epsilon");
    EXPECT_EQ(e->windowTitle(), "Epsilon");
    EXPECT_EQ(W<QLineEdit>(*e, "edtName")->text(), "Epsilon");
    EXPECT_EQ(W<QLineEdit>(*e, "edtYear")->text(), "1994");
    EXPECT_EQ(W<QComboBox>(*e, "cbbPublisher")->currentText(), "Maker / Seller");
    auto *pub = W<QComboBox>(*e, "cbbPublisher");
    QStringList listed;
    for (int i = 0; i < pub->count(); ++i)
        listed << pub->itemText(i);
    // "Maker / Seller" is split into its parts, which join the other publishers in sorted order
    // after an empty entry.
    EXPECT_EQ(listed, (QStringList{"", "Lone Co", "Maker", "Seller"}));
    // Epsilon has no cover, so the delete-cover button starts disabled.
    EXPECT_FALSE(W<QPushButton>(*e, "btnKillArt")->isEnabled());
    const QStringList caps = Captions(*e);
    ASSERT_EQ(caps.size(), 12);
    EXPECT_EQ(caps[2], "Epsilon_2.jpg");
    EXPECT_EQ(caps[10], "Epsilon_10.jpg"); // by number, not by text
    EXPECT_EQ(W<QGroupBox>(*e, "grpScr")->title(), "Скриншоты (12)");
    EXPECT_TRUE(W<QListWidget>(*e, "lvScr")->item(0)->isSelected());
}

TEST_F(EditForm, DeletingScreenshotsRenumbersTheRestInListOrder)
{
    AddTitle("Zeta");
    Shots("Zeta", 4);
    auto e = Open("Zeta");
    SelectOnly(*e, {1});
    W<QPushButton>(*e, "btnScrKill")->click();
    ASSERT_FALSE(c.messages.empty());
    EXPECT_EQ(c.messages.back().text, "Zeta\r\nУдалить скриншот(ы) ?");
    // Deleting number 1 of 4 moves 2 and 3 down a place, so number 3 is left with no file.
    EXPECT_EQ(Holds("Zeta", 4), (QVector<int>{0, 2, 3, -1}));
    EXPECT_EQ(W<QGroupBox>(*e, "grpScr")->title(), "Скриншоты (3)");

    // Two at once, the first and the last; "No" deletes nothing.
    c.answer = ID_NO;
    // The selection survives the No: the later Yes click removes rows 0 and 2, which hold pictures
    // 0 and 3, leaving picture 2 renumbered to 0.
    SelectOnly(*e, {0, 2});
    W<QPushButton>(*e, "btnScrKill")->click();
    EXPECT_EQ(Holds("Zeta", 3), (QVector<int>{0, 2, 3}));
    c.answer = ID_YES;
    W<QPushButton>(*e, "btnScrKill")->click();
    EXPECT_EQ(Holds("Zeta", 3), (QVector<int>{2, -1, -1}));
}

// A question is shown in the status bar while it is asked; answered, the bar shows what it
// showed before, whatever the answer.
TEST_F(EditForm, AnAnsweredQuestionLeavesTheStatusBar)
{
    AddTitle("Mu");
    Shots("Mu", 3);
    auto e = Open("Mu");
    // The presenter reads the status bar while the question is up, then answers No on the first
    // pass and Yes on the second.
    for (int answer : {ID_NO, ID_YES}) {
        ShowStatus("Готово");
        QString shownWhileAsked;
        const MsgPresenter old = SetMsgPresenter([&](const QString &, const QString &, int) {
            shownWhileAsked = form->stsbrBar->currentMessage();
            return answer;
        });
        SelectOnly(*e, {0});
        W<QPushButton>(*e, "btnScrKill")->click();
        SetMsgPresenter(old);
        EXPECT_EQ(shownWhileAsked, "Mu\r\nУдалить скриншот(ы) ?") << answer;
        EXPECT_EQ(form->stsbrBar->currentMessage(), "Готово") << answer;
    }
    // Only the Yes pass deletes: picture 0 goes and 1 and 2 move down.
    EXPECT_EQ(Holds("Mu", 3), (QVector<int>{1, 2, -1}));
}

TEST_F(EditForm, MovingSwapsNeighboursAndDoesNothingAtTheEnds)
{
    AddTitle("Eta");
    Shots("Eta", 3);
    auto e = Open("Eta");
    auto *left = W<QPushButton>(*e, "btnScrLeft"), *right = W<QPushButton>(*e, "btnScrRight");
    const struct {
        QList<int> select;
        QPushButton *button;
        QVector<int> after;
        int selectedAfter;
    } steps[] = {
        {{0}, left, {0, 1, 2}, 0},  // the first one back: nothing
        {{2}, right, {0, 1, 2}, 2}, // the last one forward: nothing
        {{0}, right, {1, 0, 2}, 1},
        {{2}, left, {1, 2, 0}, 1},
    };
    // Each step selects one row, presses a button, and checks both the files and that the
    // selection followed the moved picture.
    for (const auto &s : steps) {
        SelectOnly(*e, s.select);
        s.button->click();
        EXPECT_EQ(Holds("Eta", 3), s.after);
        auto *lv = W<QListWidget>(*e, "lvScr");
        ASSERT_EQ(lv->count(), 3);
        EXPECT_TRUE(lv->item(s.selectedAfter)->isSelected());
    }
    EXPECT_TRUE(c.messages.empty());
    // With two rows selected, moving is refused with a message. Nothing changes, and no .move file
    // is left in SCR.
    SelectOnly(*e, {0, 1});
    right->click();
    ASSERT_EQ(c.messages.size(), 1u);
    EXPECT_EQ(c.messages[0].text, "Нельзя выделять несколько скриншотов при перемещении !");
    EXPECT_EQ(Holds("Eta", 3), (QVector<int>{1, 2, 0}));
    EXPECT_TRUE(QDir(AppDir + "IMAGES/" + Code() + "/SCR").entryList({"*.move"}, QDir::Files).isEmpty());
}

// A title with characters a file name cannot carry, and numbers with a gap (a fetch that lost
// one picture): the editor lists the files, moves past the gap and fills it, and loses nothing.
TEST_F(EditForm, ACleanedNameWithAGapIsListedMovedAndFilledWithoutOverwriting)
{
    const QString title = QStringLiteral("Quest: \"Part\" II?");
    AddTitle(title);
    // Files 0 and 2 exist, each holding the picture of its own number; number 1 is missing.
    Shots(title, 1, 0);
    Shots(title, 1, 2);
    auto e = Open(title);
    const QString file = SafeFileName(title);
    ASSERT_EQ(Captions(*e), (QStringList{file + "_0.jpg", file + "_2.jpg"}));
    EXPECT_EQ(W<QGroupBox>(*e, "grpScr")->title(), "Скриншоты (2)");

    // Moving row 0 right swaps it with the next listed file, number 2, across the gap: file 0 now
    // holds 2 and file 2 holds 0.
    SelectOnly(*e, {0});
    W<QPushButton>(*e, "btnScrRight")->click();
    EXPECT_EQ(Holds(title, 3), (QVector<int>{2, -1, 0}));
    EXPECT_TRUE(W<QListWidget>(*e, "lvScr")->item(1)->isSelected());

    // The added picture has colour 7. It lands in the free number 1, so no file is overwritten,
    // and its row is selected.
    chosen = AppDir + "mine/new shot.jpg";
    QImage shot(160, 120, QImage::Format_RGB32);
    shot.fill(ShotColour(7));
    ASSERT_TRUE(pictures::Save(shot, chosen, "JPEG", 95));
    W<QPushButton>(*e, "btnScrAdd")->click();
    EXPECT_EQ(Holds(title, 4), (QVector<int>{2, 7, 0, -1}));
    EXPECT_EQ(Captions(*e), (QStringList{file + "_0.jpg", file + "_1.jpg", file + "_2.jpg"}));
    EXPECT_TRUE(W<QListWidget>(*e, "lvScr")->item(1)->isSelected());
    EXPECT_TRUE(QDir(AppDir + "IMAGES/" + Code() + "/SCR").entryList({"*.move"}, QDir::Files).isEmpty());
    EXPECT_TRUE(c.messages.empty());
}

TEST_F(EditForm, CoverAndScreenshotFromFilesAreStoredAsBoundedJpegs)
{
    AddTitle("Theta");
    // A PNG the user named .jpg: stored as a JPEG, and the user's file keeps its name.
    chosen = AppDir + "mine/big cover.jpg";
    ASSERT_TRUE(pictures::Save(pictures::Pattern(938, 1360), chosen, "PNG"));
    auto e = Open("Theta");
    W<QPushButton>(*e, "btnArt")->click();
    EXPECT_EQ(filters.value(0), "JPG/PNG files (*.jpg *.png *.JPG *.PNG)");
    EXPECT_TRUE(QFileInfo::exists(chosen));
    EXPECT_EQ(KindOfImage(CoverPath(Code(), "Theta")), ".jpg");
    // The 938x1360 source is halved to the bound.
    EXPECT_EQ(pictures::SizeOf(CoverPath(Code(), "Theta")), QSize(469, 680));
    // The model's last column holds "Y" while a cover exists and is emptied when the cover is
    // deleted.
    EXPECT_EQ(form->gamesModel->text(RowOf("Theta"), form->gamesModel->columnCount() - 1), "Y");
    EXPECT_TRUE(W<QPushButton>(*e, "btnKillArt")->isEnabled());
    EXPECT_FALSE(Art()->pixmap().isNull());

    // chosen still names the big PNG, so screenshot 0 is stored at 469x680 as well.
    W<QPushButton>(*e, "btnScrAdd")->click();
    EXPECT_EQ(pictures::SizeOf(ScreenshotPath(Code(), "Theta", 0)), QSize(469, 680));
    EXPECT_EQ(Captions(*e), QStringList{"Theta_0.jpg"});

    // A file that is no picture: the message, and the cover stays.
    chosen = AppDir + "mine/notes.png";
    ASSERT_TRUE(pictures::WriteBytes(chosen, "PNG? no, text"));
    const QByteArray before = pictures::ReadBytes(CoverPath(Code(), "Theta"));
    W<QPushButton>(*e, "btnArt")->click();
    ASSERT_FALSE(c.messages.empty());
    EXPECT_EQ(c.messages.back().text,
              CoverPath(Code(), "Theta") + "\r\nОшибка преобразования: файл не является картинкой JPEG, PNG или GIF");
    EXPECT_EQ(pictures::ReadBytes(CoverPath(Code(), "Theta")), before);

    // Deleting the cover asks, then removes file and mark.
    W<QPushButton>(*e, "btnKillArt")->click();
    EXPECT_EQ(c.messages.back().text, "Theta\r\nУдалить обложку ?");
    EXPECT_FALSE(QFileInfo::exists(CoverPath(Code(), "Theta")));
    EXPECT_FALSE(W<QPushButton>(*e, "btnKillArt")->isEnabled());
    EXPECT_EQ(form->gamesModel->text(RowOf("Theta"), form->gamesModel->columnCount() - 1), QString());
}

// A picture that cannot be stored gives one box, in Russian, saying what failed and why; a
// library's own words may only follow in brackets.
TEST_F(EditForm, APictureThatCannotBeStoredGivesOneRussianBox)
{
    AddTitle("Iota");
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        pictures::Pattern(300, 400).save(&b, "PNG");
    }
    const struct {
        const char *file;
        QByteArray bytes;
        const char *reason;
    } cases[] = {
        {"huge.png", pictures::PngHeaderOnly(9000, 9000), "картинка слишком велика: 9000 × 9000 точек"},
        {"notes.png", "PNG? no, text", "файл не является картинкой JPEG, PNG или GIF"},
        {"cut.png", png.left(png.size() / 2), "картинка повреждена"},
    };
    auto e = Open("Iota");
    const QRegularExpression bracketed(QStringLiteral("\\([^)]*\\)"));
    for (const char *buttonName : {"btnArt", "btnScrAdd"}) {
        for (const auto &cs : cases) {
            chosen = AppDir + "mine/" + cs.file;
            ASSERT_TRUE(pictures::WriteBytes(chosen, cs.bytes));
            c.messages.clear();
            W<QPushButton>(*e, buttonName)->click();
            ASSERT_EQ(c.messages.size(), 1u) << buttonName << " " << cs.file;
            const QString target = QString::fromLatin1(buttonName) == "btnArt" ? CoverPath(Code(), "Iota")
                                                                               : ScreenshotPath(Code(), "Iota", 0);
            const QString text = c.messages[0].text;
            ASSERT_TRUE(text.startsWith(target + "\r\nОшибка преобразования: ")) << qPrintable(text);
            EXPECT_TRUE(text.contains(QString::fromUtf8(cs.reason))) << qPrintable(text);
            // The target path is cut off first because it contains Latin letters. After the
            // bracketed parts are removed, no lower-case Latin letter may remain.
            const QString own = text.mid(target.size()).remove(bracketed);
            EXPECT_FALSE(own.contains(QRegularExpression(QStringLiteral("[a-z]")))) << qPrintable(text);
            // A failed screenshot must not leave number 0 behind either.
            EXPECT_FALSE(QFileInfo::exists(target)) << cs.file;
        }
    }
}

TEST_F(EditForm, SaveStoresTrimmedTextsAndAnEmptyYearAsEmptyText)
{
    const qint64 id = AddTitle("Iota", "1991", "Old");
    auto e = Open("Iota");
    W<QLineEdit>(*e, "edtYear")->setText("   ");
    W<QComboBox>(*e, "cbbPublisher")->setCurrentText("  O'Brien Soft ");
    W<QPushButton>(*e, "btnSave")->click();
    // The third column shows whether year is NULL; it must be 0, so the blank year was stored as
    // an empty string.
    TSQLiteTable t = GamesDB.GetTable("SELECT year, publisher, year IS NULL FROM games_7z WHERE id = ?", {id});
    ASSERT_FALSE(t.Eof());
    EXPECT_EQ(t.FieldAsString(0), "");
    EXPECT_EQ(t.FieldAsInteger(2), 0);
    EXPECT_EQ(t.FieldAsString(1), "O'Brien Soft");
    const int row = RowOf("Iota");
    EXPECT_EQ(form->gamesModel->row(row).cells.value(1), "");
    EXPECT_EQ(form->gamesModel->row(row).cells.value(2), "O'Brien Soft");
    // Saving closes the editor as accepted.
    EXPECT_EQ(e->result(), QDialog::Accepted);
}

TEST_F(EditForm, CoverFromALink)
{
    AddTitle("Kappa");
    Cover("Kappa", QSize(100, 100));
    LocalHttpServer server;
    QByteArray png, jpeg;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        pictures::Pattern(600, 900).save(&b, "PNG");
        QBuffer j(&jpeg);
        j.open(QIODevice::WriteOnly);
        pictures::Pattern(300, 200).save(&j, "JPEG");
    }
    HttpRoute pic;
    // The 600x900 PNG gives height 900*469/600 = 703, over 680, so it is stored at 469x680. The
    // 300x200 JPEG fits and keeps its size.
    pic.body = png; // a PNG behind a ".jpeg" link
    server.Route("/art/box.jpeg", pic);
    HttpRoute small;
    small.body = jpeg;
    server.Route("/art/small.jpg", small);
    HttpRoute page;
    page.body = "<html><body>no picture here</body></html>";
    server.Route("/art/page.jpg", page);
    auto e = Open("Kappa");
    auto *link = W<QLineEdit>(*e, "edtArtHTTP");
    auto *fetch = W<QPushButton>(*e, "btnArtHTTP");
    const QString cover = CoverPath(Code(), "Kappa");

    const struct {
        const char *path;
        QSize stored;      // invalid: the cover kept as it was
        const char *message;
    } cases[] = {
        {"/art/box.jpeg", {469, 680}, "Обложка успешно получена"},
        {"/art/small.jpg", {300, 200}, "Обложка успешно получена"},
        {"/art/page.jpg", {}, "Ошибка преобразования: файл не является картинкой JPEG, PNG или GIF"},
        {"/art/missing.jpg", {}, "Файл не получен"},
    };
    for (const auto &cs : cases) {
        c.messages.clear();
        const QByteArray before = pictures::ReadBytes(cover);
        // Spaces around the link check that it is trimmed before fetching.
        link->setText("  " + server.Url(cs.path) + " ");
        fetch->click();
        ASSERT_FALSE(c.messages.empty()) << cs.path;
        // Only the end of the message is compared; it may begin with other text.
        EXPECT_TRUE(c.messages.back().text.endsWith(QString::fromUtf8(cs.message))) << qPrintable(c.messages.back().text);
        if (cs.stored.isValid())
            EXPECT_EQ(pictures::SizeOf(cover), cs.stored) << cs.path;
        else
            EXPECT_EQ(pictures::ReadBytes(cover), before) << cs.path;
        // Nothing fetched stays behind in TEMP.
        EXPECT_EQ(QDir(AppDir + "TEMP").entryList({"img", "img.*"}, QDir::Files), QStringList{}) << cs.path;
    }
    EXPECT_EQ(KindOfImage(cover), ".jpg");
}

TEST_F(EditForm, ImageSearchAndOpenGoToTheDesktop)
{
    AddTitle("Lambda Quest");
    Shots("Lambda Quest", 2);
    auto e = Open("Lambda Quest");
    // The search button opens the search URL; the screenshot view opens the selected file as a
    // local file URL.
    W<QPushButton>(*e, "btnArtGoogle")->click();
    SelectOnly(*e, {1});
    W<QPushButton>(*e, "btnScrShow")->click();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].path(), "/search");
    const QString url = opened[0].toString(QUrl::FullyEncoded);
    // The platform name is percent-encoded with "+" left as it is, and the title's words are
    // joined by "+".
    EXPECT_TRUE(url.endsWith("&q=" + QString::fromLatin1(QUrl::toPercentEncoding(SysName(SNES), "+")) + "+Lambda+Quest"))
        << qPrintable(url);
    EXPECT_EQ(opened[1], QUrl::fromLocalFile(ScreenshotPath(Code(), "Lambda Quest", 1)));
}
