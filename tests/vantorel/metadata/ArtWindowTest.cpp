/*
 * Tests the picture panel of the main window. PlanStrip's placement table is checked first, then
 * live windows: paging through screenshots by button, key and thumbnail, three versus six places,
 * the height rule of the big picture, DeleteImg, art for catalogue nodes, and a tall cover fitting
 * at several window sizes. Pictures are told apart by colour through the fixture's ShotIn, Strip
 * and ArtShows, and the big picture's Tag follows the screenshot number, with -1 for the cover.
 */
#include "ArtWindowFixture.h"
#include "browse/CatalogRoles.h"
#include "metadata/ArtView.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTest>
#include <QSpinBox>
#include <QStandardItemModel>

#include <climits>

using namespace artfix;

TEST(ArtStrip, PlacesFollowTheBigPicture)
{
    // For each case, places, screenshot count and the big picture's tag (-1 for the cover) map to
    // what places 0 to 5 get.
    constexpr int U = StripUntouched, E = StripEmpty;
    const struct {
        int places, count, tag;
        QVector<int> expect;
    } cases[] = {
        {6, 2, -1, {E, E, E, 0, 1, E}},   // a short series on six places: the lower row only
        {6, 2, 0, {E, E, E, U, U, U}},    // ... and left as it is once a screenshot is big
        {6, 10, -1, {0, 1, 2, 3, 4, 5}},
        {6, 10, 3, {4, 5, 6, 7, 8, 9}},
        {6, 10, 4, {U, U, U, U, U, U}},   // the end of the series is in view
        {3, 10, -1, {U, U, U, 0, 1, 2}},
        {3, 10, 6, {U, U, U, 7, 8, 9}},
        {3, 10, 7, {U, U, U, U, U, U}},
        {3, 10, 8, {U, U, U, U, U, U}},
        {3, 2, -1, {U, U, U, 0, 1, E}},
        {3, 0, -1, {U, U, U, E, E, E}},
    };
    // With ten screenshots and tag 3, six places show 4 to 9, the ones after the big picture. At
    // tag 4 they would run past 9, so every place is left as it was.
    for (const auto &c : cases)
        EXPECT_EQ(PlanStrip(c.places, c.count, c.tag).place, c.expect)
            << c.places << " places, " << c.count << " screenshots, tag " << c.tag;
}

TEST_F(ArtWindow, PagingThroughTenScreenshotsOnThreePlaces)
{
    AddTitle("Alpha");
    AddTitle("Beta");
    Cover("Alpha");
    Shots("Alpha", 10);
    Select("Alpha");
    EXPECT_EQ(ArtTag(), -1);
    EXPECT_EQ(ArtShows(), -2);
    EXPECT_FALSE(Art()->isHidden());
    EXPECT_FALSE(form->btnImgPrev->isEnabled());
    EXPECT_TRUE(form->btnImgNext->isEnabled());
    EXPECT_EQ(Strip().mid(3), (QVector<int>{0, 1, 2}));

    // Screenshot t in the big picture, and what the strip shows then.
    const QVector<QVector<int>> strip = {{1, 2, 3}, {2, 3, 4}, {3, 4, 5}, {4, 5, 6}, {5, 6, 7},
                                         {6, 7, 8}, {7, 8, 9}, {7, 8, 9}, {7, 8, 9}, {7, 8, 9}};
    // Each Next shows screenshot t big. The strip shows the three after it until those would pass
    // 9; from t = 6 on it keeps 7, 8 and 9.
    for (int t = 0; t < 10; ++t) {
        ASSERT_TRUE(form->btnImgNext->isEnabled()) << t;
        form->btnImgNext->click();
        EXPECT_EQ(ArtTag(), t);
        EXPECT_EQ(ArtShows(), t);
        EXPECT_TRUE(form->btnImgPrev->isEnabled());
        EXPECT_EQ(Strip().mid(3), strip[t]) << "at " << t;
    }
    EXPECT_FALSE(form->btnImgNext->isEnabled()); // the last one

    // The arrow keys of the list page back; "<<<<" from screenshot 0 returns to the cover.
    for (int t = 8; t >= 0; --t) {
        // Left is handled on key release in the list view, stepping back one screenshot per event.
        QKeyEvent left(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier);
        QApplication::sendEvent(form->lvGames, &left);
        EXPECT_EQ(ArtTag(), t);
        EXPECT_EQ(ArtShows(), t);
    }
    form->btnImgPrev->click();
    EXPECT_EQ(ArtTag(), -1);
    EXPECT_EQ(ArtShows(), -2);
    EXPECT_FALSE(form->btnImgPrev->isEnabled());

    // A thumbnail shows its screenshot big; another game starts at its cover.
    Thumb(4)->clicked();
    EXPECT_EQ(ArtTag(), 1);
    EXPECT_EQ(ArtShows(), 1);
    // A title with no pictures leaves the big picture empty, Next disabled and the lower row
    // empty.
    Select("Beta");
    EXPECT_EQ(ArtTag(), -1);
    EXPECT_TRUE(Art()->pixmap().isNull());
    EXPECT_FALSE(form->btnImgNext->isEnabled());
    EXPECT_EQ(Strip().mid(3), (QVector<int>{-1, -1, -1}));
}

