#include "sync/MetaImport.h"
#include "Func.h"
#include "catalog/Catalog.h"
#include "metadata/ScrapText.h"
#include "shell/Platforms.h"
#include "sync/CmpText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// A list's key word against a lower-case one, letter case aside.
bool Is(QByteArrayView key, QLatin1String word)
{
    return key.size() == word.size() && qstrnicmp(key.data(), word.data(), size_t(word.size())) == 0;
}

QByteArrayView TrimmedBytes(QByteArrayView v)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (!v.isEmpty() && blank(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && blank(v.back()))
        v.chop(1);
    return v;
}

bool ParseMetaCrc(QByteArrayView text, quint32 &crc)
{
    const QByteArrayView t = TrimmedBytes(text);
    if (t.size() != 8)
        return false;
    bool ok = false;
    crc = QByteArray::fromRawData(t.data(), t.size()).toUInt(&ok, 16);
    return ok;
}

QString MetaKey(const QString &name) { return name.trimmed().toLower(); }

// A value as stored: blanks around it cut, entities as the sites write them ("&amp;") decoded,
// in names and in the fields alike.
QString MetaText(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (uchar(c) >= 0x80)
            return DecodeListText(bytes.toByteArray());
    return QString::fromLatin1(bytes); // plain ASCII, the common case: no copy of the bytes first
}

QString MetaValue(QByteArrayView bytes)
{
    const QString value = MetaText(bytes);
    return value.contains(QLatin1Char('&')) ? HTMLDecode(value).trimmed() : value.trimmed();
}

// Only the texts the import keeps are decoded; keys are compared as bytes.
void MetaGameOf(const TCmpRawBlock &b, TMetaGame &g)
{
    g = TMetaGame();
    g.line = b.line;
    QString comment, name;
    for (const TCmpRawBlock::Field &f : b.fields) {
        if (f.parent >= 0 || f.isBlock())
            continue;
        const QByteArrayView key = b.key(f);
        // the first value of a key counts, as for a block's value()
        QString *field = nullptr;
        if (Is(key, QLatin1String("comment")))
            field = &comment;
        else if (Is(key, QLatin1String("name")))
            field = &name;
        else if (Is(key, QLatin1String("releaseyear")))
            field = &g.year;
        else if (Is(key, QLatin1String("releasemonth")))
            field = &g.month;
        else if (Is(key, QLatin1String("publisher")))
            field = &g.publisher;
        else if (Is(key, QLatin1String("developer")))
            field = &g.developer;
        else if (Is(key, QLatin1String("genre")))
            field = &g.genre;
        else if (Is(key, QLatin1String("serial")))
            field = &g.serial;
        else if (Is(key, QLatin1String("crc")) && !g.crc) {
            quint32 crc = 0;
            if (ParseMetaCrc(b.value(f), crc))
                g.crc = crc;
        }
        if (field && field->isEmpty())
            *field = MetaValue(b.value(f));
    }
    // then the rom blocks' own fields (not those of blocks further in)
    for (size_t i = 0; i < b.fields.size(); ++i) {
        const TCmpRawBlock::Field &rom = b.fields[i];
        if (rom.parent >= 0 || !rom.isBlock() || !Is(b.key(rom), QLatin1String("rom")))
            continue;
        for (size_t j = i + 1; j < b.fields.size() && b.fields[j].parent >= int(i); ++j) {
            const TCmpRawBlock::Field &f = b.fields[j];
            if (f.parent != int(i) || f.isBlock())
                continue;
            const QByteArrayView key = b.key(f);
            if (Is(key, QLatin1String("crc"))) {
                quint32 crc = 0;
                if (!g.crc && ParseMetaCrc(b.value(f), crc))
                    g.crc = crc;
            } else if (Is(key, QLatin1String("serial")) && g.serial.isEmpty()) {
                g.serial = MetaText(b.value(f)).trimmed();
            }
        }
    }
    // Lists keyed by "comment" carry the DAT name there; the others in "name".
    g.name = comment.isEmpty() ? name : comment;
}

