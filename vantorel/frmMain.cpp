#include "frmMain.h"
#include <QStatusBar>

TMainForm *MainForm = nullptr;

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent) {}

void TMainForm::setStatusText(const QString &text) { statusBar()->showMessage(text); }
