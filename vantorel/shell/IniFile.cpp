/*
 * Holds an INI file as a list of sections, each a list of raw lines with the key and value parsed
 * out, so lines it does not understand are written back unchanged. Reads lock mutex_ and call
 * refresh, which reloads only when the file's stamp differs from the one taken at the last load or
 * save. Writes lock, always reload, edit the lines in memory and save the whole file through
 * WriteAtomically. sections_, stamp_ and loaded_ are shared by every call and touched only under
 * mutex_.
 */
#include "shell/IniFile.h"
#include "Func.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Decode(const QByteArray &b) { return QString::fromUtf8(b).trimmed(); }

// Keys and values are single-line by nature; a line break would forge further lines.
QByteArray Encode(const QString &s)
{
    QString t = s;
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t.toUtf8();
}

bool SameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

// Every byte written and synced, then renamed over the target.
// (Buffered Qt writers have reported success after a short write; this checks each one.)
bool WriteAtomically(const QString &fileName, const QByteArray &data)
{
    const QByteArray target = QFile::encodeName(fileName);
    QByteArray tmpl = target + ".XXXXXX";
    // The temporary file sits beside the target, so the final rename never crosses file systems.
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = true;
    struct stat old {};
    if (::stat(target.constData(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    else
        ::fchmod(fd, 0644);
    // write may store fewer bytes than asked, so done advances by n until all is written; EINTR
    // retries the same chunk, and any other error ends the loop.
    for (qsizetype done = 0; ok && done < data.size();) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            ok = false;
        } else {
            done += n;
        }
    }
    ok = ok && ::fsync(fd) == 0;
    // Kept so that, when errno is zero at the end, the error from the write or fsync stage is
    // still reported; errno is put back after unlink, which may change it.
    const int saved = errno;
    // close runs even after a failed write or fsync, so the descriptor is never left open.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tmpl.constData(), target.constData()) == 0;
    if (!ok) {
        const int e = errno ? errno : saved;
        ::unlink(tmpl.constData());
        errno = e;
    }
    return ok;
}

IniFile::IniFile(const QString &fileName) : fileName_(fileName) {}

// A missing file gives exists false and -1 elsewhere, so two missing stamps compare equal. A save
// renames a fresh file into place, which changes the inode even when size and time match.
IniFile::Stamp IniFile::StampOf(const QString &fileName)
{
    Stamp s;
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) == 0) {
        s.exists = true;
        s.size = st.st_size;
        s.ino = qint64(st.st_ino);
        s.sec = st.st_mtim.tv_sec;
        s.nsec = st.st_mtim.tv_nsec;
    }
    return s;
}

// Index 0 always holds the lines before the first header, so a missing file yields one empty
// leading section and reads fall back to their defaults. The stamp is taken before reading, so a
// change landing between the two makes the next refresh reload. loaded_ is cleared on a read error
// so the next call retries.
void IniFile::load() const
{
    sections_.clear();
    sections_.push_back(Section{}); // the lines before the first header
    QFile f(fileName_);
    stamp_ = StampOf(fileName_);
    loaded_ = true;
    if (!stamp_.exists)
        return;
    if (!f.open(QIODevice::ReadOnly)) {
        loaded_ = false;
        throw EVantorel(QCoreApplication::translate("IniFile", "Не удалось прочитать %1: %2").arg(fileName_, f.errorString()));
    }
    QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        loaded_ = false;
        throw EVantorel(QCoreApplication::translate("IniFile", "Не удалось прочитать %1: %2").arg(fileName_, f.errorString()));
    }
    // A three-byte prefix is dropped so it does not end up in the first header or key.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    const QList<QByteArray> rawLines = data.split('\n');
    for (int i = 0; i < rawLines.size(); ++i) {
        QByteArray raw = rawLines[i];
        if (raw.endsWith('\r'))
            raw.chop(1);
        // For "a=1\n", split gives "a=1" and ""; dropping the "" keeps save from adding a blank
        // line each time.
        if (i == rawLines.size() - 1 && raw.isEmpty())
            break; // the final line end
        const QByteArray t = raw.trimmed();
        Line line{raw, {}, {}};
        if (t.startsWith('[') && t.endsWith(']') && t.size() >= 2) {
            sections_.push_back(Section{Decode(t.mid(1, t.size() - 2)), {line}});
            continue;
        }
        // A line with no '=' or with '=' as its first byte keeps an empty key and is invisible to
        // lookups.
        if (!t.isEmpty() && t[0] != ';' && t[0] != '#') {
            const int eq = raw.indexOf('=');
            if (eq > 0) {
                line.key = Decode(raw.left(eq));
                line.value = Decode(raw.mid(eq + 1));
            }
        }
        sections_.back().lines.push_back(line);
    }
}

void IniFile::refresh() const
{
    if (!loaded_ || !(StampOf(fileName_) == stamp_))
        load();
}

