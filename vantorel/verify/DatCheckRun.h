#pragma once
// A DAT check of several platforms off the window thread. No widgets: the window gets each
// platform's result and the end through queued calls onto `receiver`'s thread.
#include "verify/DatVerify.h"

#include <QPointer>
#include <QThread>
#include <functional>
#include <vector>

struct TDatCheckJob {
    int platform = 0;
    QStringList dats;
};

class TDatCheckRun : public QThread {
    Q_OBJECT
public:
    using Started = std::function<void(int platform)>;
    using Finished = std::function<void(const std::vector<TDatPlatformResult> &results, bool stopped)>;
    // `titles` empty: the catalog's (PlatformTitleFiles). StopFlag ends the run within a second.
    TDatCheckRun(QObject *receiver, std::vector<TDatCheckJob> jobs, Started started, Finished finished,
                 TTitleSource titles = {});

protected:
    void run() override;

private:
    QPointer<QObject> receiver_;
    std::vector<TDatCheckJob> jobs_;
    Started started_;
    Finished finished_;
    TTitleSource titles_;
};

// The short text of the status line and the one box after a run (window's words, Russian).
QString DatRunSummary(const std::vector<TDatPlatformResult> &results, bool stopped);
