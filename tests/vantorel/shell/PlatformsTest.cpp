/*
 * Checks the platform table and the platform page that is built from it. The pure lookups (SysId,
 * SysCode, SysName) are tested alone. SysInfo and SysHasGames are tested against catalogs opened
 * in a temporary folder. The page tests build a TMainForm and drive its per-platform check boxes
 * and pictures. They then inspect the combo boxes those boxes fill and the settings writes they
 * cause, which depend on the global ParamsLoaded flag.
 */
#include "Func.h"
#include "frmMain.h"
#include "shell/Platforms.h"
#include "catalog/Catalog.h"
#include "shell/Reporting.h"

#include <QTemporaryDir>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QApplication>
#include <QDir>
#include <QSvgRenderer>
#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(Platforms, CodeNameAndIdConversions)
{
    struct Case {
        const char *code;
        int id;
    };
    // Only exact upper-case codes map to an id: lower case, an empty string, a trailing space and
    // an unknown code all give 0.
    const Case cases[] = {{"NES", 1}, {"SNES", 2}, {"GEN", 6}, {"SCD", 10}, {"A2600", 13}, {"GBX", 16}, {"3DS", 20},
        {"DOS", 24}, {"nes", 0}, {"", 0}, {"NES ", 0}, {"XBOX", 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(SysId(QString::fromLatin1(c.code)), c.id) << c.code;
        // The reverse lookup is checked only for valid ids, since 0 has no code to round-trip.
        if (c.id)
            EXPECT_EQ(SysCode(c.id), QString::fromLatin1(c.code));
    }
    EXPECT_EQ(SysCode(0), QString());
    // Ids past the last platform and negative ids give an empty name rather than failing.
    EXPECT_EQ(SysName(25), QString());
    EXPECT_EQ(SysName(-1), QString());
    EXPECT_EQ(SysName(6), QStringLiteral("SEGA Megadrive / Genesis / 32x"));
    EXPECT_EQ(SysName(15), QStringLiteral("TurboGrafx-16 / PC Engine"));
    // Every id from 1 to PlatformCount must survive code and back, so no two platforms share a
    // code.
    for (int id = 1; id <= PlatformCount; ++id)
        EXPECT_EQ(SysId(SysCode(id)), id);
}

TEST(Platforms, InfoAndGamesComeFromTheCatalog)
{
    QTemporaryDir dir;
    // OpenCatalogs is given the folder with a trailing slash, and the DB subfolder is created
    // first for it.
    QDir().mkpath(dir.filePath(QStringLiteral("DB")));
    OpenCatalogs(dir.path() + QLatin1Char('/'));
    // A fresh catalog already holds description text for SNES, while no game rows exist yet.
    EXPECT_FALSE(SysInfo(2).isEmpty());
    EXPECT_FALSE(SysHasGames(2));
    // One games row for platform 2 is enough for SysHasGames(2), and it must not leak to platform
    // 1.
    GamesDB.ExecSQL(QStringLiteral("INSERT INTO games (id_z7, name, platform, size, info, fav) VALUES (1, 'a.sfc', 2, 1, '0', 0)"));
    EXPECT_TRUE(SysHasGames(2));
    EXPECT_FALSE(SysHasGames(1));
    // Cyrillic text stored in SysInfo must come back unchanged.
    LocalDB.ExecSQL(QStringLiteral("UPDATE SysInfo SET txt = 'Шестнадцать бит' WHERE pl = 2"));
    EXPECT_EQ(SysInfo(2), QStringLiteral("Шестнадцать бит"));
    EXPECT_EQ(SysInfo(99), QString());

    // A broken table is reported under the routine's name and yields empty text.
    QStringList boxes;
    // SetMsgPresenter returns the presenter it replaces, so it can be put back; the capturing
    // presenter answers ID_OK as if the box were closed.
    MsgPresenter old = SetMsgPresenter([&](const QString &t, const QString &, int) { boxes << t; return int(ID_OK); });
    const QString oldApp = AppDir;
    // AppDir is pointed at the temporary folder so the error log written by the failing call lands
    // there.
    AppDir = dir.path() + QLatin1Char('/');
    // Dropping the table makes the SysInfo query fail inside the routine.
    LocalDB.ExecSQL(QStringLiteral("DROP TABLE SysInfo"));
    EXPECT_EQ(SysInfo(2), QString());
    // The presenter and AppDir are restored before any ASSERT, since a failing ASSERT returns at
    // once and would leave them swapped.
    SetMsgPresenter(old);
    AppDir = oldApp;
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("] SysInfo: "))) << boxes[0].toStdString();
    // All three catalogs are closed before the temporary folder is deleted at scope end.
    GamesDB.Close();
    SecretsDB.Close();
    LocalDB.Close();
}