// Each line is written back with '\n', so CRLF endings become LF.
void IniFile::save()
{
    QByteArray out;
    for (const Section &s : sections_)
        for (const Line &l : s.lines) {
            out += l.raw;
            out += '\n';
        }
    QDir().mkpath(QFileInfo(fileName_).absolutePath());
    if (!WriteAtomically(fileName_, out)) {
        const QString err = QString::fromLocal8Bit(std::strerror(errno));
        loaded_ = false; // what we hold may no longer match the disk
        throw EVantorel(QCoreApplication::translate("IniFile", "Не удалось записать %1: %2").arg(fileName_, err));
    }
    // Taking the new stamp keeps this object's own save from forcing a reload on the next read.
    stamp_ = StampOf(fileName_);
}

// Starts at 1 so the leading block never matches; with duplicate headers the first wins.
const IniFile::Section *IniFile::findSection(const QString &name) const
{
    for (std::size_t i = 1; i < sections_.size(); ++i)
        if (SameName(sections_[i].name, name))
            return &sections_[i];
    return nullptr;
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    return const_cast<Section *>(static_cast<const IniFile *>(this)->findSection(name));
}

// The first matching key wins, so a later duplicate in the section is never read or changed.
int IniFile::findKey(const Section &s, const QString &key)
{
    for (std::size_t i = 0; i < s.lines.size(); ++i)
        if (!s.lines[i].key.isEmpty() && SameName(s.lines[i].key, key))
            return int(i);
    return -1;
}

QString IniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    QMutexLocker lock(&mutex_);
    refresh();
    const Section *s = findSection(section);
    if (!s)
        return def;
    const int i = findKey(*s, key);
    return i < 0 ? def : s->lines[std::size_t(i)].value;
}

// A missing key reads as an empty string, which fails both parses: "42" gives 42, "0x1F" gives 31,
// "12abc" gives def.
int IniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    const QString v = ReadString(section, key, QString());
    bool ok = false;
    int n = v.toInt(&ok, 10);
    if (!ok && (v.startsWith(QLatin1String("0x")) || v.startsWith(QLatin1String("0X"))))
        n = v.mid(2).toInt(&ok, 16);
    return ok ? n : def;
}

// "TRUE" gives true, "0" false, "yes" def.
bool IniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    const QString v = ReadString(section, key, QString());
    if (SameName(v, QStringLiteral("true")))
        return true;
    if (SameName(v, QStringLiteral("false")))
        return false;
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::SectionExists(const QString &section) const
{
    QMutexLocker lock(&mutex_);
    refresh();
    return findSection(section) != nullptr;
}

bool IniFile::ValueExists(const QString &section, const QString &key) const
{
    QMutexLocker lock(&mutex_);
    refresh();
    const Section *s = findSection(section);
    return s && findKey(*s, key) >= 0;
}

QStringList IniFile::ReadSections() const
{
    QMutexLocker lock(&mutex_);
    refresh();
    QStringList r;
    for (std::size_t i = 1; i < sections_.size(); ++i)
        r << sections_[i].name;
    return r;
}

QStringList IniFile::ReadSection(const QString &section) const
{
    QMutexLocker lock(&mutex_);
    refresh();
    QStringList r;
    if (const Section *s = findSection(section))
        for (const Line &l : s->lines)
            if (!l.key.isEmpty())
                r << l.key;
    return r;
}

void IniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    QMutexLocker lock(&mutex_);
    load(); // another writer may have changed the file since we last looked
    Section *s = findSection(section);
    if (!s) {
        // a blank line before a new section, unless the file is empty
        Section &last = sections_.back();
        if (!last.lines.empty() && !last.lines.back().raw.trimmed().isEmpty())
            last.lines.push_back(Line{});
        sections_.push_back(Section{section, {Line{'[' + Encode(section) + ']', {}, {}}}});
        s = &sections_.back();
    }
    const QByteArray raw = Encode(key) + '=' + Encode(value);
    const QString v = Decode(Encode(value)); // what a reader will see
    const int i = findKey(*s, key);
    // The whole line is replaced, so spaces around '=' are lost.
    if (i >= 0) {
        Line &l = s->lines[std::size_t(i)];
        l.raw = raw;
        l.value = v;
    } else {
        // after the last key of the section, before any trailing blank lines
        std::size_t at = s->lines.size();
        // at stops at 1 so a new key never goes before the header; for [header, "a=1", "", ""], at
        // is 2.
        while (at > 1 && s->lines[at - 1].raw.trimmed().isEmpty())
            --at;
        s->lines.insert(s->lines.begin() + std::ptrdiff_t(at), Line{raw, key, v});
    }
    // If save throws, the edited lines stay held but loaded_ is false, so the next read reloads
    // from disk.
    save();
}

void IniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::DeleteKey(const QString &section, const QString &key)
{
    QMutexLocker lock(&mutex_);
    load();
    Section *s = findSection(section);
    if (!s)
        return;
    const int i = findKey(*s, key);
    if (i < 0)
        return;
    s->lines.erase(s->lines.begin() + i);
    save();
}

// The header and every line up to the next header go, comments included; the file is written only
// when a section matched.
void IniFile::EraseSection(const QString &section)
{
    QMutexLocker lock(&mutex_);
    load();
    for (std::size_t i = 1; i < sections_.size(); ++i)
        if (SameName(sections_[i].name, section)) {
            sections_.erase(sections_.begin() + std::ptrdiff_t(i));
            save();
            return;
        }
}
