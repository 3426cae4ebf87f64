#pragma once
// What the update check needs from outside that tests replace: the restart of the new
// program, the running program's file and the key update archives are checked against.
#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <functional>

inline QString NoUpdateServerText() { return QCoreApplication::translate("Update", "Сервер обновлений не задан: проверка обновления пропущена"); }
inline QString UpdateErrorCaption() { return QCoreApplication::translate("Update", "ОШИБКА ОБНОВЛЕНИЯ"); }
inline QString NoUpdateKeyText()
{
    return QCoreApplication::translate("Update", "Эта сборка программы не устанавливает обновления: проверка обновления пропущена");
}
inline QString UpdateCheckingText() { return QCoreApplication::translate("Update", "Проверка обновления..."); }

// Starts the updated program (by default Run of it without arguments). Returns the previous one.
using UpdateRestarter = std::function<void(const QString &program)>;
UpdateRestarter SetUpdateRestarter(UpdateRestarter r);
void RestartUpdatedProgram(const QString &program);

// The running program's full path (by default the one the process was started from).
QString SetRunningProgramFile(const QString &file);
QString RunningProgramFile();

// The key update archives must verify against (by default the build's; empty: none, and then
// the program installs no update). Returns the previous.
QByteArray SetUpdateKey(const QByteArray &publicKey);
QByteArray UpdateKey();
