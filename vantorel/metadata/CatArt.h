// TCat: box art for the releases of the catalog, fetched from the art host on a worker thread.
#pragma once

#include "metadata/Artwork.h"

#include "shell/Background.h"

#include <QVector>
#include <functional>

// A platform check box of the scraper group, in group order.
struct TCatBox {
    int id = 0;
    bool checked = false;
};

// The steps the worker hands to the window thread: begin, row, finish and failed while the
// worker waits, rows and boxDone in the helper's batches.
struct TCatSteps {
    std::function<void(int checkedBoxes)> begin;
    std::function<void(int rows)> rows;                                              // a platform's rows
    std::function<void(int platform, const QString &name, int rows, int index)> row; // before a fetch
    std::function<void(int box)> boxDone;
    std::function<void(int fetched, int present)> finish;
    std::function<void(const QString &message)> failed;
};

class TCat : public TBackground {
public:
    // window: the object whose thread runs the steps; host: the art host's base address.
    TCat(QObject *window, QVector<TCatBox> boxes, QString host, JpegOptions options, TCatSteps steps);
    int fetched() const { return fetched_; }
    int present() const { return present_; }

protected:
    void Work() override;

private:
    QVector<TCatBox> boxes_;
    QString host_;
    JpegOptions options_;
    TCatSteps steps_;
    int fetched_ = 0, present_ = 0;
};
