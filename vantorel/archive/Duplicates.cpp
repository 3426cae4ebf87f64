#include "archive/Duplicates.h"
#include "Func.h"
#include "catalog/SQLite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <memory>
#include <utility>
#include <openssl/evp.h>

namespace {
constexpr qint64 kBlock = 1 << 20;     // whole-file reads
constexpr qint64 kHead = 4096;         // the first block that tells most same-size files apart
constexpr int kLockstepLimit = 32;     // files of one set read side by side (open files, buffers)

struct CtxFree {
    void operator()(EVP_MD_CTX *c) const { EVP_MD_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_MD_CTX, CtxFree>;

Ctx NewMd5()
{
    Ctx c(EVP_MD_CTX_new());
    if (!c || EVP_DigestInit_ex(c.get(), EVP_md5(), nullptr) != 1)
        throw EVantorel(QStringLiteral("MD5 недоступен"));
    return c;
}

QString Hex(EVP_MD_CTX *c)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(c, md, &len) != 1)
        throw EVantorel(QStringLiteral("MD5 недоступен"));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(md), int(len)).toHex().toUpper());
}

struct Entry {
    QString path;
    qint64 size = 0;
    QString md5; // set once known
    bool bad = false;
};

// Reads exactly n bytes (fewer only at the end of a file that shrank: an error).
void ReadBlock(QFile &f, char *buf, qint64 n)
{
    qint64 got = 0;
    while (got < n) {
        const qint64 r = f.read(buf + got, n - got);
        if (r <= 0)
            throw EVantorel(QStringLiteral("Не удалось прочитать файл %1: %2").arg(f.fileName(), f.errorString()));
        got += r;
    }
}

// Files of one size (and first block) read side by side: files whose blocks stay equal
// share one running digest, so each distinct content is hashed once; a file that
// parts from all others is dropped (it has no twin).
void HashTogether(QVector<Entry> &entries, const QVector<int> &set, qint64 size, const std::function<bool()> &between)
{
    struct Part {
        QVector<int> members; // indexes into files/buffers
        Ctx ctx;
    };
    const int k = int(set.size());
    std::vector<std::unique_ptr<QFile>> files(k);
    for (int i = 0; i < k; ++i) {
        files[i] = std::make_unique<QFile>(entries[set[i]].path);
        if (!files[i]->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            entries[set[i]].bad = true;
    }
    std::vector<QByteArray> bufs(k);
    std::vector<Part> parts;
    {
        Part all{{}, NewMd5()};
        for (int i = 0; i < k; ++i)
            if (!entries[set[i]].bad)
                all.members << i;
        if (all.members.size() > 1)
            parts.push_back(std::move(all));
    }
    for (qint64 off = 0; off < size && !parts.empty(); off += kBlock) {
        const qint64 n = qMin(kBlock, size - off);
        std::vector<Part> next;
        for (Part &p : parts) {
            QVector<int> alive;
            for (int i : p.members) {
                bufs[i].resize(n);
                try {
                    ReadBlock(*files[i], bufs[i].data(), n);
                    alive << i;
                } catch (const EVantorel &) {
                    entries[set[i]].bad = true;
                }
            }
            // split by content; each group of two or more goes on with its own copy of the digest
            QVector<QVector<int>> groups;
            for (int i : alive) {
                auto g = std::find_if(groups.begin(), groups.end(), [&](const QVector<int> &gr) { return bufs[gr[0]] == bufs[i]; });
                if (g == groups.end())
                    groups.push_back({i});
                else
                    g->push_back(i);
            }
            bool first = true;
            std::vector<Part> made;
            for (const QVector<int> &g : groups) {
                if (g.size() < 2)
                    continue;
                Ctx c;
                if (first) {
                    first = false;
                } else {
                    c = NewMd5();
                    EVP_MD_CTX_copy_ex(c.get(), p.ctx.get());
                }
                made.push_back({g, std::move(c)});
            }
            if (!made.empty())
                made[0].ctx = std::move(p.ctx);
            for (Part &m : made) {
                EVP_DigestUpdate(m.ctx.get(), bufs[m.members[0]].constData(), size_t(n));
                next.push_back(std::move(m));
            }
        }
        parts = std::move(next);
        if (between && !between())
            return;
    }
    for (Part &p : parts) {
        const QString md5 = Hex(p.ctx.get());
        for (int i : p.members)
            entries[set[i]].md5 = md5;
    }
}

void HashEach(QVector<Entry> &entries, const QVector<int> &set, const std::function<bool()> &between)
{
    for (int i : set) {
        try {
            QFile f(entries[i].path);
            if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                throw EVantorel(f.errorString());
            Ctx c = NewMd5();
            QByteArray buf(int(kBlock), Qt::Uninitialized);
            for (;;) {
                const qint64 r = f.read(buf.data(), kBlock);
                if (r < 0)
                    throw EVantorel(f.errorString());
                if (r == 0)
                    break;
                EVP_DigestUpdate(c.get(), buf.constData(), size_t(r));
                if (between && !between())
                    return;
            }
            entries[i].md5 = Hex(c.get());
        } catch (const EVantorel &) {
            entries[i].bad = true;
        }
    }
}
} // namespace

