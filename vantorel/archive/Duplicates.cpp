#include "archive/Duplicates.h"
#include "Func.h"
#include "catalog/SQLite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>
#include <openssl/evp.h>

namespace {
constexpr qint64 kBlock = 1 << 20;     // whole-file reads
constexpr qint64 kHead = 4096;         // the first block that tells most same-size files apart
constexpr int kLockstepLimit = 32;     // files of one set read side by side (open files, buffers)
constexpr int kKeepOpenLimit = 64;     // larger same-size runs close each file after its head

struct CtxFree {
    void operator()(EVP_MD_CTX *c) const { EVP_MD_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_MD_CTX, CtxFree>;

Ctx NewMd5()
{
    Ctx c(EVP_MD_CTX_new());
    if (!c || EVP_DigestInit_ex(c.get(), EVP_md5(), nullptr) != 1)
        throw EVantorel(QCoreApplication::translate("Duplicates", "MD5 недоступен"));
    return c;
}

Ctx CopyMd5(EVP_MD_CTX *from)
{
    Ctx c(EVP_MD_CTX_new());
    if (!c || EVP_MD_CTX_copy_ex(c.get(), from) != 1)
        throw EVantorel(QCoreApplication::translate("Duplicates", "MD5 недоступен"));
    return c;
}

struct Digest {
    unsigned char md[16];
};

Digest Final(EVP_MD_CTX *c)
{
    Digest d{};
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(c, d.md, &len) != 1 || len != sizeof d.md)
        throw EVantorel(QCoreApplication::translate("Duplicates", "MD5 недоступен"));
    return d;
}

QString Hex(const Digest &d)
{
    static const char digits[] = "0123456789ABCDEF";
    QString s(32, Qt::Uninitialized);
    QChar *p = s.data();
    for (unsigned char b : d.md) {
        *p++ = QLatin1Char(digits[b >> 4]);
        *p++ = QLatin1Char(digits[b & 15]);
    }
    return s;
}

struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(Fd &&o) noexcept : fd(std::exchange(o.fd, -1)) {}
    Fd &operator=(Fd &&o) noexcept
    {
        reset();
        fd = std::exchange(o.fd, -1);
        return *this;
    }
    ~Fd() { reset(); }
    void reset()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

struct Entry {
    int folder = 0;
    std::string name; // as the directory gave it
    qint64 size = 0;
    Digest md5{};
    bool hashed = false;
    bool bad = false;
    dev_t dev = 0; // the file on disk, whatever name it was found under
    ino_t ino = 0;
};

struct Folder {
    QString path; // absolute, with a trailing slash
    DIR *dir = nullptr;
};

Fd OpenIn(const std::vector<Folder> &folders, const Entry &e)
{
    Fd f(::openat(dirfd(folders[size_t(e.folder)].dir), e.name.c_str(), O_RDONLY | O_CLOEXEC));
    if (f.fd >= 0 && e.size > kBlock) // small files are read whole by the default read-ahead
        posix_fadvise(f.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return f;
}

// Reads exactly n bytes; false on an error or a file that shrank.
bool ReadAll(int fd, char *buf, qint64 n)
{
    qint64 got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, buf + got, size_t(n - got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        got += r;
    }
    return true;
}

// One thread's files and buffers, reused from one size to the next. Slots number the
// files of the current size.
struct Worker {
    const std::vector<Folder> &folders;
    std::vector<Entry> &entries;
    const int *same = nullptr;       // entries of the current size, by slot
    std::vector<Fd> fds;
    std::vector<qint64> pos;         // bytes already read from each open file
    std::vector<char> heads;         // kHead bytes per slot
    std::vector<std::vector<char>> bufs;
    std::vector<char> one;

    Entry &At(int slot) { return entries[size_t(same[slot])]; }
    const char *Head(int slot) const { return heads.data() + size_t(slot) * kHead; }

    // Files of one size (and first block) read side by side: files whose blocks stay equal
    // share one running digest, so each distinct content is hashed once; a file that
    // parts from all others is dropped (it has no twin).
    void Together(const std::vector<int> &set, qint64 size, bool headRead, const std::function<bool()> &between)
    {
        struct Part {
            std::vector<int> members; // readable
            Ctx ctx;
        };
        std::vector<Part> parts;
        {
            Part all{{}, NewMd5()};
            for (int s : set)
                if (!At(s).bad)
                    all.members.push_back(s);
            if (all.members.size() < 2)
                return;
            // one head stands for all: the set shares it
            if (headRead)
                EVP_DigestUpdate(all.ctx.get(), Head(all.members[0]), size_t(kHead));
            parts.push_back(std::move(all));
        }
        std::vector<std::vector<int>> groups;
        for (qint64 off = headRead ? kHead : 0; off < size && !parts.empty(); off += kBlock) {
            const qint64 n = qMin(kBlock, size - off);
            std::vector<Part> next;
            for (Part &p : parts) {
                groups.clear();
                for (int i : p.members) {
                    std::vector<char> &b = bufs[size_t(i)];
                    if (b.size() < size_t(n))
                        b.resize(size_t(n));
                    if (!ReadAll(fds[size_t(i)].fd, b.data(), n)) {
                        At(i).bad = true;
                        continue;
                    }
                    auto g = std::find_if(groups.begin(), groups.end(), [&](const std::vector<int> &gr) {
                        return memcmp(bufs[size_t(gr[0])].data(), b.data(), size_t(n)) == 0;
                    });
                    if (g == groups.end())
                        groups.push_back({i});
                    else
                        g->push_back(i);
                }
                // each group of two or more goes on with its own copy of the digest so far
                std::vector<std::vector<int> *> keep;
                for (std::vector<int> &g : groups)
                    if (g.size() > 1)
                        keep.push_back(&g);
                std::vector<Ctx> ctxs(keep.size());
                for (size_t j = 1; j < keep.size(); ++j)
                    ctxs[j] = CopyMd5(p.ctx.get());
                if (!keep.empty())
                    ctxs[0] = std::move(p.ctx);
                for (size_t j = 0; j < keep.size(); ++j) {
                    EVP_DigestUpdate(ctxs[j].get(), bufs[size_t((*keep[j])[0])].data(), size_t(n));
                    next.push_back({std::move(*keep[j]), std::move(ctxs[j])});
                }
            }
            parts = std::move(next);
            if (between && !between())
                return;
        }
        for (Part &p : parts) {
            const Digest d = Final(p.ctx.get());
            for (int i : p.members) {
                At(i).md5 = d;
                At(i).hashed = true;
            }
        }
    }

    // Each file of a large set hashed on its own, one buffer for all.
    void Each(const std::vector<int> &set, const std::function<bool()> &between)
    {
        if (one.size() < size_t(kBlock))
            one.resize(size_t(kBlock));
        for (int s : set) {
            Entry &e = At(s);
            if (e.bad)
                continue;
            Fd &f = fds[size_t(s)];
            if (f.fd < 0) {
                f = OpenIn(folders, e);
                pos[size_t(s)] = 0;
            }
            if (f.fd < 0) {
                e.bad = true;
                continue;
            }
            Ctx c = NewMd5();
            if (pos[size_t(s)] == kHead)
                EVP_DigestUpdate(c.get(), Head(s), size_t(kHead));
            for (;;) {
                const ssize_t r = ::read(f.fd, one.data(), size_t(kBlock));
                if (r < 0 && errno == EINTR)
                    continue;
                if (r < 0) {
                    e.bad = true;
                    break;
                }
                if (r == 0)
                    break;
                EVP_DigestUpdate(c.get(), one.data(), size_t(r));
                if (between && !between())
                    return;
            }
            f.reset();
            if (!e.bad) {
                e.md5 = Final(c.get());
                e.hashed = true;
            }
        }
    }

    // All files of one size: split by their first block, then hash what still has a twin.
    void Size(const int *sameSize, int n, qint64 size, const std::function<bool()> &between)
    {
        same = sameSize;
        fds.clear();
        fds.resize(size_t(n));
        pos.assign(size_t(n), 0);
        if (bufs.size() < size_t(n))
            bufs.resize(size_t(n));
        const bool keepOpen = n <= kKeepOpenLimit;
        const bool headRead = size > kHead;
        if (headRead && heads.size() < size_t(n) * kHead)
            heads.resize(size_t(n) * kHead);
        std::vector<int> readable; // slots of files that opened
        for (int s = 0; s < n; ++s) {
            Fd f = OpenIn(folders, At(s));
            if (f.fd < 0) {
                At(s).bad = true;
                continue;
            }
            if (headRead) {
                if (!ReadAll(f.fd, heads.data() + size_t(s) * kHead, kHead)) {
                    At(s).bad = true;
                    continue;
                }
                pos[size_t(s)] = kHead;
            }
            if (keepOpen)
                fds[size_t(s)] = std::move(f);
            readable.push_back(s);
        }
        auto sameHead = [&](int a, int b) { return memcmp(Head(a), Head(b), size_t(kHead)) == 0; };
        if (headRead)
            std::stable_sort(readable.begin(), readable.end(),
                             [&](int a, int b) { return memcmp(Head(a), Head(b), size_t(kHead)) < 0; });
        std::vector<int> set;
        for (size_t i = 0; i < readable.size();) {
            size_t j = i + 1;
            if (!headRead)
                j = readable.size();
            while (j < readable.size() && sameHead(readable[i], readable[j]))
                ++j;
            if (j - i > 1) {
                set.assign(readable.begin() + long(i), readable.begin() + long(j));
                if (keepOpen && set.size() <= size_t(kLockstepLimit))
                    Together(set, size, headRead, between);
                else
                    Each(set, between);
                if (between && !between())
                    break;
            }
            i = j;
        }
        fds.clear();
    }
};
} // namespace

QString FileMD5(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    Fd f(::open(name.constData(), O_RDONLY | O_CLOEXEC));
    if (f.fd < 0)
        throw EVantorel(QCoreApplication::translate("Duplicates", "Не удалось прочитать файл %1").arg(path));
    posix_fadvise(f.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    Ctx c = NewMd5();
    std::vector<char> buf(static_cast<size_t>(kBlock));
    for (;;) {
        const ssize_t r = ::read(f.fd, buf.data(), buf.size());
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            throw EVantorel(QCoreApplication::translate("Duplicates", "Не удалось прочитать файл %1").arg(path));
        if (r == 0)
            break;
        EVP_DigestUpdate(c.get(), buf.data(), size_t(r));
    }
    return Hex(Final(c.get()));
}

QVector<TDuplicateGroup> FindDuplicates(const QStringList &folderList, TSQLiteDatabase &db, const TSearchStep &step,
                                        QStringList *unreadable)
{
    db.ExecSQL(QStringLiteral("DELETE FROM compare"));
    std::vector<Folder> folders;
    struct DirClose {
        std::vector<Folder> &f;
        ~DirClose()
        {
            for (Folder &d : f)
                if (d.dir)
                    closedir(d.dir);
        }
    } closeDirs{folders};
    std::vector<Entry> entries;
    for (const QString &path : folderList) {
        Folder folder{QDir::cleanPath(QDir(path).absolutePath()), opendir(QFile::encodeName(path).constData())};
        if (!folder.path.endsWith(QLatin1Char('/')))
            folder.path += QLatin1Char('/');
        folders.push_back(folder);
        if (!folder.dir)
            continue; // a folder that is not there has no files
        const int dfd = dirfd(folder.dir);
        while (const dirent *d = readdir(folder.dir)) {
            if (d->d_type == DT_DIR)
                continue;
            if (d->d_name[0] == '.' && (d->d_name[1] == 0 || (d->d_name[1] == '.' && d->d_name[2] == 0)))
                continue;
            Entry e;
            e.folder = int(folders.size() - 1);
            e.name = d->d_name;
            struct stat st;
            if (fstatat(dfd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                e.bad = true; // gone since the listing
            } else if (S_ISLNK(st.st_mode)) {
                // A link is not a copy: deleting it as one frees nothing, and deleting its
                // target as the copy would leave it dangling. It only counts when it is broken.
                if (fstatat(dfd, d->d_name, &st, 0) == 0)
                    continue;
                e.bad = true;
            } else if (!S_ISREG(st.st_mode)) {
                continue; // pipes and devices hold no content to compare
            } else {
                e.size = qint64(st.st_size);
                e.dev = st.st_dev;
                e.ino = st.st_ino;
            }
            entries.push_back(std::move(e));
        }
    }
    // Two names of one file (a hard link, a folder listed again through another path) are
    // one file: the first in folder-list and name order stands for it.
    {
        std::vector<int> byName(entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
            byName[i] = int(i);
        std::sort(byName.begin(), byName.end(), [&](int a, int b) {
            const Entry &x = entries[size_t(a)], &y = entries[size_t(b)];
            return x.folder != y.folder ? x.folder < y.folder
                                        : QFile::decodeName(x.name.c_str()) < QFile::decodeName(y.name.c_str());
        });
        std::set<std::pair<dev_t, ino_t>> seen;
        std::vector<bool> drop(entries.size(), false);
        for (int i : byName) {
            const Entry &e = entries[size_t(i)];
            if (!e.bad && !seen.insert({e.dev, e.ino}).second)
                drop[size_t(i)] = true;
        }
        std::vector<Entry> kept;
        kept.reserve(entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
            if (!drop[i])
                kept.push_back(std::move(entries[i]));
        entries = std::move(kept);
    }
    const int total = int(entries.size());
    std::atomic<int> done{0};
    std::atomic<bool> stop{false};

    // same-size runs, smallest size first; a file alone in its size cannot have a twin
    std::vector<int> order;
    order.reserve(entries.size());
    for (int i = 0; i < total; ++i)
        if (!entries[size_t(i)].bad)
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return entries[size_t(a)].size < entries[size_t(b)].size; });
    std::vector<std::pair<size_t, int>> runs; // start in order, length
    int alone = total - int(order.size());
    for (size_t i = 0; i < order.size();) {
        size_t j = i + 1;
        while (j < order.size() && entries[size_t(order[j])].size == entries[size_t(order[i])].size)
            ++j;
        if (j - i > 1)
            runs.push_back({i, int(j - i)});
        else
            ++alone;
        i = j;
    }
    done = alone;
    // only this thread calls step; once it said stop, it is not asked again
    auto mainBetween = [&] {
        if (stop)
            return false;
        if (step && !step(done, total))
            stop = true;
        return !stop;
    };
    std::function<bool()> helperBetween = [&] { return !stop; };

    if (mainBetween()) {
        // two threads take sizes in turn; each writes only its own entries
        std::atomic<size_t> next{0};
        auto work = [&](const std::function<bool()> &between) {
            Worker w{folders, entries, nullptr, {}, {}, {}, {}, {}};
            for (;;) {
                const size_t r = next++;
                if (r >= runs.size() || stop)
                    break;
                const auto [start, n] = runs[r];
                w.Size(order.data() + start, n, entries[size_t(order[start])].size, between);
                done += n;
                if (!between())
                    break;
            }
        };
        std::mutex m;
        std::condition_variable cv;
        bool helperDone = false;
        std::exception_ptr helperError;
        std::thread helper([&] {
            try {
                work(helperBetween);
            } catch (...) {
                helperError = std::current_exception();
                stop = true;
            }
            std::lock_guard<std::mutex> l(m);
            helperDone = true;
            cv.notify_all();
        });
        std::exception_ptr mainError;
        try {
            work(mainBetween);
        } catch (...) {
            mainError = std::current_exception();
            stop = true;
        }
        // the window still gets its turn while the other thread finishes
        for (;;) {
            std::unique_lock<std::mutex> l(m);
            if (cv.wait_for(l, std::chrono::milliseconds(20), [&] { return helperDone; }))
                break;
            l.unlock();
            mainBetween();
        }
        helper.join();
        if (mainError)
            std::rethrow_exception(mainError);
        if (helperError)
            std::rethrow_exception(helperError);
    }

    // rows in folder-list and name order
    std::vector<int> rows;
    std::vector<QString> names(entries.size());
    for (int i = 0; i < total; ++i) {
        const Entry &e = entries[size_t(i)];
        if (e.bad || e.hashed) {
            rows.push_back(i);
            names[size_t(i)] = QFile::decodeName(e.name.c_str());
        }
    }
    std::sort(rows.begin(), rows.end(), [&](int a, int b) {
        const Entry &x = entries[size_t(a)], &y = entries[size_t(b)];
        if (x.folder != y.folder)
            return x.folder < y.folder;
        return names[size_t(a)] < names[size_t(b)];
    });
    struct Row {
        QString file, md5;
    };
    std::vector<Row> stored;
    db.BeginTransaction();
    try {
        TSQLitePrepared insert(db, QStringLiteral("INSERT INTO compare VALUES(?,?)"));
        for (int i : rows) {
            const Entry &e = entries[size_t(i)];
            const QString path = folders[size_t(e.folder)].path + names[size_t(i)];
            if (e.bad) {
                if (unreadable)
                    *unreadable << path;
            } else {
                stored.push_back({path, Hex(e.md5)});
                insert.Exec({stored.back().file, stored.back().md5});
            }
        }
    } catch (...) {
        db.Rollback();
        throw;
    }
    db.Commit();

    // the groups as the table holds them: by digest, files in the order they were stored
    std::vector<int> byMd5(stored.size());
    for (size_t i = 0; i < stored.size(); ++i)
        byMd5[i] = int(i);
    std::stable_sort(byMd5.begin(), byMd5.end(), [&](int a, int b) { return stored[size_t(a)].md5 < stored[size_t(b)].md5; });
    QVector<TDuplicateGroup> groups;
    for (size_t i = 0; i < byMd5.size();) {
        size_t j = i + 1;
        while (j < byMd5.size() && stored[size_t(byMd5[j])].md5 == stored[size_t(byMd5[i])].md5)
            ++j;
        if (j - i > 1) {
            TDuplicateGroup g{stored[size_t(byMd5[i])].md5, {}};
            for (size_t k = i; k < j; ++k)
                g.files << stored[size_t(byMd5[k])].file;
            groups.push_back(std::move(g));
        }
        i = j;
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
