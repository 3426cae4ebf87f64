// Paging through the 30 screenshots of a title with the right-arrow key: the time from the key
// to the big picture painted, per step. Then pictures of the window (cover and thumbnail strip)
// and of the title editor opened on the title.
// Usage: vantorel_art_paging_bench <screenshot folder>
#include "Func.h"
#include "browse/ListModel.h"
#include "browse/ShowFiles.h"
#include "catalog/Catalog.h"
#include "frmEdit.h"
#include "frmMain.h"
#include "metadata/Artwork.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"
#include "shell/Startup.h"
#include "shell/Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Platform number used for the catalog rows, the platform entry and the artwork folder code.
constexpr int SNES = 2;

// The picture is a diagonal gradient whose hue steps 37 degrees per n (n = 3 gives 111 and 231),
// with a white border 20 px in. Its text is h / 9 pixels high but at least 24: 39 px for the
// 352-high screenshots and 75 px for the 680-high cover.
QImage Picture(int n, int w, int h, const QString &text)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor::fromHsv((n * 37) % 360, 180, 240));
    g.setColorAt(1, QColor::fromHsv((n * 37 + 120) % 360, 255, 70));
    p.fillRect(img.rect(), g);
    p.setPen(QPen(Qt::white, 4));
    p.drawRect(20, 20, w - 40, h - 40);
    QFont f;
    f.setPixelSize(std::max(24, h / 9));
    f.setBold(true);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter | Qt::TextWordWrap, text);
    return img;
}