TEST_F(ArtWindow, SixPlacesWithTwoScreenshotsUseTheLowerRow)
{
    AddTitle("Gamma");
    Shots("Gamma", 2);
    SetPlaces(6);
    // Pictures a previous title left in the upper row are cleared too.
    Select("Gamma");
    // Six places with two screenshots use the lower row's first two places and clear the rest.
    EXPECT_EQ(Strip(), (QVector<int>{-1, -1, -1, 0, 1, -1}));
    form->SetScrVisible(true);
    EXPECT_FALSE(Thumb(0)->isHidden());
    SetPlaces(3);
    EXPECT_TRUE(Thumb(0)->isHidden());
    EXPECT_FALSE(Thumb(3)->isHidden());
    form->SetScrVisible(false);
    EXPECT_TRUE(Thumb(3)->isHidden());
    EXPECT_TRUE(form->btnImgNext->isHidden());
}

TEST_F(ArtWindow, BigPictureHeightFollowsTheLimitAndTheFile)
{
    AddTitle("Tall");
    AddTitle("None");
    Cover("Tall", QSize(469, 680));
    auto *height = form->findChild<QSpinBox *>(QStringLiteral("edtArtHeight"));
    const struct {
        int limit, expected;
    } cases[] = {{680, 658}, {300, 300}}; // 680 * 454 / 469 = 658
    // The smaller of the limit and the height rule is expected; a title with no cover file hides
    // the picture and clears it.
    for (const auto &c : cases) {
        height->setValue(c.limit);
        form->ShowArtProc(CoverPath(Code(), "Tall"));
        EXPECT_FALSE(Art()->isHidden());
        EXPECT_EQ(Art()->pixmap().height(), c.expected);
    }
    form->ShowArtProc(CoverPath(Code(), "None"));
    EXPECT_TRUE(Art()->isHidden());
    EXPECT_TRUE(Art()->pixmap().isNull());
}

TEST_F(ArtWindow, DeleteImgRemovesAtMostThirtyOneScreenshotsAndTheCoverWithItsMark)
{
    AddTitle("Delta");
    Cover("Delta");
    Shots("Delta", 33);
    Select("Delta");
    const int row = RowOf("Delta");
    const int flag = form->gamesModel->columnCount() - 1;
    ASSERT_EQ(form->gamesModel->text(row, flag), "Y");

    // With true, only screenshots 0 to 30 go, 31 files; 31, 32, the cover and the "Y" mark stay.
    // With false, the cover goes, and so do the mark and the big picture.
    form->DeleteImg(row, true);
    for (int n = 0; n <= 32; ++n)
        EXPECT_EQ(QFileInfo::exists(ScreenshotPath(Code(), "Delta", n)), n > 30) << n;
    EXPECT_TRUE(QFileInfo::exists(CoverPath(Code(), "Delta")));
    EXPECT_EQ(form->gamesModel->text(row, flag), "Y");

    form->DeleteImg(row, false);
    EXPECT_FALSE(QFileInfo::exists(CoverPath(Code(), "Delta")));
    EXPECT_EQ(form->gamesModel->text(row, flag), QString());
    EXPECT_TRUE(Art()->pixmap().isNull());
    EXPECT_TRUE(c.messages.empty());
}

TEST_F(ArtWindow, ShowArtCatShowsTheBoxArtOfANodeByItsRoles)
{
    QStandardItemModel tree;
    // Each node carries its name, region and platform in roles; the returned index is column 1,
    // showing that ShowArtCat reads the roles from any column of the node.
    auto node = [&](const QString &name, const QString &region) {
        auto *item = new QStandardItem(name);
        item->setData(name, CatNameRole);
        item->setData(region, CatRegionRole);
        item->setData(SNES, CatPlatformRole);
        tree.appendRow({item, new QStandardItem(QStringLiteral("1994"))});
        return tree.index(tree.rowCount() - 1, 1); // any column of the node
    };
    const QModelIndex withArt = node("Mega: Quest/II", "USA");
    const QModelIndex without = node("Other", "Japan");
    QImage img(200, 300, QImage::Format_RGB32);
    img.fill(QColor(250, 250, 250));
    // The file is written under the name with ':' and '/' each turned into a space, and ShowArtCat
    // finds it from the node's name.
    ASSERT_TRUE(pictures::Save(img, CatalogArtPath(Code(), "Mega  Quest II", "USA"), "JPEG"));
    Shots("Mega  Quest II", 2);

    form->ShowArtCat(withArt);
    EXPECT_EQ(ArtShows(), -2);
    EXPECT_FALSE(Art()->isHidden());
    EXPECT_TRUE(form->btnImgNext->isEnabled());
    EXPECT_EQ(Strip().mid(3), (QVector<int>{0, 1, -1}));

    form->ShowArtCat(without);
    EXPECT_TRUE(Art()->isHidden());
    EXPECT_FALSE(form->btnImgNext->isEnabled());

    // Only on the first page.
    form->tpMain->setCurrentWidget(form->tsOptions);
    form->ShowArtCat(withArt);
    EXPECT_TRUE(Art()->isHidden());
}

