#pragma once
// Reading archives (7z, zip, rar) through libarchive: list, select, extract.
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

struct TArchiveItem {
    QString PackedName; // path inside the archive, with the archive's own separators
    bool Directory = false;
    qint64 Size = 0; // uncompressed
    bool Selected = false;
    QString LinkTarget; // a symbolic link's target, or the member a hard link names
    bool HardLink = false;
};

// One archive for one operation: open, ListFiles, select, extract.
// Errors are thrown as EVantorel.
class TArchive {
public:
    using ProgressEvent = std::function<void(qint64 value, qint64 maximum)>;

    explicit TArchive(QString fileName);

    const QString &FileName() const { return fileName_; }
    void ListFiles();
    int ItemCount() const { return int(items_.size()); }
    TArchiveItem &Items(int i) { return items_[i]; }
    const TArchiveItem &Items(int i) const { return items_[i]; }

    void ExtractAll(const QString &dest) { extract(dest, false); }
    void ExtractSelected(const QString &dest) { extract(dest, true); }

    // Items not written because they would have landed outside the destination
    // (absolute paths, "..", links pointing out) or are of a kind we don't write.
    const QStringList &Skipped() const { return skipped_; }

    // After ListFiles: the members that would land outside any destination (absolute
    // paths, "..", links pointing out), each with the link target when it is one. An
    // archive with such members is one to refuse whole where nothing of it may be trusted.
    QStringList EscapingMembers() const;

    ProgressEvent OnProgress;

private:
    void extract(const QString &dest, bool selectedOnly);

    QString fileName_;
    QVector<TArchiveItem> items_;
    QStringList skipped_;
    bool listed_ = false;
};

// Path components of a packed name when it is safe to place under a destination
// ('/' and '\' both separate; "." parts dropped). Empty when absolute, with "..",
// with a drive letter, or naming nothing.
QStringList SafeArchivePath(const QString &packedName);

// The packed name as the catalog records it: every '\' and '/' removed.
QString MemberName(const QString &packedName);
