#pragma once
// Transfer progress on the window's controls.
#include "update/Http.h"

class QLabel;
class QProgressBar;
class TMainForm;

// The work-begin and work handlers on a bar and a label: work-begin puts the bar at 0 with the
// expected byte count as its maximum; each work step moves the bar, sets the label to
// FormatSize(done) + " / " + FormatSize(maximum) and lets the window catch up.
HttpProgress BarProgress(QProgressBar *bar, QLabel *label);
// GetHTTPFilePBar's progress on the main window's prbBar and lblInfo.
void BindPBarProgress(TMainForm *f);