constexpr int kMetaFieldCount = 5;

struct MetaImportStopped {};

// A text of the import: UTF-8 bytes it does not own. Plain texts are the list's own bytes (the
// lists stay in memory for the import); the rare text with an entity, an escape or a non-ASCII
// byte, and the stored rows' texts, are kept in a store of the import (MetaStore).
struct MetaBytes {
    const char *p = nullptr;
    qsizetype n = 0;
    bool isEmpty() const { return n == 0; }
    QByteArrayView view() const { return QByteArrayView(p, n); }
    friend bool operator==(MetaBytes a, MetaBytes b) { return a.n == b.n && (a.n == 0 || std::memcmp(a.p, b.p, size_t(a.n)) == 0); }
    friend bool operator!=(MetaBytes a, MetaBytes b) { return !(a == b); }
};

// Texts of the import's own making; their bytes stay put while the store grows.
class MetaStore {
public:
    MetaBytes Keep(QByteArray bytes)
    {
        if (bytes.isEmpty())
            return {};
        kept_.push_back(std::move(bytes));
        return {kept_.back().constData(), kept_.back().size()};
    }

private:
    std::vector<QByteArray> kept_;
};

// A game as the import keeps it: each text in the form it is stored in (decoded, trimmed, UTF-8).
struct MetaRec {
    MetaBytes name, serial;
    MetaBytes field[kMetaFieldCount]; // year, month, publisher, developer, genre
    std::optional<quint32> crc;
    bool hasInfo() const
    {
        for (const MetaBytes &f : field)
            if (!f.isEmpty())
                return true;
        return false;
    }
};

MetaRec MetaRecOf(const TMetaGame &g, MetaStore &store)
{
    MetaRec r;
    r.name = store.Keep(g.name.toUtf8());
    r.serial = store.Keep(g.serial.toUtf8());
    r.crc = g.crc;
    const QString *const fields[kMetaFieldCount] = {&g.year, &g.month, &g.publisher, &g.developer, &g.genre};
    for (int i = 0; i < kMetaFieldCount; ++i)
        r.field[i] = store.Keep(fields[i]->toUtf8());
    return r;
}

// Rows by CRC-32: the lookup made for every game of every list. Checksums are evenly spread
// already, so their low bits index an open table directly.
class MetaCrcIndex {
public:
    void Reserve(qsizetype n)
    {
        size_t size = 16;
        while (size < size_t(n) * 2)
            size *= 2;
        if (size > slots_.size())
            rehash(size);
    }
    int Value(quint32 crc) const
    {
        if (slots_.empty())
            return -1;
        for (size_t i = crc & mask_;; i = (i + 1) & mask_) {
            const Slot &s = slots_[i];
            if (s.row < 0 || s.crc == crc)
                return s.row;
        }
    }
    void Insert(quint32 crc, int row) // replaces the row of a known crc
    {
        if (size_t(count_ + 1) * 2 > slots_.size())
            rehash(std::max<size_t>(16, slots_.size() * 2));
        for (size_t i = crc & mask_;; i = (i + 1) & mask_) {
            Slot &s = slots_[i];
            if (s.row < 0)
                ++count_;
            else if (s.crc != crc)
                continue;
            s = {crc, row};
            return;
        }
    }

private:
    struct Slot {
        quint32 crc = 0;
        int row = -1; // -1: free
    };
    void rehash(size_t size)
    {
        std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(size));
        mask_ = size - 1;
        count_ = 0;
        for (const Slot &s : old)
            if (s.row >= 0)
                Insert(s.crc, s.row);
    }
    std::vector<Slot> slots_;
    size_t mask_ = 0;
    qsizetype count_ = 0;
};

// A meta_db row in memory during an import.
struct MetaImportRow {
    qint64 rowid = 0; // 0: new
    MetaRec game;
    bool changed = false;
    int indexed = 0; // when it was last indexed by its keys (1, 2, ...)
};

