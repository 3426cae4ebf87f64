/*
 * Tokenizes and parses parenthesised list text streamed from a QIODevice in 64 KiB chunks. The
 * lexer next() skips blanks, tracks line and column across refills, and appends each token's bytes
 * to a buffer the caller supplies. readNextRaw and readBody build one top-level block as a flat
 * table of offsets into a single byte buffer, and readNext turns that table into a tree of decoded
 * TCmpBlock through ToBlock. The first error is kept, and every later call returns End or false.
 * readToken bypasses block parsing; all calls share one input position.
 */
#include "sync/CmpText.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QStringDecoder>

namespace {
// The top block's body is depth 1, so a block nested 32 levels below it (depth 33) fails.
constexpr int kMaxDepth = 32;

bool IsBlank(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
} // namespace

QString DecodeListText(const QByteArray &bytes)
{
    // most list texts are plain ASCII: no decoder needed
    const char *p = bytes.constData(), *const e = p + bytes.size();
    // When every byte is below 0x80, Latin-1 conversion gives the same text as UTF-8 without
    // running a decoder.
    while (p < e && uchar(*p) < 0x80)
        ++p;
    if (p == e)
        return QString::fromLatin1(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8.decode(bytes);
    // Any invalid UTF-8 sequence switches the whole text to Latin-1, one character per byte. For
    // example, a lone 0xE9 byte becomes "é".
    return utf8.hasError() ? QString::fromLatin1(bytes) : s;
}

QString TCmpBlock::value(QLatin1String key) const
{
    // This is a linear scan in field order, so a later duplicate key is never returned.
    for (const auto &[k, v] : fields)
        if (k == key)
            return v;
    return QString();
}

TCmpTextReader::TCmpTextReader(QIODevice *device) : dev_(device) {}

bool TCmpTextReader::fill()
{
    if (eof_)
        return false;
    // Consumed bytes are discarded and counted in dropped_, so column() stays an absolute offset
    // computation. For example, after pos_ 65536 is dropped, dropped_ grows by 65536 and pos_
    // restarts at 0.
    buf_.remove(0, pos_);
    dropped_ += pos_;
    pos_ = 0;
    const QByteArray more = dev_->read(1 << 16);
    // An empty read, whether end of data or a device error, sets eof_ for good, so later fills
    // return false without reading.
    if (more.isEmpty()) {
        eof_ = true;
        return false;
    }
    buf_.append(more);
    return true;
}

void TCmpTextReader::fail(const QString &what, qint64 line, qint64 column)
{
    // Only the first error is kept, so the report points at the original fault and not at its
    // consequences.
    if (!error_.isEmpty())
        return;
    error_ = what;
    errLine_ = line;
    errColumn_ = column;
}

// Scans the buffer in place: a token's bytes are copied once, into out.
TCmpTextReader::Tok TCmpTextReader::next(QByteArray &out)
{
    for (;;) {
        // A run of blanks may span chunks, so the loop refills until it finds a non-blank byte or
        // the input ends.
        if (pos_ >= buf_.size() && !fill()) {
            tokLine_ = line_;
            tokColumn_ = column();
            return Tok::End;
        }
        // The data pointer is taken again after every fill, because appending may reallocate buf_.
        const char *const data = buf_.constData();
        const char *p = data + pos_, *const e = data + buf_.size();
        while (p < e && IsBlank(uchar(*p))) {
            if (*p == '\n') {
                ++line_;
                // lineStart_ becomes the absolute offset of the byte after the newline.
                lineStart_ = dropped_ + (p - data) + 1;
            }
            ++p;
        }
        pos_ = p - data;
        if (p < e)
            break;
    }
    // The token's position is recorded at its first byte, before it is consumed.
    tokLine_ = line_;
    tokColumn_ = column();
    const char c = buf_.at(pos_);
    if (c == '(' || c == ')') {
        ++pos_;
        return c == '(' ? Tok::Open : Tok::Close;
    }
    if (c == '"') {
        ++pos_;
        for (;;) {
            if (pos_ >= buf_.size() && !fill()) {
                fail(QCoreApplication::translate("CmpText", "незакрытая кавычка"), tokLine_, tokColumn_);
                return Tok::End;
            }
            const char *const data = buf_.constData();
            const char *const b = data + pos_, *const e = data + buf_.size();
            const char *p = b;
            // The scan stops at a quote, a backslash or a newline. A newline inside quotes is
            // reported at the opening quote.
            while (p < e && *p != '"' && *p != '\\' && *p != '\n')
                ++p;
            out.append(b, p - b);
            pos_ = p - data;
            // The chunk ended mid-text: the bytes already appended stay, and scanning continues
            // after a refill.
            if (p == e)
                continue;
            if (*p == '\n') {
                fail(QCoreApplication::translate("CmpText", "незакрытая кавычка"), tokLine_, tokColumn_);
                return Tok::End;
            }
            ++pos_;
            if (*p == '"')
                return Tok::Text;
            // a backslash: an escaped quote inside the text, else the backslash itself
            if ((pos_ < buf_.size() || fill()) && buf_.at(pos_) == '"') {
                out.append('"');
                ++pos_;
            } else {
                out.append('\\');
            }
        }
    }
    for (;;) {
        const char *const data = buf_.constData();
        const char *const b = data + pos_, *const e = data + buf_.size();
        const char *p = b;
        // A bare word also ends at a quote, so ab"c" reads as the word ab followed by the text c.
        while (p < e && !IsBlank(uchar(*p)) && *p != '(' && *p != ')' && *p != '"')
            ++p;
        out.append(b, p - b);
        pos_ = p - data;
        // Either a delimiter was found or the input ended, and in both cases the word is complete.
        // Otherwise the word continues into the refilled chunk.
        if (p < e || !fill())
            return Tok::Word;
    }
}

TCmpToken TCmpTextReader::readToken(QByteArray &bytes)
{
    // The bytes are cleared on every call. After an error, End is returned without reading.
    bytes.truncate(0);
    if (hasError())
        return Tok::End;
    return next(bytes);
}

// Reads "key value" pairs and nested "kind ( ... )" blocks up to the closing ")".
bool TCmpTextReader::readBody(TCmpRawBlock &block, int parent, int depth)
{
    if (depth > kMaxDepth) {
        fail(QCoreApplication::translate("CmpText", "слишком глубокая вложенность"), tokLine_, tokColumn_);
        return false;
    }
    QByteArray &text = block.text;
    for (;;) {
        // keyAt is the offset in text where the next token's bytes will start.
        const int keyAt = int(text.size());
        const Tok t = next(text);
        if (hasError())
            return false;
        if (t == Tok::Close)
            return true;
        // Running out of input inside a body means a missing ")". The error names the unclosed
        // block: the top block's kind, or the key of the nested field that opened it, at that
        // opening position.
        if (t == Tok::End) {
            const bool top = parent < 0;
            const TCmpRawBlock::Field *const f = top ? nullptr : &block.fields[size_t(parent)];
            fail(QCoreApplication::translate("CmpText", "нет закрывающей скобки блока \"%1\"")
                     .arg(DecodeListText((top ? block.kind() : block.key(*f)).toByteArray())),
                 top ? block.line : f->line, top ? block.column : f->column);
            return false;
        }
        // An "(" or a quoted text where a key is expected fails, so keys must be bare words.
        if (t != Tok::Word) {
            fail(QCoreApplication::translate("CmpText", "ожидалось имя поля"), tokLine_, tokColumn_);
            return false;
        }
        TCmpRawBlock::Field field;
        field.parent = parent;
        field.key = keyAt;
        field.keyLen = int(text.size()) - keyAt;
        field.line = tokLine_;
        field.column = tokColumn_;
        const int valueAt = int(text.size());
        const Tok v = next(text);
        if (hasError())
            return false;
        if (v == Tok::Open) {
            // The opening field is pushed before its contents, with value -1. Its index becomes
            // the parent of every field read inside it, so the children directly follow it.
            block.fields.push_back(field);
            if (!readBody(block, int(block.fields.size()) - 1, depth + 1))
                return false;
        } else if (v == Tok::Word || v == Tok::Text) {
            field.value = valueAt;
            field.valueLen = int(text.size()) - valueAt;
            block.fields.push_back(field);
        } else {
            // A ")" or the end of input in place of a value fails.
            fail(QCoreApplication::translate("CmpText", "нет значения поля \"%1\"").arg(DecodeListText(block.key(field).toByteArray())),
                 field.line, field.column);
            return false;
        }
    }
}

bool TCmpTextReader::readNextRaw(TCmpRawBlock &block)
{
    // The field table and error state are reset too. The block's kind and position are filled
    // below only once the first token is a word, so a failure before that leaves kindLen 0.
    block.text.truncate(0); // keeps its room for the next block
    block.fields.clear();
    block.kindLen = 0;
    block.line = block.column = 0;
    if (hasError())
        return false;
    const Tok t = next(block.text);
    // End with no error here is the normal end of the list. After an unclosed quote, hasError
    // tells the two apart.
    if (t == Tok::End)
        return false;
    if (t != Tok::Word) {
        fail(QCoreApplication::translate("CmpText", "ожидалось имя блока"), tokLine_, tokColumn_);
        return false;
    }
    block.kindLen = int(block.text.size());
    block.line = tokLine_;
    block.column = tokColumn_;
    QByteArray open;
    // The kind must be followed directly by "(": for example, "game name" fails here.
    if (next(open) != Tok::Open) {
        fail(QCoreApplication::translate("CmpText", "после \"%1\" ожидалась \"(\"").arg(DecodeListText(block.kind().toByteArray())), block.line,
             block.column);
        return false;
    }
    return readBody(block, -1, 1);
}

namespace {
// The fields of raw whose parent is parent, from at on, into out (nested blocks as children).
void ToBlock(const TCmpRawBlock &raw, size_t &at, int parent, TCmpBlock &out)
{
    // Relies on readBody's order, where a nested block's fields come right after it. The loop
    // stops at the first field that belongs to another parent.
    while (at < raw.fields.size() && raw.fields[at].parent == parent) {
        const int self = int(at);
        const TCmpRawBlock::Field &f = raw.fields[at++];
        const QString key = DecodeListText(raw.key(f).toByteArray());
        if (!f.isBlock()) {
            out.fields.push_back({key, DecodeListText(raw.value(f).toByteArray())});
            continue;
        }
        TCmpBlock child;
        child.kind = key;
        child.line = f.line;
        child.column = f.column;
        // The recursion consumes the nested fields and leaves at just past them.
        ToBlock(raw, at, self, child);
        out.children.push_back(std::move(child));
    }
}
} // namespace

bool TCmpTextReader::readNext(TCmpBlock &block)
{
    block = TCmpBlock();
    const bool ok = readNextRaw(raw_);
    // kindLen 0 means no kind was read, at the end of input or on an early error, and the block
    // stays empty. On a later error the kind and position are set but no fields are, so the caller
    // can still name the failing block.
    if (raw_.kindLen == 0)
        return ok;
    block.kind = DecodeListText(raw_.kind().toByteArray());
    block.line = raw_.line;
    block.column = raw_.column;
    if (ok) {
        size_t at = 0;
        ToBlock(raw_, at, -1, block);
    }
    return ok;
}
