// Hostile settings files: every read, then the writes the window makes, checked against what
// the file promises: a deleted key takes exactly its own line, every other line is kept in
// order, and a written value reads back through a fresh reader.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "FuzzSupport.h"
#include "Func.h"
#include "shell/IniFile.h"

namespace {

void Fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "settings file broken: %s: \"%s\"\n", what, detail.toUtf8().constData());
    std::abort();
}

// The lines of a file as the reader takes them: without the byte order mark, each without
// its line end, and no empty line for the final line end. Carriage returns left at a line's end
// are dropped too: a save writes "\n" line ends, and the reader trims them anyway; so are
// further byte order marks at the start (a save drops the first, the next one then leads).
QList<QByteArray> LinesOf(QByteArray data)
{
    while (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QList<QByteArray> lines = data.split('\n');
    for (QByteArray &l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (QByteArray &l : lines)
        while (l.endsWith('\r'))
            l.chop(1);
    return lines;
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

// Names the program itself could write: printable, without the characters that end a name,
// and without format characters (a name that starts with U+FEFF reads back without it).
bool Plain(const QString &s)
{
    if (s.isEmpty() || s.trimmed() != s)
        return false;
    for (QChar c : s)
        if (c.unicode() < 32 || c == QLatin1Char('=') || c == QLatin1Char('[') || c == QLatin1Char(']')
            || c == QLatin1Char(';') || c == QLatin1Char('#') || c.unicode() == 0xFFFD
            || c.category() == QChar::Other_Format)
            return false;
    return true;
}

void Reads(const IniFile &ini)
{
    const QStringList sections = ini.ReadSections();
    for (qsizetype i = 0; i < sections.size() && i < 64; ++i) {
        const QStringList keys = ini.ReadSection(sections[i]);
        for (qsizetype k = 0; k < keys.size() && k < 64; ++k) {
            ini.ReadString(sections[i], keys[k], QString());
            ini.ReadInteger(sections[i], keys[k], 7);
            ini.ReadBool(sections[i], keys[k], true);
            if (!ini.ValueExists(sections[i], keys[k]))
                Fail("listed key does not exist", keys[k]);
        }
        if (!ini.SectionExists(sections[i]))
            Fail("listed section does not exist", sections[i]);
    }
}

void Writes(const std::string &path)
{
    IniFile ini(QString::fromStdString(path));
    const QString added = QStringLiteral("Fuzz New Section");
    const bool hadAdded = ini.SectionExists(added);
    QString section, key;
    for (const QString &s : ini.ReadSections()) {
        if (!Plain(s) || s.compare(added, Qt::CaseInsensitive) == 0)
            continue;
        for (const QString &k : ini.ReadSection(s))
            if (Plain(k)) {
                section = s;
                key = k;
                break;
            }
        if (!key.isEmpty())
            break;
    }
    if (!key.isEmpty()) {
        const QList<QByteArray> before = LinesOf(ReadAll(path));
        ini.DeleteKey(section, key);
        const QList<QByteArray> after = LinesOf(ReadAll(path));
        if (after.size() != before.size() - 1)
            Fail("a deleted key took other lines", key);
        qsizetype gone = 0;
        while (gone < after.size() && after[gone] == before[gone])
            ++gone;
        for (qsizetype i = gone; i < after.size(); ++i)
            if (after[i] != before[i + 1])
                Fail("a line changed when a key was deleted", QString::fromUtf8(before[i + 1]));

        ini.WriteString(section, key, QStringLiteral("fuzz value"));
        if (IniFile(ini.FileName()).ReadString(section, key, QString()) != QLatin1String("fuzz value"))
            Fail("written value does not read back", section + QLatin1Char('/') + key);
    }
    ini.WriteInteger(added, QStringLiteral("Count"), 42);
    if (IniFile(ini.FileName()).ReadInteger(added, QStringLiteral("Count"), 0) != 42)
        Fail("value of a new section does not read back", QStringLiteral("Count"));
    if (!key.isEmpty() && IniFile(ini.FileName()).ReadString(section, key, QString()) != QLatin1String("fuzz value"))
        Fail("a new section lost another value", key);
    if (!hadAdded) {
        ini.EraseSection(added);
        if (IniFile(ini.FileName()).SectionExists(added))
            Fail("erased section still there", added);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = fuzz::InputFile(data, size, "settings.ini");
    try {
        Reads(IniFile(QString::fromStdString(path)));
        Writes(path);
    } catch (const EVantorel &e) {
        // the scratch file is always readable and writable: an error here is a fault
        Fail("unexpected error", QString::fromUtf8(e.what()));
    }
    return 0;
}