// An import's rows in memory, with the bytes their texts are in.
struct MetaGathered {
    std::vector<QByteArray> texts; // the files, whole
    MetaStore store;
    std::vector<MetaImportRow> rows;
};

struct MetaScanGaveUp {};

constexpr qint64 kMetaWholeFileLimit = qint64(64) << 20;

// key against a lower-case ASCII word, letter case aside (as Is, inline: it runs per field).
bool MetaIsWord(QByteArrayView key, const char *word, qsizetype n)
{
    if (key.size() != n)
        return false;
    for (qsizetype i = 0; i < n; ++i)
        if ((key[i] | 0x20) != word[i]) // the words are letters only
            return false;
    return true;
}
template <qsizetype N>
bool MetaIsWord(QByteArrayView key, const char (&word)[N])
{
    return MetaIsWord(key, word, N - 1);
}

bool MetaPlainAscii(QByteArrayView v, bool entities)
{
    for (const char c : v)
        if (uchar(c) >= 0x80 || (entities && c == '&'))
            return false;
    return true;
}

struct MetaHexDigits {
    signed char value[256] = {};
    constexpr MetaHexDigits()
    {
        for (int c = 0; c < 256; ++c)
            value[c] = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    }
};
constexpr MetaHexDigits kMetaHexDigits;

// A CRC-32 as ParseMetaCrc reads it, without a copy for the common eight hex digits.
bool MetaCrcOf(QByteArrayView text, quint32 &crc)
{
    const QByteArrayView t = TrimmedBytes(text);
    if (t.size() != 8)
        return false;
    quint32 v = 0;
    for (const char c : t) {
        const int d = kMetaHexDigits.value[uchar(c)];
        if (d < 0)
            return ParseMetaCrc(text, crc); // whatever else the number reader takes
        v = v << 4 | quint32(d);
    }
    crc = v;
    return true;
}

// raw as MetaValue makes it (or, serial, as a rom block's serial: trimmed, no entities), in
// UTF-8; copied: raw is not the list's own bytes; plain: raw is known to hold neither "&" nor a
// byte above ASCII.
MetaBytes MetaStoredValue(QByteArrayView raw, bool copied, bool plain, bool serial, MetaStore &store)
{
    const QByteArrayView v = TrimmedBytes(raw);
    if (!plain && !MetaPlainAscii(v, !serial))
        return store.Keep(serial ? MetaText(raw).trimmed().toUtf8() : MetaValue(raw).toUtf8());
    if (copied)
        return store.Keep(v.toByteArray());
    return {v.data(), v.size()};
}

// The first of '"', '\\', '\n' from p on, else e; plain false when a byte before it is '&' or
// above ASCII. Names are the longest texts of a list: sixteen bytes at a time where it can.
const char *MetaQuotedRun(const char *p, const char *const e, bool &plain)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), newline = _mm_set1_epi8('\n'),
                  amp = _mm_set1_epi8('&');
    for (; e - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const unsigned stop = unsigned(_mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)), _mm_cmpeq_epi8(v, newline))));
        // the top bit of each byte: above ASCII
        const unsigned odd = unsigned(_mm_movemask_epi8(v) | _mm_movemask_epi8(_mm_cmpeq_epi8(v, amp)));
        if (stop) {
            if (odd & ((stop & (0u - stop)) - 1))
                plain = false;
            return p + std::countr_zero(stop);
        }
        if (odd)
            plain = false;
    }
#endif
    for (; p < e; ++p) {
        const char c = *p;
        if (c == '"' || c == '\\' || c == '\n')
            return p;
        if (uchar(c) >= 0x80 || c == '&')
            plain = false;
    }
    return e;
}

// Byte classes of the list text, as the list reader cuts it.
struct MetaListBytes {
    bool blank[256] = {};     // between tokens
    bool wordEnd[256] = {};   // ends a bare word
    constexpr MetaListBytes()
    {
        for (const char c : {' ', '\t', '\r', '\n', '\f', '\v'})
            blank[uchar(c)] = wordEnd[uchar(c)] = true;
        for (const char c : {'(', ')', '"'})
            wordEnd[uchar(c)] = true;
    }
};
constexpr MetaListBytes kMetaListBytes;