// A tall cover fits in the room the strip and the buttons leave, at the start size and larger,
// with three or six thumbnails: nothing lies over it, and it keeps its proportions.
TEST_F(ArtWindow, ATallCoverFitsAboveTheThumbnailsAndButtonsAtEveryWindowSize)
{
    AddTitle("Tall Cover");
    AddTitle("Other");
    { // near white inside (what ArtShows reads), framed so that a covered edge would show
        // A blue 16-pixel frame around a near-white inside, so ArtShows reads -2 while a covered
        // edge would still show.
        QImage cover(469, 680, QImage::Format_RGB32);
        cover.fill(QColor(20, 40, 160));
        QPainter p(&cover);
        p.fillRect(cover.rect().adjusted(16, 16, -16, -16), QColor(250, 250, 250));
        p.end();
        ASSERT_TRUE(pictures::Save(cover, CoverPath(Code(), "Tall Cover"), "JPEG"));
    }
    Shots("Tall Cover", 6);
    form->btnSearch->click();
    WaitList();
    const struct {
        QSize window;
        int places;
    } cases[] = {{{1600, 750}, 6}, {{1600, 750}, 3}, {{1680, 1050}, 6}, {{1920, 1200}, 3}};
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    for (const auto &cs : cases) {
        form->resize(cs.window);
        SetPlaces(cs.places);
        // Clicking another row first makes the tall cover load again at the new size.
        for (const char *name : {"Other", "Tall Cover"}) { // as a user does: a click on the row
            const QModelIndex row = form->gamesModel->index(RowOf(name), 0);
            QTest::mouseClick(form->lvGames->viewport(), Qt::LeftButton, {}, form->lvGames->visualRect(row).center());
        }
        // Three rounds let the posted layout and resize events settle before measuring.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        const QString where = QStringLiteral("%1x%2, %3 places").arg(cs.window.width()).arg(cs.window.height()).arg(cs.places);
        ASSERT_EQ(form->size(), cs.window) << qPrintable(where);
        ASSERT_EQ(ArtShows(), -2) << qPrintable(where);
        const QPixmap pm = Art()->pixmap();
        // Drawn at the top of the label, centred across it.
        const int top = Art()->mapTo(form, Art()->contentsRect().topLeft()).y();
        const int bottom = top + pm.height();
        int firstBelow = INT_MAX;
        // firstBelow is the highest top edge among the visible thumbnails and buttons; the
        // picture's bottom must not pass it.
        for (QWidget *w : std::initializer_list<QWidget *>{Thumb(0), Thumb(1), Thumb(2), Thumb(3), Thumb(4), Thumb(5),
                                                           form->btnImgPrev, form->btnImgNext, form->btnPlay})
            if (w->isVisible())
                firstBelow = std::min(firstBelow, w->mapTo(form, QPoint(0, 0)).y());
        EXPECT_LE(bottom, firstBelow) << qPrintable(where);
        EXPECT_EQ(Strip(), cs.places == 6 ? (QVector<int>{0, 1, 2, 3, 4, 5}) : (QVector<int>{-1, -1, -1, 0, 1, 2}))
            << qPrintable(where);
        // Proportions kept; as big as the room allows, up to the height rule (680 * 454 / 469).
        EXPECT_LE(std::abs(pm.width() * 680 - pm.height() * 469), 680) << qPrintable(where) << " " << pm.width() << "x" << pm.height();
        // The height must reach the smaller of 658 and the label's room, less one pixel of
        // rounding.
        EXPECT_GE(pm.height(), std::min(658, Art()->contentsRect().height()) - 1) << qPrintable(where);
        EXPECT_GE(pm.height(), 150) << qPrintable(where);
        // When the variable is set, the 1600x750 six-place case is saved as a picture to that
        // path.
        const QString shot = qEnvironmentVariable("VANTOREL_COVER_SHOT");
        if (!shot.isEmpty() && cs.window == QSize(1600, 750) && cs.places == 6)
            form->grab().save(shot);
    }
    EXPECT_TRUE(c.messages.empty());
}