class PlatformPageTest : public ::testing::Test {
protected:
    TMainForm *form = nullptr;
    QStringList writes;
    void SetUp() override
    {
        // The form is also published through the global MainForm, which the platform code reaches
        // for.
        form = new TMainForm;
        MainForm = form;
        // Each setting the form saves is recorded as "key=value" so tests can see what was written
        // and in which order.
        form->onSettingChanged = [this](const QString &k, const QString &v) { writes << k + QLatin1Char('=') + v; };
    }
    void TearDown() override
    {
        delete form;
        // ParamsLoaded is reset so the next test again starts in the "settings not yet loaded"
        // state.
        ParamsLoaded = false;
    }
    // Check boxes are found by object name, "chkChoose" followed by the platform code.
    QCheckBox *box(const char *code) { return form->tsPlatforms->findChild<QCheckBox *>(QStringLiteral("chkChoose") + QLatin1String(code)); }
    QStringList captions(QComboBox *b)
    {
        QStringList r;
        for (int i = 0; i < b->count(); ++i)
            r << b->itemText(i);
        return r;
    }
};

TEST_F(PlatformPageTest, PageHasTwentyFourPicturesAndBoxesWithTags)
{
    for (int id = 1; id <= PlatformCount; ++id) {
        QCheckBox *chk = form->tsPlatforms->findChild<QCheckBox *>(QStringLiteral("chkChoose") + SysCode(id));
        QLabel *img = form->tsPlatforms->findChild<QLabel *>(QStringLiteral("imgSys") + SysCode(id));
        ASSERT_TRUE(chk && img) << id;
        // The Tag property carries the platform id on both the box and its picture.
        EXPECT_EQ(chk->property("Tag").toInt(), id);
        EXPECT_EQ(img->property("Tag").toInt(), id);
    }
    EXPECT_EQ(box("SCD")->text(), QStringLiteral("SEGA CD / Mega CD"));
    // With nothing checked, the platform selector holds only its "All Systems" entry.
    EXPECT_EQ(captions(form->cbbPlatform), QStringList{QStringLiteral("All Systems")});
}

TEST_F(PlatformPageTest, GenesisAddsSegaCdCaptionToEmulatorsAndUncheckingRemovesAll)
{
    box("GEN")->setChecked(true);
    const QString gen = SysName(6);
    // Checked platforms are added after "All Systems" in both the filter and the start-platform
    // selectors.
    EXPECT_EQ(captions(form->cbbPlatform), (QStringList{QStringLiteral("All Systems"), gen}));
    EXPECT_EQ(captions(form->cbbStartPlatform), (QStringList{QStringLiteral("All Systems"), gen}));
    // The emulator selector has no "All Systems" entry, and Genesis is listed there with " / SEGA
    // CD" appended.
    EXPECT_EQ(captions(form->cbbEmuSys), QStringList{gen + QStringLiteral(" / SEGA CD")});
    // EntryPlatform maps a combo index back to the platform id, here index 1 to 6.
    EXPECT_EQ(EntryPlatform(form->cbbPlatform, 1), 6);
    box("GEN")->setChecked(false);
    EXPECT_EQ(captions(form->cbbPlatform), QStringList{QStringLiteral("All Systems")});
    EXPECT_TRUE(captions(form->cbbEmuSys).isEmpty());
    EXPECT_TRUE(writes.isEmpty()); // nothing written before the settings are loaded
}

TEST_F(PlatformPageTest, SegaCdNeverReachesTheEmulatorSelectorAndLateChecksAppend)
{
    // With settings loaded, each toggle is saved at once.
    ParamsLoaded = true;
    box("SNES")->setChecked(true);
    box("SCD")->setChecked(true);
    box("NES")->setChecked(true);
    // Entries are appended in the order the boxes were checked, not by id: 2, 10, 1.
    EXPECT_EQ(captions(form->cbbPlatform), (QStringList{QStringLiteral("All Systems"), SysName(2), SysName(10), SysName(1)}));
    // SEGA CD (id 10) is skipped in the emulator selector.
    EXPECT_EQ(captions(form->cbbEmuSys), (QStringList{SysName(2), SysName(1)}));
    EXPECT_EQ(writes, (QStringList{"chkChooseSNES=1", "chkChooseSCD=1", "chkChooseNES=1"}));
    SortPlatformBox(form->cbbPlatform);
    // Sorting keeps "All Systems" first and here leaves the ids in the order 1, 10, 2.
    EXPECT_EQ(captions(form->cbbPlatform), (QStringList{QStringLiteral("All Systems"), SysName(1), SysName(10), SysName(2)}));
}