// The import's reading of a whole list held in memory: the list reader's grammar, its tokens
// taken in place, and only the fields the import keeps turned into values. It gives up at the
// first thing the grammar does not allow; the list reader then reads that file and says where.
class MetaListScan {
public:
    MetaListScan(QByteArrayView text, MetaStore &store) : p_(text.data()), e_(text.data() + text.size()), store_(store) {}

    // false: not well formed. A stop ends it after the game in hand, as well formed.
    template <class OnGame>
    bool Run(OnGame &&onGame)
    {
        for (;;) {
            QByteArrayView kind, open;
            const Tok t = next(kind);
            if (t == Tok::End)
                return !bad_;
            if (t != Tok::Word || next(open) != Tok::Open)
                return false;
            const bool game = MetaIsWord(kind, "game") || MetaIsWord(kind, "machine");
            if (game)
                g_ = Found();
            if (!body(game ? &g_ : nullptr, 1, false))
                return false;
            if (game) {
                MetaRec r;
                r.crc = g_.crc ? g_.crc : g_.romCrc;
                r.serial = g_.serial.isEmpty() ? g_.romSerial : g_.serial;
                // Lists keyed by "comment" carry the DAT name there; the others in "name".
                r.name = g_.comment.isEmpty() ? g_.name : g_.comment;
                for (int i = 0; i < kMetaFieldCount; ++i)
                    r.field[i] = g_.field[i];
                onGame(r);
                if (StopFlag)
                    return true;
            }
        }
    }

private:
    using Tok = TCmpToken;
    enum Key { None, Comment, Name, Serial, Crc, Field0 };

    // What a game block gave, before the block's own fields are preferred to its rom blocks'.
    struct Found {
        MetaBytes comment, name, serial, romSerial, field[kMetaFieldCount];
        std::optional<quint32> crc, romCrc;
    };

    static int KeyOf(QByteArrayView k)
    {
        switch (k.size()) {
        case 3:
            return MetaIsWord(k, "crc") ? Crc : None;
        case 4:
            return MetaIsWord(k, "name") ? Name : None;
        case 5:
            return MetaIsWord(k, "genre") ? Field0 + 4 : None;
        case 6:
            return MetaIsWord(k, "serial") ? Serial : None;
        case 7:
            return MetaIsWord(k, "comment") ? Comment : None;
        case 9:
            return MetaIsWord(k, "publisher") ? Field0 + 2 : MetaIsWord(k, "developer") ? Field0 + 3 : None;
        case 11:
            return MetaIsWord(k, "releaseyear") ? Field0 : None;
        case 12:
            return MetaIsWord(k, "releasemonth") ? Field0 + 1 : None;
        default:
            return None;
        }
    }

    // Fields of a block up to its ")"; g: the game's, when the block is the game (rom false) or
    // one of its rom blocks (rom true).
    bool body(Found *g, int depth, bool rom)
    {
        if (depth > 32) // as deep as the list reader goes
            return false;
        for (;;) {
            QByteArrayView key, value;
            const Tok t = next(key);
            if (t == Tok::Close)
                return true;
            if (t != Tok::Word)
                return false;
            const Tok v = next(value);
            if (v == Tok::Open) {
                const bool isRom = g && !rom && MetaIsWord(key, "rom");
                if (!body(isRom ? g : nullptr, depth + 1, isRom))
                    return false;
                continue;
            }
            if (v != Tok::Word && v != Tok::Text)
                return false;
            if (!g)
                continue;
            const int k = KeyOf(key);
            if (k == None)
                continue;
            quint32 crc = 0;
            if (rom) {
                if (k == Crc && !g->romCrc && MetaCrcOf(value, crc))
                    g->romCrc = crc;
                else if (k == Serial && g->romSerial.isEmpty())
                    g->romSerial = MetaStoredValue(value, copied_, plain_, true, store_);
                continue;
            }
            // the first value of a key counts
            MetaBytes *const to = k == Comment ? &g->comment
                : k == Name                    ? &g->name
                : k == Serial                  ? &g->serial
                : k >= Field0                  ? &g->field[k - Field0]
                                               : nullptr;
            if (to && to->isEmpty())
                *to = MetaStoredValue(value, copied_, plain_, false, store_);
            else if (k == Crc && !g->crc && MetaCrcOf(value, crc))
                g->crc = crc;
        }
    }

