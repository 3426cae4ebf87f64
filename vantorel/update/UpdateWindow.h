#pragma once
// Transfer progress on the window's controls, and the update check of the start.
#include "update/Http.h"

class QLabel;
class QProgressBar;
class TMainForm;

// The work-begin and work handlers on a bar and a label: work-begin puts the bar at 0 with the
// expected byte count as its maximum; each work step moves the bar, sets the label to
// FormatSize(done) + " / " + FormatSize(maximum) and lets the window catch up.
HttpProgress BarProgress(QProgressBar *bar, QLabel *label);
// GetHTTPFilePBar's progress on the main window's prbBar and lblInfo; "СТОП" and closing the
// window stop its transfer.
void BindPBarProgress(TMainForm *f);
// The update check of the program's start, once the window is shown and when chkCheckUpdate is
// on: the version answer is awaited off the window thread (status "Проверка обновления..."),
// then the offer is put to the user on the window thread. A close or "СТОП" ends the wait.
void StartUpdateCheck(TMainForm *f);
