#pragma once
// The first steps of the update check: the update server's version answer, fetched, decoded
// and compared with the running version. No window here; the check itself asks the user.
#include <QCoreApplication>
#include <QByteArray>
#include <QString>
#include <functional>

inline QString ProgramVersion() { return QStringLiteral("1.16"); }
inline QString VersionAnswerPath() { return QStringLiteral("/update/update.php"); }
inline QString UpdateArchivePath(const QString &version) { return QStringLiteral("/update/update") + version + QStringLiteral(".7z"); }
// The status text of a failed check; code 2, 3 or 4.
inline QString UpdateErrorText(int code)
{
    return QCoreApplication::translate("VersionAnswer", "Ошибка при проверке обновления !\r\nКод: %1").arg(code);
}

// The answer is Windows-1251: codes 192 to 255 are the letters "А" to "я"; every other byte
// is taken as the character of that code (so "Ё" and "ё", 168 and 184, are not letters here).
QString DecodeVersionAnswer(const QByteArray &raw);

struct VersionOffer {
    enum Kind {
        NoAnswer, // fewer than two "%"-separated fields, or a version that is no file name part: error code 2
        Current,  // the offered version is this one
        Offered,  // any other version, lower ones too
    } kind = NoAnswer;
    QString version; // field 1, as sent
    QString note;    // field 2
};
VersionOffer ParseVersionAnswer(const QString &text);

// GETs the version answer from server (a base address), redirects not followed: a redirect's
// own body is taken as the answer. Throws EHttp when there is no answer, EHttp::Stopped once
// stopped says so. Runs on any thread.
VersionOffer FetchVersionOffer(const QString &server, const std::function<bool()> &stopped = {});