    // The next token, as the list reader cuts it; a quoted text's bytes without its quotes
    // (copied_ when an escaped quote made them a copy; plain_ when they are known to be plain
    // ASCII without "&"). End at the end, and at an unclosed quote
    // with bad_ raised.
    Tok next(QByteArrayView &tok)
    {
        const char *p = p_;
        while (p < e_ && kMetaListBytes.blank[uchar(*p)])
            ++p;
        if (p == e_) {
            p_ = p;
            return Tok::End;
        }
        const char c = *p;
        if (c == '(' || c == ')') {
            p_ = p + 1;
            return c == '(' ? Tok::Open : Tok::Close;
        }
        if (c != '"') {
            const char *const b = p;
            while (p < e_ && !kMetaListBytes.wordEnd[uchar(*p)])
                ++p;
            tok = QByteArrayView(b, p - b);
            copied_ = plain_ = false;
            p_ = p;
            return Tok::Word;
        }
        const char *const b = ++p;
        plain_ = true;
        p = MetaQuotedRun(p, e_, plain_);
        if (p < e_ && *p == '"') {
            tok = QByteArrayView(b, p - b);
            copied_ = false;
            p_ = p + 1;
            return Tok::Text;
        }
        plain_ = false;
        // a backslash: an escaped quote, else the backslash itself
        esc_.truncate(0);
        esc_.append(b, p - b);
        for (;;) {
            if (p == e_ || *p == '\n') {
                bad_ = true;
                return Tok::End;
            }
            if (*p == '"')
                break;
            ++p;
            if (p < e_ && *p == '"') {
                esc_.append('"');
                ++p;
            } else {
                esc_.append('\\');
            }
            const char *const s = p;
            p = MetaQuotedRun(p, e_, plain_);
            esc_.append(s, p - s);
        }
        tok = QByteArrayView(esc_);
        copied_ = true;
        p_ = p + 1;
        return Tok::Text;
    }

    const char *p_, *e_;
    MetaStore &store_;
    QByteArray esc_;
    bool copied_ = false, plain_ = false, bad_ = false;
    Found g_;
};
} // namespace

QString MetaCleanYear(const QString &s)
{
    const QString y = s.trimmed();
    if (y.isEmpty() || y == QLatin1String("0") || y == QLatin1String("TBA") || y.contains(QLatin1Char('x'), Qt::CaseInsensitive))
        return QString();
    return y;
}

namespace {
QString MetaCleanName(const QString &s)
{
    const QString n = s.trimmed();
    return n == QLatin1String("???") ? QString() : n;
}
} // namespace

QString MetaPublisherText(const QString &publisher, const QString &developer)
{
    const QString p = MetaCleanName(publisher), d = MetaCleanName(developer);
    if (!p.isEmpty() && !d.isEmpty() && p.compare(d, Qt::CaseInsensitive) != 0)
        return p + QStringLiteral(" / ") + d;
    return p.isEmpty() ? d : p;
}

