#pragma once
// One round of a test's waiting loop: the window thread's pending events, then a short sleep.
// A loop of bare processEvents() calls spins a core the whole time, which the worker, server or
// child program being waited for then lacks when the tests run side by side.
#include <QTest>

namespace testsupport {

inline void WaitStep()
{
    QTest::qWait(2);
}

} // namespace testsupport
