#pragma once
// Progress on the program's launcher entry (taskbar button), over D-Bus where the desktop listens.
#include <QObject>

class TaskbarProgress : public QObject {
    Q_OBJECT
public:
    explicit TaskbarProgress(QObject *parent = nullptr);
    void setProgress(qint64 value, qint64 max); // max 0 hides the progress
private:
    void send(bool visible, double fraction);
    double last_ = -1;
};