TEST_F(PlatformPageTest, ClickOnPictureTogglesItsBoxAndTheGreyPicture)
{
    QLabel *img = form->tsPlatforms->findChild<QLabel *>(QStringLiteral("imgSysN64"));
    // The picture starts grey because N64 is unchecked.
    const QImage grey = img->pixmap().toImage();
    // The click is delivered as a button-release event; the same event object is sent twice to
    // toggle on and then off.
    QMouseEvent press(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(img, &press);
    EXPECT_TRUE(box("N64")->isChecked());
    EXPECT_NE(img->pixmap().toImage(), grey);
    QApplication::sendEvent(img, &press);
    EXPECT_FALSE(box("N64")->isChecked());
    // Unchecking brings back exactly the original grey image.
    EXPECT_EQ(img->pixmap().toImage(), grey);
}

// Each platform and "All Systems" has its own valid drawing; the greyed one keeps the shape without colour.
TEST(Platforms, EveryPlatformHasItsOwnDrawingAndItsGreyHasNoColour)
{
    QSet<QByteArray> seen;
    for (int id = 0; id <= PlatformCount; ++id) {
        // Id 0 stands for "All Systems" and uses the ALL drawing; the others use their platform
        // code.
        const QString file = QStringLiteral(":/platforms/") + (id ? SysCode(id) : QStringLiteral("ALL")) + QStringLiteral(".svg");
        EXPECT_TRUE(QSvgRenderer(file).isValid()) << file.toStdString();
        // Both images are converted to ARGB32 so pixel reads and the raw-byte comparison below see
        // one layout.
        const QImage normal = PlatformPicture(id, false).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage grey = PlatformPicture(id, true).toImage().convertToFormat(QImage::Format_ARGB32);
        int drawn = 0;
        bool colourless = true, sameShape = true;
        for (int y = 0; y < grey.height(); ++y)
            for (int x = 0; x < grey.width(); ++x) {
                const QRgb g = grey.pixel(x, y);
                // A pixel counts as drawn when its alpha is above zero in the coloured picture.
                drawn += qAlpha(normal.pixel(x, y)) > 0;
                // Grey means equal red, green and blue in every pixel.
                colourless = colourless && qRed(g) == qGreen(g) && qGreen(g) == qBlue(g);
                sameShape = sameShape && qAlpha(g) == qAlpha(normal.pixel(x, y));
            }
        // The drawing must cover over a fifth of the picture; for a 100×100 picture that is more
        // than 2000 pixels.
        EXPECT_GT(drawn, normal.width() * normal.height() / 5) << file.toStdString();
        EXPECT_TRUE(colourless) << file.toStdString();
        EXPECT_TRUE(sameShape) << file.toStdString();
        // The raw pixel bytes go into a set, so identical drawings collapse into one entry.
        seen.insert(QByteArray(reinterpret_cast<const char *>(normal.constBits()), int(normal.sizeInBytes())));
        // The icon must also render at the 24×16 size.
        EXPECT_FALSE(PlatformIcon(id).pixmap(24, 16).isNull()) << id;
    }
    EXPECT_EQ(seen.size(), PlatformCount + 1); // no two platforms share a drawing
}

TEST_F(PlatformPageTest, CatalogModeShowsAllAndLeavingRestoresCheckedInPageOrder)
{
    box("SNES")->setChecked(true);
    box("NES")->setChecked(true);
    box("DOS")->setChecked(true);
    form->cbbPlatform->setCurrentIndex(form->cbbPlatform->findText(SysName(2)));
    // Catalog mode lists platforms regardless of the check boxes and keeps the current selection
    // (SNES) by its text.
    form->FillAllPlatformsForCatalog();
    // Only ids 1 to 22 are in the catalog list, so DOS (24) is absent even though it is checked.
    ASSERT_EQ(form->cbbPlatform->count(), 23); // All Systems + 1..22
    EXPECT_EQ(EntryPlatform(form->cbbPlatform, 22), 22);
    EXPECT_EQ(form->cbbPlatform->currentText(), SysName(2));
    form->cbbPlatform->setCurrentIndex(form->cbbPlatform->findText(SysName(1)));
    // Leaving catalog mode rebuilds the list from the checked boxes in page order (1, 2, 24), not
    // check order, and keeps NES selected.
    form->RestoreCheckedPlatforms();
    EXPECT_EQ(captions(form->cbbPlatform), (QStringList{QStringLiteral("All Systems"), SysName(1), SysName(2), SysName(24)}));
    EXPECT_EQ(form->cbbPlatform->currentText(), SysName(1));

    // the catalog list has no DOS entry to remove: the box says so in words
    form->FillAllPlatformsForCatalog();
    QStringList boxes;
    const MsgPresenter old = SetMsgPresenter([&](const QString &text, const QString &, int) {
        boxes << text;
        return int(ID_OK);
    });
    // Unchecking DOS while the catalog list is shown finds no entry to remove; this yields one box
    // that names the handler.
    box("DOS")->setChecked(false);
    SetMsgPresenter(old);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].endsWith(QStringLiteral("chkChooseConsoleClick: Платформы «MS-DOS» нет в списке")))
        << boxes[0].toStdString();
}

} // namespace