void ReadMetaLists(const QStringList &files, const std::function<void(const TMetaGame &)> &onGame,
                   const std::function<void(const QString &)> &show)
{
    for (const QString &path : files) {
        if (StopFlag)
            return;
        if (show)
            show(QFileInfo(path).fileName());
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw EVantorel(QCoreApplication::translate("MetaImport", "Не удалось открыть файл \"%1\". %2")
                                .arg(QDir::toNativeSeparators(path), file.errorString()));
        TCmpTextReader reader(&file);
        TCmpRawBlock b;
        TMetaGame g;
        unsigned blocks = 0;
        while (!StopFlag && reader.readNextRaw(b)) {
            if (!Is(b.kind(), QLatin1String("game")) && !Is(b.kind(), QLatin1String("machine")))
                continue;
            MetaGameOf(b, g);
            onGame(g);
            if (show && (++blocks & 255) == 0)
                show(QFileInfo(path).fileName());
        }
        if (reader.hasError())
            throw EVantorel(QCoreApplication::translate("MetaImport", "%1: ошибка в строке %2, столбце %3: %4")
                                .arg(QDir::toNativeSeparators(path))
                                .arg(reader.lineNumber())
                                .arg(reader.columnNumber())
                                .arg(reader.errorString()));
        if (file.error() != QFileDevice::NoError)
            throw EVantorel(QCoreApplication::translate("MetaImport", "Не удалось прочитать файл \"%1\". %2")
                                .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
}

void EnsureMetaTable()
{
    LocalDB.ExecSQL(QStringLiteral("CREATE TABLE IF NOT EXISTS meta_db (platform INTEGER, crc INTEGER, serial TEXT, name TEXT,"
                                   " year TEXT, month TEXT, publisher TEXT, developer TEXT, genre TEXT)"));
    // A platform's rows are read whole and matched in memory: the platform is the one key asked
    // for, and an index in insertion order costs a bulk import little.
    LocalDB.ExecSQL(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_meta_db_platform ON meta_db (platform)"));
}

TMetaImport ImportMetadata(const QStringList &files, int P, const std::function<void(const QString &)> &show)
{
    if (SysCode(P).isEmpty())
        throw EVantorel(QCoreApplication::translate("MetaImport", "Нет платформы %1").arg(P));
    TMetaImport r;
    try {
    RunInTransaction(LocalDB, [&] {
        // in the import's own transaction: a first import commits once, table and rows together
        EnsureMetaTable();
        // The platform's rows with every game of the files merged into them, in memory: the files read
        // with the import's own scan (scan), or else by the list reader.
        const auto gather = [&](bool scan) {
            r = TMetaImport();
            MetaGathered out;
            // The files' bytes, whole: the rows point into them until they are written.
            std::vector<QByteArray> &texts = out.texts;
            texts.reserve(size_t(files.size()));
            MetaStore &store = out.store;
            // The platform's rows in memory, found by hash: one lookup per game of the files.
            std::vector<MetaImportRow> &rows = out.rows;
            MetaCrcIndex byCrc;
            QHash<QByteArrayView, int> bySerial;
            // By name, the last row indexed with it. A game whose checksum no row has can only join a
            // row without one (a row with another checksum is a variant), so at first only those rows
            // are indexed by name: lists keyed by checksum then cost no name keys at all. A game with
            // no checksum may join any row; the map of every name is made when the first one comes.
            QHash<QString, int> byNameNoCrc, byName;
            bool allNames = false;
            int indexed = 0;
            const auto nameKey = [](MetaBytes name) { return MetaKey(QString::fromUtf8(name.view())); };
            auto index = [&](int i) {
                MetaImportRow &row = rows[size_t(i)];
                const MetaRec &g = row.game;
                row.indexed = ++indexed;
                if (g.crc)
                    byCrc.Insert(*g.crc, i);
                if (!g.serial.isEmpty())
                    bySerial.insert(g.serial.view(), i);
                if (!g.name.isEmpty() && (!g.crc || allNames)) {
                    const QString key = nameKey(g.name);
                    if (!g.crc)
                        byNameNoCrc.insert(key, i);
                    if (allNames)
                        byName.insert(key, i);
                }
            };
            auto named = [&](const MetaRec &g) {
                if (g.crc && !allNames)
                    return byNameNoCrc.isEmpty() ? -1 : byNameNoCrc.value(nameKey(g.name), -1);
                if (!allNames) {
                    allNames = true;
                    byName.reserve(qsizetype(rows.capacity()));
                    for (int i = 0; i < int(rows.size()); ++i) {
                        const MetaImportRow &row = rows[size_t(i)];
                        if (row.game.name.isEmpty())
                            continue;
                        int &at = byName[nameKey(row.game.name)];
                        if (at == 0 || rows[size_t(at - 1)].indexed < row.indexed)
                            at = i + 1; // one above the row while the map is made: 0 is no row yet
                    }
                    for (int &at : byName)
                        --at;
                }
                return byName.value(nameKey(g.name), -1);
            };
            for (TSQLiteTable t = LocalDB.GetTable(QStringLiteral("SELECT rowid,crc,serial,name,year,month,publisher,developer,"
                                                                  "genre FROM meta_db WHERE platform = ? ORDER BY rowid DESC"),
                                                   {P});
                 !t.Eof(); t.Next()) {
                MetaImportRow row;
                row.rowid = t.FieldAsInteger(0);
                if (!t.FieldIsNull(1))
                    row.game.crc = quint32(t.FieldAsInteger(1));
                row.game.serial = store.Keep(t.FieldAsString(2).toUtf8());
                row.game.name = store.Keep(t.FieldAsString(3).toUtf8());
                for (int i = 0; i < kMetaFieldCount; ++i)
                    row.game.field[i] = store.Keep(t.FieldAsString(4 + i).toUtf8());
                rows.push_back(std::move(row));
                index(int(rows.size()) - 1); // newest first, so the oldest row of a key wins
            }

            // Room for every game the largest list may hold (some 70 bytes a game), so the maps do
            // not grow step by step during the reading.
            qint64 largest = 0;
            for (const QString &f : files)
                largest = qMax(largest, QFileInfo(f).size());
            const qsizetype room = qsizetype(rows.size()) + qsizetype(qMin<qint64>(largest / 64, 4'000'000));
            rows.reserve(size_t(room));
            byCrc.Reserve(room);

            auto merge = [&](const MetaRec &g) {
                ++r.games;
                if ((g.name.isEmpty() && !g.crc && g.serial.isEmpty()) || !g.hasInfo())
                    return;
                ++r.withInfo;
                int at = -1;
                if (g.crc)
                    at = byCrc.Value(*g.crc);
                if (at < 0 && !g.serial.isEmpty())
                    at = bySerial.value(g.serial.view(), -1);
                if (at < 0 && !g.name.isEmpty()) {
                    // the same name with another checksum is another game (a variant)
                    const int byItsName = named(g);
                    if (byItsName >= 0) {
                        const MetaRec &h = rows[size_t(byItsName)].game;
                        if (!(g.crc && h.crc && *g.crc != *h.crc) && !(!g.serial.isEmpty() && !h.serial.isEmpty() && g.serial != h.serial))
                            at = byItsName;
                    }
                }
                if (at < 0) {
                    MetaImportRow row;
                    row.game = g;
                    row.changed = true;
                    rows.push_back(std::move(row));
                    index(int(rows.size()) - 1);
                    return;
                }
                MetaImportRow &row = rows[size_t(at)];
                MetaRec &h = row.game;
                bool changed = false, keys = false;
                if (g.crc && !h.crc) {
                    h.crc = g.crc;
                    keys = true;
                }
                if (!g.serial.isEmpty() && h.serial.isEmpty()) {
                    h.serial = g.serial;
                    keys = true;
                }
                if (!g.name.isEmpty() && h.name != g.name) {
                    h.name = g.name;
                    keys = true;
                }
                changed = keys;
                for (int i = 0; i < kMetaFieldCount; ++i) {
                    const MetaBytes v = g.field[i];
                    if (!v.isEmpty() && h.field[i] != v) {
                        h.field[i] = v;
                        changed = true;
                    }
                }
                row.changed = row.changed || changed;
                if (keys)
                    index(at);
            };

            for (const QString &path : files) {
                if (StopFlag)
                    break;
                const QString shown = QFileInfo(path).fileName();
                if (show)
                    show(shown);
                // a file too large to hold (not a metadata list, most likely) is streamed
                if (!scan || QFileInfo(path).size() > kMetaWholeFileLimit) {
                    ReadMetaLists({path}, [&](const TMetaGame &g) { merge(MetaRecOf(g, store)); }, show);
                    continue;
                }
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    throw EVantorel(QCoreApplication::translate("MetaImport", "Не удалось открыть файл \"%1\". %2")
                                        .arg(QDir::toNativeSeparators(path), file.errorString()));
                texts.push_back(file.readAll());
                if (file.error() != QFileDevice::NoError)
                    throw EVantorel(QCoreApplication::translate("MetaImport", "Не удалось прочитать файл \"%1\". %2")
                                        .arg(QDir::toNativeSeparators(path), file.errorString()));
                unsigned blocks = 0;
                if (!MetaListScan(texts.back(), store).Run([&](const MetaRec &g) {
                        merge(g);
                        if (show && (++blocks & 255) == 0)
                            show(shown);
                    }))
                    throw MetaScanGaveUp{};
            }
            if (StopFlag)
                throw MetaImportStopped{};
            return out;
        };
        MetaGathered gathered;
        try {
            gathered = gather(true);
        } catch (const MetaScanGaveUp &) {
            // A file the scan cannot read: all again through the list reader, which says where and
            // why (or reads what the scan would not). Nothing is written before this point.
            gathered = gather(false);
        }
        const std::vector<MetaImportRow> &rows = gathered.rows;

        // a missing value (an empty text too) is left unbound: NULL
        const auto text = [](TSQLitePrepared &s, int at, MetaBytes v) {
            if (!v.isEmpty())
                s.BindText(at, v.view());
        };
        // crc to genre from parameter at on
        const auto values = [&](TSQLitePrepared &s, int at, const MetaRec &g) {
            if (g.crc)
                s.Bind(at, qint64(*g.crc));
            text(s, at + 1, g.serial);
            text(s, at + 2, g.name);
            for (int i = 0; i < kMetaFieldCount; ++i)
                text(s, at + 3 + i, g.field[i]);
        };
        {
            TSQLitePrepared update(LocalDB, QStringLiteral("UPDATE meta_db SET crc = ?, serial = ?, name = ?, year = ?, month = ?,"
                                                           " publisher = ?, developer = ?, genre = ? WHERE rowid = ?"));
            for (const MetaImportRow &row : rows) {
                if (row.changed && row.rowid != 0) {
                    values(update, 1, row.game);
                    update.Bind(9, row.rowid);
                    update.Run();
                    ++r.completed;
                }
            }
        }
        // New rows, in their order, many to a statement: a statement run per row costs more than
        // the row itself.
        constexpr int kColumns = 9, kBatch = 100; // at most 999 parameters to a statement
        const QString insertSql = QStringLiteral("INSERT INTO meta_db(platform,crc,serial,name,year,month,publisher,developer,"
                                                 "genre)VALUES(?,?,?,?,?,?,?,?,?)");
        std::vector<const MetaRec *> added;
        for (const MetaImportRow &row : rows)
            if (row.changed && row.rowid == 0)
                added.push_back(&row.game);
        size_t done = 0;
        if (added.size() >= size_t(kBatch)) {
            QString sql = insertSql;
            for (int i = 1; i < kBatch; ++i)
                sql += QStringLiteral(",(?,?,?,?,?,?,?,?,?)");
            TSQLitePrepared insert(LocalDB, sql);
            for (; added.size() - done >= size_t(kBatch); done += kBatch) {
                for (int i = 0; i < kBatch; ++i) {
                    insert.Bind(i * kColumns + 1, P);
                    values(insert, i * kColumns + 2, *added[done + size_t(i)]);
                }
                insert.Run();
            }
        }
        if (done < added.size()) {
            TSQLitePrepared insert(LocalDB, insertSql);
            for (; done < added.size(); ++done) {
                insert.Bind(1, P);
                values(insert, 2, *added[done]);
                insert.Run();
            }
        }
        r.added = int(added.size());
    });
    } catch (const MetaImportStopped &) {
        r.added = r.completed = 0; // rolled back
    }
    return r;
}
