#include "sync/CmpText.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QStringDecoder>

namespace {
constexpr int kMaxDepth = 32;

bool IsBlank(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
} // namespace

QString DecodeListText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : s;
}

QString TCmpBlock::value(QLatin1String key) const
{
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
    buf_.remove(0, pos_);
    pos_ = 0;
    const QByteArray more = dev_->read(1 << 16);
    if (more.isEmpty()) {
        eof_ = true;
        return false;
    }
    buf_.append(more);
    return true;
}

int TCmpTextReader::peekByte()
{
    if (pos_ >= buf_.size() && !fill())
        return -1;
    return uchar(buf_[pos_]);
}

int TCmpTextReader::takeByte()
{
    const int c = peekByte();
    if (c < 0)
        return c;
    ++pos_;
    if (c == '\n') {
        ++line_;
        column_ = 1;
    } else {
        ++column_;
    }
    return c;
}

void TCmpTextReader::fail(const QString &what, qint64 line, qint64 column)
{
    if (!error_.isEmpty())
        return;
    error_ = what;
    errLine_ = line;
    errColumn_ = column;
}

TCmpTextReader::Tok TCmpTextReader::next(QString &text)
{
    int c = peekByte();
    while (c >= 0 && IsBlank(c)) {
        takeByte();
        c = peekByte();
    }
    tokLine_ = line_;
    tokColumn_ = column_;
    if (c < 0)
        return Tok::End;
    if (c == '(' || c == ')') {
        takeByte();
        return c == '(' ? Tok::Open : Tok::Close;
    }
    QByteArray bytes;
    if (c == '"') {
        takeByte();
        for (;;) {
            c = takeByte();
            if (c < 0 || c == '\n') {
                fail(QCoreApplication::translate("CmpText", "незакрытая кавычка"), tokLine_, tokColumn_);
                return Tok::End;
            }
            if (c == '"')
                break;
            if (c == '\\' && peekByte() == '"')
                c = takeByte(); // an escaped quote inside the text
            bytes.append(char(c));
        }
        text = DecodeListText(bytes);
        return Tok::Text;
    }
    while (c >= 0 && !IsBlank(c) && c != '(' && c != ')' && c != '"') {
        bytes.append(char(takeByte()));
        c = peekByte();
    }
    text = DecodeListText(bytes);
    return Tok::Word;
}

// Reads "key value" pairs and nested "kind ( ... )" blocks up to the closing ")".
bool TCmpTextReader::readBody(TCmpBlock &block, int depth)
{
    if (depth > kMaxDepth) {
        fail(QCoreApplication::translate("CmpText", "слишком глубокая вложенность"), tokLine_, tokColumn_);
        return false;
    }
    QString key, value;
    for (;;) {
        const Tok t = next(key);
        if (hasError())
            return false;
        if (t == Tok::Close)
            return true;
        if (t == Tok::End) {
            fail(QCoreApplication::translate("CmpText", "нет закрывающей скобки блока \"%1\"").arg(block.kind), block.line, block.column);
            return false;
        }
        if (t != Tok::Word) {
            fail(QCoreApplication::translate("CmpText", "ожидалось имя поля"), tokLine_, tokColumn_);
            return false;
        }
        const qint64 keyLine = tokLine_, keyColumn = tokColumn_;
        const Tok v = next(value);
        if (hasError())
            return false;
        if (v == Tok::Open) {
            TCmpBlock child;
            child.kind = key;
            child.line = keyLine;
            child.column = keyColumn;
            if (!readBody(child, depth + 1))
                return false;
            block.children.push_back(std::move(child));
        } else if (v == Tok::Word || v == Tok::Text) {
            block.fields.push_back({key, value});
        } else {
            fail(QCoreApplication::translate("CmpText", "нет значения поля \"%1\"").arg(key), keyLine, keyColumn);
            return false;
        }
    }
}

bool TCmpTextReader::readNext(TCmpBlock &block)
{
    block = TCmpBlock();
    if (hasError())
        return false;
    QString word;
    const Tok t = next(word);
    if (t == Tok::End)
        return false;
    if (t != Tok::Word) {
        fail(QCoreApplication::translate("CmpText", "ожидалось имя блока"), tokLine_, tokColumn_);
        return false;
    }
    block.kind = word;
    block.line = tokLine_;
    block.column = tokColumn_;
    QString open;
    if (next(open) != Tok::Open) {
        fail(QCoreApplication::translate("CmpText", "после \"%1\" ожидалась \"(\"").arg(word), block.line, block.column);
        return false;
    }
    return readBody(block, 1);
}
