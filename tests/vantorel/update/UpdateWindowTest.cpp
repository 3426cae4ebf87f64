/*
 * Checks that BarProgress keeps a QProgressBar and a QLabel in step with a transfer. It does this
 * once through a real download from a local HTTP server via GetHTTPFilePBar and the global
 * SetPBarProgress hook, and once by calling workBegin and work directly with sizes larger than an
 * int can hold.
 */
#include "LocalHttpServer.h"
#include "update/UpdateWindow.h"

#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The label formats sizes with the system locale's decimal point, so the expected text is written
// with '.' and converted here before comparing.
QString Local(QString s) { return s.replace(QLatin1Char('.'), QLocale::system().decimalPoint()); }

TEST(TransferProgress, BarAndLabelFollowADownload)
{
    LocalHttpServer server;
    HttpRoute r;
    r.body = QByteArray(1 << 20, 'x');
    // A 1 MiB body repeated 3 times gives a 3 MiB download, so the bar's maximum and value must
    // both reach 3 << 20.
    r.repeat = 3;
    server.Route("/emu/Nestopia.7z", r);
    QProgressBar bar;
    QLabel label;
    bar.setMaximum(7);
    bar.setValue(5);
    int startedAt = -1;
    HttpProgress shown = BarProgress(&bar, &label);
    const auto begin = shown.workBegin;
    // Wraps workBegin to read the bar right after it runs; the bar was set to 5 of 7 beforehand,
    // so the expected 0 shows that workBegin resets the value.
    shown.workBegin = [&](qint64 m) { begin(m); startedAt = bar.value(); };
    SetPBarProgress(shown);
    QTemporaryDir dir;
    const bool got = GetHTTPFilePBar(server.Url("/emu/Nestopia.7z"), dir.filePath("Nestopia.7z"));
    // Clears the global hook before any assertion can return, so later transfers do not write to
    // these local widgets.
    SetPBarProgress({});
    ASSERT_TRUE(got);
    EXPECT_EQ(startedAt, 0);
    EXPECT_EQ(bar.maximum(), 3 << 20);
    EXPECT_EQ(bar.value(), 3 << 20);
    EXPECT_EQ(label.text(), "3 MB / 3 MB");
}

TEST(TransferProgress, ASizeBeyondTheBarsRangeIsScaledAndLabelledWhole)
{
    QProgressBar bar;
    QLabel label;
    const HttpProgress p = BarProgress(&bar, &label);
    p.workBegin(5000000000);
    p.work(2500000000);
    EXPECT_GT(bar.maximum(), 0);
    // 5000000000 does not fit in the bar's int range, so the bar is scaled while half stays half.
    // The label keeps whole sizes: 2500000000 / 2^30 ≈ 2.33 and 5000000000 / 2^30 ≈ 4.66.
    EXPECT_EQ(bar.value(), bar.maximum() / 2);
    EXPECT_EQ(label.text(), Local("2.33 GB / 4.66 GB"));
}

} // namespace
