#include "shell/Reporting.h"
#include "frmMain.h"

void EnableUI(bool) {}
