#include "Func.h"
#include "shell/Background.h"
#include "shell/Workers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <gtest/gtest.h>
#include <map>
#include <vector>
#include "WaitStep.h"

namespace {

// Runs the window thread's events until done holds or ms have passed.
bool PumpUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        testsupport::WaitStep();
    return done();
}

class Background : public ::testing::Test {
protected:
    void SetUp() override { StopFlag = false; }
    void TearDown() override { StopFlag = false; }
};

// Many small posts come over in a few hand-overs, never two within 40 ms of each other, each
// post once, in order, and a waited-for step after all of them.
TEST_F(Background, PostedStepsComeOverInOrderInBatchesAtMostEvery40ms)
{
    std::vector<int> seen;
    std::map<qint64, int> perHandOver; // hand-over start -> steps in it
    bool syncAfterAll = false;
    constexpr int posts = 120;
    TBackground w([&](TBackground &b) {
        for (int i = 0; i < posts; ++i) {
            b.Post([&, i] {
                seen.push_back(i);
                ++perHandOver[b.HandOverTime()];
            });
            if (i % 10 == 9)
                QThread::msleep(5);
        }
        // Time for the last batch's own hand-over, so every one above came by the batch timer.
        QThread::msleep(4 * TBackground::BatchMs);
        b.Sync([&] { syncAfterAll = int(seen.size()) == posts; });
    });
    w.start();
    ASSERT_TRUE(PumpUntil([&] { return w.isFinished(); }, 20000));
    QCoreApplication::processEvents();

    ASSERT_EQ(int(seen.size()), posts);
    for (int i = 0; i < posts; ++i)
        ASSERT_EQ(seen[i], i);
    EXPECT_TRUE(syncAfterAll);
    // Bursts of ten posts 5 ms apart: several hand-overs, each carrying more than one step.
    EXPECT_GE(perHandOver.size(), 2u);
    EXPECT_LT(perHandOver.size(), size_t(posts));
    qint64 previous = -1;
    for (const auto &[start, n] : perHandOver) {
        if (previous >= 0)
            EXPECT_GE(start - previous, qint64(TBackground::BatchMs) * 1000000) << "hand-overs too close";
        previous = start;
    }
}

// A stop, by the helper or by the stop button's flag, ends a work that polls it within a
// second; steps posted before the stop still reach the window.
TEST_F(Background, StopEndsTheWorkWithinASecond)
{
    for (const bool byFlag : {false, true}) {
        SCOPED_TRACE(byFlag ? "StopFlag" : "Stop()");
        StopFlag = false;
        int delivered = 0, posted = 0;
        TBackground w([&](TBackground &b) {
            while (!b.Stopped()) {
                ++posted;
                b.Post([&] { ++delivered; });
                QThread::msleep(5);
            }
        });
        w.start();
        ASSERT_TRUE(PumpUntil([&] { return delivered > 0; }, 20000));
        QElapsedTimer t;
        t.start();
        if (byFlag)
            StopFlag = true;
        else
            w.Stop();
        ASSERT_TRUE(PumpUntil([&] { return w.isFinished(); }, 5000));
        EXPECT_LT(t.elapsed(), 1000);
        QCoreApplication::processEvents();
        EXPECT_EQ(delivered, posted);
    }
}

// Start registers the work with close: JoinWorkers stops it and returns only after it has
// ended, with its last posted step handed over.
TEST_F(Background, StartRegistersWithClose)
{
    std::atomic<bool> running{false};
    bool lastStep = false;
    auto *w = new TBackground([&](TBackground &b) {
        running = true;
        while (!b.Stopped())
            QThread::msleep(5);
        b.Post([&] { lastStep = true; });
    });
    QObject::connect(w, &QThread::finished, w, &QObject::deleteLater);
    w->Start();
    ASSERT_TRUE(PumpUntil([&] { return running.load(); }, 20000));
    QElapsedTimer t;
    t.start();
    JoinWorkers();
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_TRUE(StopFlag.load());
    EXPECT_TRUE(lastStep);
}

} // namespace