QString FileMD5(const QString &path)
{
    QVector<Entry> one{{path, 0, {}, false}};
    HashEach(one, {0}, {});
    if (one[0].bad)
        throw EVantorel(QStringLiteral("Не удалось прочитать файл %1").arg(path));
    return one[0].md5;
}

QVector<TDuplicateGroup> FindDuplicates(const QStringList &folders, TSQLiteDatabase &db, const TSearchStep &step,
                                        QStringList *unreadable)
{
    db.ExecSQL(QStringLiteral("DELETE FROM compare"));
    QVector<Entry> entries;
    for (const QString &folder : folders) {
        const QFileInfoList l = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo &fi : l)
            if (!fi.isDir())
                entries.push_back({fi.absoluteFilePath(), fi.size(), {}, false});
    }
    const int total = int(entries.size());
    int done = 0;
    bool stopped = false;
    auto between = [&] { return !step || step(done, total); };

    QHash<qint64, QVector<int>> bySize;
    for (int i = 0; i < total; ++i)
        bySize[entries[i].size].push_back(i);
    // files alone in their size are done without reading them
    for (const QVector<int> &s : std::as_const(bySize))
        if (s.size() < 2)
            ++done;
    stopped = !between();

    QList<qint64> sizes = bySize.keys();
    std::sort(sizes.begin(), sizes.end());
    for (qint64 size : sizes) {
        if (stopped)
            break;
        const QVector<int> &same = bySize[size];
        if (same.size() < 2)
            continue;
        QVector<QVector<int>> sets;
        if (size <= kHead) {
            sets.push_back(same);
        } else {
            QHash<QByteArray, QVector<int>> byHead;
            QList<QByteArray> order;
            for (int i : same) {
                QFile f(entries[i].path);
                if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
                    entries[i].bad = true;
                    continue;
                }
                QByteArray head(int(kHead), Qt::Uninitialized);
                try {
                    ReadBlock(f, head.data(), kHead);
                } catch (const EVantorel &) {
                    entries[i].bad = true;
                    continue;
                }
                if (!byHead.contains(head))
                    order << head;
                byHead[head].push_back(i);
            }
            for (const QByteArray &h : order)
                if (byHead[h].size() > 1)
                    sets.push_back(byHead[h]);
        }
        for (const QVector<int> &set : sets) {
            if (stopped)
                break;
            std::function<bool()> b = [&] { return (stopped = !between()) == false; };
            if (set.size() <= kLockstepLimit)
                HashTogether(entries, set, size, b);
            else
                HashEach(entries, set, b);
        }
        done += int(same.size());
        if (!stopped)
            stopped = !between();
    }

    db.BeginTransaction();
    try {
        TSQLitePrepared insert(db, QStringLiteral("INSERT INTO compare VALUES(?,?)"));
        for (const Entry &e : std::as_const(entries)) {
            if (e.bad && unreadable)
                *unreadable << e.path;
            else if (!e.md5.isEmpty())
                insert.Exec({e.path, e.md5});
        }
    } catch (...) {
        db.Rollback();
        throw;
    }
    db.Commit();

    QVector<TDuplicateGroup> groups;
    TSQLiteTable t = db.GetTable(QStringLiteral("SELECT md5 FROM compare GROUP BY md5 HAVING COUNT(md5) > 1 ORDER BY md5"));
    for (; !t.Eof(); t.Next()) {
        TDuplicateGroup g{t.FieldAsString(0), {}};
        TSQLiteTable f = db.GetTable(QStringLiteral("SELECT file FROM compare WHERE md5 = ? ORDER BY rowid"), {g.md5});
        for (; !f.Eof(); f.Next())
            g.files << f.FieldAsString(0);
        groups.push_back(std::move(g));
    }
    return groups;
}

QStringList MissingNames(const QStringList &a, const QStringList &b)
{
    QSet<QString> other;
    for (const QString &n : b)
        other.insert(n.toCaseFolded());
    QStringList out;
    for (const QString &n : a)
        if (!other.contains(n.toCaseFolded()))
            out << n;
    return out;
}
