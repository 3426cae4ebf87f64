// The main window over a made-up collection, with titles whose covers and screenshots are
// small JPEGs written by the test. Each picture has its own colour, so a test can tell which
// file a control shows.
#pragma once

#include "../sync/CollectionFixture.h"
#include "PictureFixtures.h"
#include "browse/ListModel.h"
#include "browse/ShowFiles.h"
#include "frmMain.h"
#include "metadata/Artwork.h"
#include "shell/Platforms.h"
#include "shell/Settings.h"
#include "shell/Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeView>
#include "WaitStep.h"

namespace artfix {

// Platform id given to every title and to the platform list entry.
constexpr int SNES = 2;

// Hues step 37 degrees modulo 360; since 37 and 360 share no factor, the first 40 numbers get 40
// distinct hues, e.g. n = 10 gives 370 mod 360 = 10.
inline QColor ShotColour(int n)
{
    return QColor::fromHsv((n * 37) % 360, 255, 230);
}

class ArtWindow : public ::testing::Test {
protected:
    // The window opens on the main page with screenshots, year and publisher shown and three
    // thumbnail places; MainForm points to it until TearDown.
    void SetUp() override
    {
        form = new TMainForm;
        MainForm = form;
        AddPlatformEntry(form->cbbPlatform, SysName(SNES), SNES);
        form->cbbPlatform->setCurrentIndex(1);
        form->resize(1258, 694);
        Check("chkShowScr", true);
        Check("chkShowYear", true);
        Check("chkShowPublisher", true);
        SetPlaces(3);
        form->tpMain->setCurrentWidget(form->tsMain);
    }
    void TearDown() override
    {
        // Any background list fill must end before the window is deleted. Settings are dropped so
        // the next test loads its own.
        WaitList();
        MainForm = nullptr;
        delete form;
        SettingsFile.reset();
        ParamsLoaded = false;
    }

    static qint64 AddTitle(const QString &name, const char *year = nullptr, const char *publisher = nullptr)
    {
        // New id is one more than the largest; the title gets a games_7z row and a linked games
        // row with a ".sfc" file name.
        const qint64 id = GamesDB.GetInt64(QStringLiteral("SELECT MAX(id) FROM games_7z")) + 1;
        GamesDB.ExecSQL(QStringLiteral("INSERT INTO games_7z(id,name,platform,size,[7z],year,publisher)VALUES(?,?,?,?,?,?,?)"),
                        {id, name, SNES, 1000, 1, year ? QVariant(QString::fromUtf8(year)) : QVariant(),
                         publisher ? QVariant(QString::fromUtf8(publisher)) : QVariant()});
        GamesDB.ExecSQL(QStringLiteral("INSERT INTO games(id_z7,name,platform,size,info,fav,[7z])VALUES(?,?,?,?,?,?,?)"),
                        {id, name + QStringLiteral(".sfc"), SNES, 100, QStringLiteral("0"), 0, 1});
        return id;
    }
    static QString Code() { return SysCode(SNES); }
    static void Cover(const QString &name, QSize size = QSize(469, 680))
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(QColor(250, 250, 250));
        // ASSERT here leaves only this helper on failure; the test goes on.
        ASSERT_TRUE(pictures::Save(img, CoverPath(Code(), name), "JPEG"));
    }
    static void Shots(const QString &name, int count, int from = 0)
    {
        for (int n = from; n < from + count; ++n) {
            QImage img(160, 120, QImage::Format_RGB32);
            img.fill(ShotColour(n));
            // Quality 95 keeps the centre colour close enough to ShotColour for ShotIn's 12-step
            // tolerance.
            ASSERT_TRUE(pictures::Save(img, ScreenshotPath(Code(), name, n), "JPEG", 95));
        }
    }
    // Which screenshot a file holds, by its colour (-1 when none matches).
    static int ShotIn(const QString &path)
    {
        const QImage img(path);
        if (img.isNull())
            return -1;
        // Only the centre pixel is read; each channel must be within 12 of one of the first 40
        // screenshot colours.
        const QColor c = img.pixelColor(img.width() / 2, img.height() / 2);
        for (int n = 0; n < 40; ++n) {
            const QColor e = ShotColour(n);
            if (std::abs(c.red() - e.red()) < 12 && std::abs(c.green() - e.green()) < 12 && std::abs(c.blue() - e.blue()) < 12)
                return n;
        }
        return -1;
    }

    void Check(const char *name, bool on)
    {
        auto *c = form->findChild<QCheckBox *>(QLatin1String(name));
        ASSERT_NE(c, nullptr) << name;
        c->setChecked(on);
    }
    void SetPlaces(int n)
    {
        auto *c = form->findChild<QComboBox *>(QStringLiteral("cbbScrNum"));
        // Only 6 picks the second entry; any other number gives the first, three places.
        c->setCurrentIndex(n == 6 ? 1 : 0);
        form->SetScrVisible(true);
    }
    static void WaitList()
    {
        // Waits up to 60 s for every background list fill to end.
        QTest::qWaitFor([] { return ShowFilesRunning == 0; }, 60000);
        ASSERT_EQ(ShowFilesRunning, 0);
    }
    // Builds the archive view and selects the row captioned name.
    void Select(const QString &name)
    {
        // The search runs only while the view is empty, so later calls reuse the built list.
        if (form->gamesModel->rowCount() == 0) {
            form->btnSearch->click();
            WaitList();
        }
        for (int i = 0; i < form->gamesModel->rowCount(); ++i)
            if (form->gamesModel->row(i).cells.value(0) == name) {
                form->lvGames->setCurrentIndex(form->gamesModel->index(i, 0));
                return;
            }
        FAIL() << "no row " << name.toStdString();
    }
    int RowOf(const QString &name) const
    {
        for (int i = 0; i < form->gamesModel->rowCount(); ++i)
            if (form->gamesModel->row(i).cells.value(0) == name)
                return i;
        return -1;
    }

    TImage *Art() const { return form->findChild<TImage *>(QStringLiteral("imgArt")); }
    TImage *Thumb(int i) const { return form->findChild<TImage *>(QStringLiteral("imgScr") + QString::number(i)); }
    int ArtTag() const { return Art()->property("Tag").toInt(); }
    // What each thumbnail place shows: its screenshot number, or -1 when it is empty.
    QVector<int> Strip() const
    {
        QVector<int> out;
        for (int i = 0; i < 6; ++i) {
            const TImage *t = Thumb(i);
            // An empty place reports -1 whatever Tag it still holds.
            const bool shows = !t->pixmap().isNull();
            out << (shows ? t->property("Tag").toInt() : -1);
        }
        return out;
    }
    // The screenshot number the big picture shows, by its colour; -2 for the (near white) cover.
    int ArtShows() const
    {
        const QImage img = Art()->pixmap().toImage();
        // -3 means no picture, -2 near white, and -4 a colour no screenshot has.
        if (img.isNull())
            return -3;
        const QColor c = img.pixelColor(img.width() / 2, img.height() / 2);
        if (c.red() > 240 && c.green() > 240 && c.blue() > 240)
            return -2;
        for (int n = 0; n < 40; ++n) {
            const QColor e = ShotColour(n);
            if (std::abs(c.red() - e.red()) < 12 && std::abs(c.green() - e.green()) < 12 && std::abs(c.blue() - e.blue()) < 12)
                return n;
        }
        return -4;
    }

    fixtures::Collection c;
    TMainForm *form = nullptr;
};

} // namespace artfix
