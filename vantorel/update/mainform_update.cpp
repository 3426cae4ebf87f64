#include "update/UpdateWindow.h"

#include "frmMain.h"
#include "shell/Reporting.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <climits>
#include <memory>

namespace {
// The bar holds 32-bit numbers; larger transfers are scaled rather than cut.
int Scaled(qint64 value, qint64 maximum)
{
    while (maximum > INT_MAX) {
        maximum >>= 8;
        value >>= 8;
    }
    return int(value);
}
} // namespace

HttpProgress BarProgress(QProgressBar *bar, QLabel *label)
{
    auto max = std::make_shared<qint64>(0);
    QPointer<QProgressBar> b(bar);
    QPointer<QLabel> l(label);
    HttpProgress p;
    p.workBegin = [max, b](qint64 m) {
        *max = m;
        if (b) {
            b->setValue(0);
            b->setMaximum(Scaled(m, m));
        }
    };
    p.work = [max, b, l](qint64 done) {
        if (b)
            b->setValue(Scaled(std::min(done, *max), *max));
        if (l)
            l->setText(FormatSize(QString::number(done), false) + QStringLiteral(" / ") + FormatSize(QString::number(*max), false));
        ProcessMessages();
    };
    return p;
}

void BindPBarProgress(TMainForm *f)
{
    SetPBarProgress(BarProgress(f->prbBar, f->lblInfo));
}
