/*
 * Reads and rewrites the "DatFile=" setting of an auditor's config file byte by byte, leaving
 * every other byte as it was. Reading and writing split the file in the same way, into lines that
 * keep their own endings, and both find setting lines by a case-insensitive "DatFile=" at the
 * start of a line. ReadDatFile is lenient: it returns an empty value when the file cannot be
 * opened, and the last matching line wins. WriteDatFile first checks the value, then reads the
 * file through ReadWhole, which throws on failure. It puts the value into every matching line, or
 * appends one line, and writes the result back through WriteAtomically.
 */
#include "auditor/KestConfig.h"
#include "Func.h"
#include "shell/IniFile.h"
#include "shell/Platforms.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace {
// Must start the line exactly, so "datfile=" matches but " DatFile=" with a leading space does
// not.
const QByteArray key = "DatFile=";
// The auditor reads lines into 512 bytes and refuses longer ones.
constexpr int maxLine = 509;

bool IsDatLine(const QByteArray &line)
{
    return line.size() >= key.size() && line.left(key.size()).compare(key, Qt::CaseInsensitive) == 0;
}

// The lines of data, each with its own end ("\n", "\r\n" or none for the last).
QList<QByteArray> SplitKeepingEnds(const QByteArray &data)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < data.size()) {
        const qsizetype nl = data.indexOf('\n', start);
        // With no '\n' left, the rest of the data is the last line, with no end. Empty data gives
        // an empty list, and a trailing "\n" adds no empty line.
        const qsizetype end = nl < 0 ? data.size() : nl + 1;
        lines << data.mid(start, end - start);
        start = end;
    }
    return lines;
}

QByteArray Body(const QByteArray &line)
{
    // "DatFile=x\r\n" gives "DatFile=x"; a final "\r" without a '\n' is removed too.
    QByteArray b = line;
    if (b.endsWith('\n'))
        b.chop(1);
    if (b.endsWith('\r'))
        b.chop(1);
    return b;
}

QByteArray ReadWhole(const QString &cfgFile)
{
    QFile f(cfgFile);
    // The missing-file case is checked before open so it gets its own message.
    if (!QFileInfo(cfgFile).isFile())
        throw EVantorel(QCoreApplication::translate("KestConfig", "Файл не найден: %1").arg(cfgFile));
    if (!f.open(QIODevice::ReadOnly))
        throw EVantorel(QCoreApplication::translate("KestConfig", "Не удалось прочитать %1: %2").arg(cfgFile, f.errorString()));
    const QByteArray data = f.readAll();
    // readAll still returns a partial result after an error; this check keeps a short read from
    // being rewritten as if it were the whole file.
    if (f.error() != QFileDevice::NoError)
        throw EVantorel(QCoreApplication::translate("KestConfig", "Не удалось прочитать %1: %2").arg(cfgFile, f.errorString()));
    return data;
}
} // namespace

QString KestCode(int platform)
{
    // Platform 13 gets "2600"; every other platform takes SysCode.
    return platform == 13 ? QStringLiteral("2600") : SysCode(platform);
}

QString KestInfoFileName(const QString &appDir, int platform)
{
    const QString code = KestCode(platform);
    // appDir is joined with no separator, so it must already end in one.
    return appDir + QStringLiteral("UTILS/KestTools/Kest") + code + QStringLiteral("/KestInfo.cfg");
}

QString ReadDatFile(const QString &cfgFile)
{
    QFile f(cfgFile);
    // A missing or unreadable file reads as "no value" rather than an error.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QString value;
    for (const QByteArray &line : SplitKeepingEnds(f.readAll()))
        if (IsDatLine(line))
            value = QString::fromUtf8(Body(line).mid(key.size())).trimmed();
    return value;
}

void WriteDatFile(const QString &cfgFile, const QString &datFile)
{
    const QByteArray value = datFile.toUtf8();
    // Checks the UTF-8 bytes, so bytes of multibyte characters (0x80 and up) pass; control bytes
    // and DEL are refused, since a '\n' or '\r' would split the line.
    for (const char c : value)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            throw EVantorel(QCoreApplication::translate("KestConfig", "Имя файла %1 содержит управляющий символ").arg(datFile));
    // A value of only spaces is refused, since ReadDatFile would trim it to empty.
    if (value.trimmed().isEmpty())
        throw EVantorel(QCoreApplication::translate("KestConfig", "DAT файл не указан"));
    // Counts UTF-8 bytes, not characters.
    if (key.size() + value.size() > maxLine)
        throw EVantorel(QCoreApplication::translate("KestConfig", "Имя файла %1 слишком длинное для %2").arg(datFile, cfgFile));

    const QByteArray old = ReadWhole(cfgFile);
    QList<QByteArray> lines = SplitKeepingEnds(old);
    // One "\r\n" anywhere makes the appended text use "\r\n", even in a file with mixed endings.
    const QByteArray eol = old.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    bool found = false;
    for (QByteArray &line : lines) {
        if (!IsDatLine(line))
            continue;
        // Whatever follows the body ("\r\n", "\n" or nothing) is kept, so each rewritten line
        // keeps its own ending.
        const QByteArray end = line.mid(Body(line).size());
        line = key + value + end;
        found = true;
    }
    if (!found) {
        // Gives an unterminated last line an end so the new line does not join it; an empty file
        // gets only the new line.
        if (!lines.isEmpty() && !lines.last().endsWith('\n'))
            lines.last() += eol;
        lines << key + value + eol;
    }
    const QByteArray data = lines.join();
    // The message uses errno as it stands after WriteAtomically returns false.
    if (!WriteAtomically(cfgFile, data))
        throw EVantorel(QCoreApplication::translate("KestConfig", "Не удалось записать %1: %2").arg(cfgFile, QString::fromLocal8Bit(std::strerror(errno))));
}
