#pragma once
// A plain INI file: "[section]" lines and "key=value" lines, UTF-8.
// Section and key names compare without regard to case, as the system INI routines do.
// Every write goes straight to disk through a temporary file and a rename, so a crash
// never leaves half a file; lines the program does not know (comments, other keys,
// other sections) are kept byte for byte and in their order. A missing file reads as
// empty and is created by the first write. Reads notice when the file changed on disk.
#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <vector>

// Replaces fileName with data as a whole: a temporary file beside it, every byte written and
// synced, then renamed into place (keeping the old file's mode). False with errno set on
// failure; the old file is then untouched and the temporary file gone.
bool WriteAtomically(const QString &fileName, const QByteArray &data);

class IniFile {
public:
    explicit IniFile(const QString &fileName);

    const QString &FileName() const { return fileName_; }

    // Reads raise EVantorel only when the file exists and cannot be read.
    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    // Decimal (or 0x hex) integer; anything else gives def.
    int ReadInteger(const QString &section, const QString &key, int def) const;
    // "0" is false, any other integer true; "true"/"false" are accepted too.
    bool ReadBool(const QString &section, const QString &key, bool def) const;

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    QStringList ReadSections() const;
    QStringList ReadSection(const QString &section) const; // key names, in file order

    // Writes raise EVantorel when the file cannot be written; the old file then stays as it was.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);
    void DeleteKey(const QString &section, const QString &key);
    void EraseSection(const QString &section);

private:
    struct Line {
        QByteArray raw; // the line as stored, without its end
        QString key;    // empty for headers, comments and other lines
        QString value;
    };
    struct Section {
        QString name;        // empty for the lines before the first header
        std::vector<Line> lines; // lines[0] is the header, except for the leading block
    };

    void refresh() const;  // reload when the file on disk differs from what we hold
    void load() const;
    void save();
    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    static int findKey(const Section &s, const QString &key);

    QString fileName_;
    mutable QMutex mutex_;
    mutable std::vector<Section> sections_;
    mutable bool loaded_ = false;
    struct Stamp { // identifies one version of the file: every save renames a new file into place
        bool exists = false;
        qint64 size = -1, ino = -1, sec = -1, nsec = -1;
        bool operator==(const Stamp &) const = default;
    };
    static Stamp StampOf(const QString &fileName);
    mutable Stamp stamp_;
};