// Runs the event loop twenty times so that queued events, and the work they post, finish before
// the next step.
void Settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    InitResources();
    const QString shots = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/shots-art");
    QDir().mkpath(shots);
    // Messages go to the console: nothing may wait for a click here.
    SetMsgPresenter([](const QString &text, const QString &caption, int) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
        return int(ID_YES);
    });
    QTemporaryDir tmp;
    // Everything lives under the temporary folder, which is removed when tmp goes out of scope at
    // the end of main. DB, TEMP and LOG are made before OpenCatalogs opens anything in them.
    AppDir = tmp.path() + QLatin1Char('/');
    for (const char *d : {"DB", "TEMP", "LOG"})
        QDir().mkpath(AppDir + QLatin1String(d));
    OpenCatalogs(AppDir);
    const QString title = QStringLiteral("Star Quest II");
    const QStringList others = {QStringLiteral("Alpha Racer"), QStringLiteral("Dragon Cave"), QStringLiteral("Puzzle Town")};
    qint64 id = 0;
    // Four titles get ids 1 to 4, with the title under test first. Each games row points at its
    // games_7z row through id_z7 = id.
    for (const QString &name : QStringList{title} + others) {
        ++id;
        GamesDB.ExecSQL(QStringLiteral("INSERT INTO games_7z(id,name,platform,size,[7z],year,publisher)VALUES(?,?,?,?,?,?,?)"),
                        {id, name, SNES, 1048576, 1, QStringLiteral("1994"), QStringLiteral("Example Soft")});
        GamesDB.ExecSQL(QStringLiteral("INSERT INTO games(id_z7,name,platform,size,info,fav,[7z])VALUES(?,?,?,?,?,?,?)"),
                        {id, name + QStringLiteral(" (U).sfc"), SNES, 1048576, QStringLiteral("0"), 0, 1});
    }
    const QString code = SysCode(SNES);
    QDir().mkpath(AppDir + QStringLiteral("IMAGES/") + code + QStringLiteral("/SCR"));
    // One 469 x 680 cover and 30 screenshots of 469 x 352, numbered 0 to 29, are saved at the
    // paths CoverPath and ScreenshotPath give.
    Picture(99, 469, 680, title).save(CoverPath(code, title), "JPEG", 90);
    for (int n = 0; n < 30; ++n)
        Picture(n, 469, 352, QStringLiteral("Screen %1").arg(n)).save(ScreenshotPath(code, title, n), "JPEG", 90);

    auto *form = new TMainForm;
    MainForm = form;
    AddPlatformEntry(form->cbbPlatform, SysName(SNES), SNES);
    form->cbbPlatform->setCurrentIndex(1);
    // A check box that is not found is skipped; cbbScrNum below is used without such a check.
    for (const char *name : {"chkShowScr", "chkShowYear", "chkShowPublisher", "chkArtProp"})
        if (auto *c = form->findChild<QCheckBox *>(QLatin1String(name)))
            c->setChecked(true);
    form->findChild<QComboBox *>(QStringLiteral("cbbScrNum"))->setCurrentIndex(1);
    form->SetScrVisible(true);
    form->resize(1258, 860);
    form->show();
    form->tpMain->setCurrentWidget(form->tsMain);
    // The search fills the list. The wait ends when ShowFilesRunning drops to zero or after 60 s,
    // whichever comes first.
    form->btnSearch->click();
    QElapsedTimer wait;
    wait.start();
    while (ShowFilesRunning > 0 && wait.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // If several rows match, the last row whose first cell is the title wins; -1 means the search
    // did not list it.
    int row = -1;
    for (int i = 0; i < form->gamesModel->rowCount(); ++i)
        if (form->gamesModel->row(i).cells.value(0) == title)
            row = i;
    if (row < 0) {
        std::fprintf(stderr, "the title is not listed (%d rows)\n", form->gamesModel->rowCount());
        return 1;
    }
    form->lvGames->setCurrentIndex(form->gamesModel->index(row, 0));
    form->lvGames->setFocus();
    Settle();

    auto *art = form->findChild<TImage *>(QStringLiteral("imgArt"));
    std::vector<double> steps;
    // Each step sends one right-arrow press and release to the list, paints the picture and
    // records milliseconds. The check that the picture's Tag equals n requires the first press to
    // show screenshot 0, the second screenshot 1, and so on; any other picture ends the run with
    // 1.
    for (int n = 0; n < 30; ++n) {
        QElapsedTimer t;
        t.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(form->lvGames, &press);
        QApplication::sendEvent(form->lvGames, &release);
        art->repaint(); // painted now, not at the next turn of the event loop
        steps.push_back(double(t.nsecsElapsed()) / 1e6);
        if (art->property("Tag").toInt() != n) {
            std::fprintf(stderr, "step %d shows %d\n", n, art->property("Tag").toInt());
            return 1;
        }
        Settle();
    }
    // With 30 steps the median is sorted[15], the upper of the two middle values.
    std::vector<double> sorted = steps;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double s : steps)
        sum += s;
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::printf("paging 30 screenshots (6 thumbnails): mean %.2f ms, median %.2f ms, max %.2f ms, steps over 30 ms: %d\n",
                sum / steps.size(), sorted[sorted.size() / 2], sorted.back(),
                int(std::count_if(steps.begin(), steps.end(), [](double s) { return s >= 30.0; })));

    // Back to the cover, a few screenshots on: the cover and the strip that follows it.
    form->lvGames->setCurrentIndex(form->gamesModel->index(row == 0 ? 1 : 0, 0));
    // The selection moves to another row and back, so the title's artwork is shown anew from the
    // cover before the window is grabbed.
    form->lvGames->setCurrentIndex(form->gamesModel->index(row, 0));
    Settle();
    form->grab().save(shots + QStringLiteral("/main-cover-strip.png"));

    {
        // Scoped so that the editor is destroyed before the main form it was given as parent.
        TEditForm editor(form, row);
        editor.show();
        editor.move(form->x() + 160, form->y() + 120);
        Settle();
        editor.grab().save(shots + QStringLiteral("/editor.png"));
        if (QScreen *s = QGuiApplication::primaryScreen())
            s->grabWindow(0).save(shots + QStringLiteral("/screen.png"));
        editor.close();
    }
    std::printf("pictures in %s\n", qPrintable(shots));
    // MainForm is cleared before the form is deleted so that the global never points at a freed
    // form.
    MainForm = nullptr;
    delete form;
    return 0;
}
