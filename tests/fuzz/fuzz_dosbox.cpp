// Hostile DOSBox configuration files: the keys the dialog reads, its [autoexec] lines, and the
// write back of both unchanged, which must read back the same and keep the user's comments.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include "FuzzSupport.h"
#include "Func.h"
#include "launch/DOSBoxConf.h"

namespace {

void Fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "DOSBox configuration broken: %s: \"%s\"\n", what, detail.toUtf8().constData());
    std::abort();
}

QByteArray ReadAll(const std::string &path)
{
    QByteArray out;
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            out.append(buf, qsizetype(n));
        std::fclose(f);
    }
    return out;
}

// The comment lines ("#" first) before the first [autoexec] line, without their line ends.
QList<QByteArray> Comments(const QByteArray &data)
{
    QList<QByteArray> out;
    for (QByteArray line : data.split('\n')) {
        // blanks at a line's end are no part of a comment (the write trims the file's end)
        while (!line.isEmpty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.chop(1);
        if (line.trimmed().toLower() == "[autoexec]")
            break;
        if (line.startsWith('#'))
            out << line;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = fuzz::InputFile(data, size, "dosbox.conf");
    const QString file = QString::fromStdString(path);
    try {
        const QHash<QString, QString> values = ReadDOSBoxValues(file);
        const QString autoexec = ReadAutoexec(file);
        WriteDOSBoxValues(file, values, autoexec);
        const QHash<QString, QString> again = ReadDOSBoxValues(file);
        // a value is one line: the settings writer turns a carriage return inside it into a blank
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            if (again.value(it.key()) != QString(it.value()).replace(QLatin1Char('\r'), QLatin1Char(' ')))
                Fail("a value changed on its way back", it.key() + QLatin1Char('=') + it.value());
        if (ReadAutoexec(file) != autoexec)
            Fail("[autoexec] changed on its way back", autoexec.left(200));
        const QByteArray written = ReadAll(path);
        for (const QByteArray &c : Comments(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))))
            if (!written.contains(c))
                Fail("a comment was lost", QString::fromLatin1(c));
    } catch (const EVantorel &e) {
        // the scratch file is always readable and writable: an error here is a fault
        Fail("unexpected error", QString::fromUtf8(e.what()));
    }
    return 0;
}
