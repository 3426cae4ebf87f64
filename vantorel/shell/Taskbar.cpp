/*
 * Publishes a progress fraction to the desktop's launcher entry as a D-Bus Update signal on the
 * session bus, and hides the bar when there is nothing to show.
 */
#include "shell/Taskbar.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

TaskbarProgress::TaskbarProgress(QObject *parent) : QObject(parent) {}

void TaskbarProgress::setProgress(qint64 value, qint64 max)
{
    // No total or no progress yet hides the bar. 50 of 200 shows 0.25, and values past max are
    // held at 1.
    if (max <= 0 || value <= 0) {
        send(false, 0);
        return;
    }
    send(true, qBound(0.0, double(value) / double(max), 1.0));
}

void TaskbarProgress::send(bool visible, double fraction)
{
    // Hidden is keyed as -1, so hiding always differs from any shown fraction.
    const double key = visible ? fraction : -1;
    // One message per visible change of a percent is plenty.
    if (qAbs(key - last_) < 0.01 && (key < 0) == (last_ < 0))
        return;
    last_ = key;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage msg = QDBusMessage::createSignal(QStringLiteral("/org/vantorel/launcher"),
        QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    QVariantMap props;
    props.insert(QStringLiteral("progress-visible"), visible);
    props.insert(QStringLiteral("progress"), fraction);
    msg << QStringLiteral("application://vantorel.desktop") << props;
    bus.send(msg);
}
