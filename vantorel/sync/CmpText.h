#pragma once
// Reader for set lists in the parenthesised text form:
//   game ( name "x" description "y" rom ( name a.bin size 16 crc 0123abcd ) )
// read one top-level block at a time, so a list of any size takes little memory.
#include <QByteArray>
#include <QByteArrayView>
#include <QPair>
#include <QString>
#include <QVector>
#include <vector>

class QIODevice;

struct TCmpBlock {
    QString kind; // the word before "(": game, rom, header ...
    QVector<QPair<QString, QString>> fields;
    QVector<TCmpBlock> children;
    qint64 line = 0, column = 0; // where the block starts (1-based)

    // Text of the first field of that key; a null QString when absent.
    QString value(QLatin1String key) const;
};

// A top-level block as the list's bytes: every token's text one after another in one buffer and
// a table of fields pointing into it. Kept from block to block, so a long list is read without an
// allocation per field; the caller decodes only the texts it keeps.
struct TCmpRawBlock {
    struct Field {
        int parent = -1;         // the nested block (index into fields) the field is in; -1: the block itself
        int key = 0, keyLen = 0; // into text
        int value = -1, valueLen = 0; // into text; value < 0: the field opens a nested block
        qint64 line = 0, column = 0;
        bool isBlock() const { return value < 0; }
    };
    QByteArray text;
    std::vector<Field> fields; // in order; a nested block's fields follow it
    int kindLen = 0;           // the block's kind is text's first kindLen bytes
    qint64 line = 0, column = 0;

    QByteArrayView kind() const { return QByteArrayView(text.constData(), kindLen); }
    QByteArrayView key(const Field &f) const { return QByteArrayView(text.constData() + f.key, f.keyLen); }
    QByteArrayView value(const Field &f) const
    {
        return f.isBlock() ? QByteArrayView() : QByteArrayView(text.constData() + f.value, f.valueLen);
    }
};

// A token of the text: "(", ")", a bare word or a quoted text.
enum class TCmpToken { End, Open, Close, Word, Text };

class TCmpTextReader {
public:
    explicit TCmpTextReader(QIODevice *device);

    // Next top-level block; false at the end of the input or on a syntax error (see hasError).
    bool readNext(TCmpBlock &block);
    // The same, as bytes (see TCmpRawBlock).
    bool readNextRaw(TCmpRawBlock &block);
    // The next token alone, its bytes (quotes taken off) in bytes: the words of a list with no
    // blocks made of them. End at the end of the input or on an error.
    TCmpToken readToken(QByteArray &bytes);

    bool hasError() const { return !error_.isEmpty(); }
    QString errorString() const { return error_; }
    qint64 lineNumber() const { return errLine_; }
    qint64 columnNumber() const { return errColumn_; }

private:
    using Tok = TCmpToken;
    Tok next(QByteArray &out); // appends the token's bytes to out
    bool fill();
    qint64 column() const { return dropped_ + pos_ - lineStart_ + 1; }
    bool readBody(TCmpRawBlock &block, int parent, int depth);
    void fail(const QString &what, qint64 line, qint64 column);

    QIODevice *dev_;
    QByteArray buf_;
    qsizetype pos_ = 0;
    qint64 dropped_ = 0;   // bytes of the input already taken out of buf_
    qint64 lineStart_ = 0; // offset in the input where the current line starts
    bool eof_ = false;
    qint64 line_ = 1;
    TCmpRawBlock raw_;     // readNext's block before it becomes texts
    qint64 tokLine_ = 1, tokColumn_ = 1;
    QString error_;
    qint64 errLine_ = 0, errColumn_ = 0;
};

// A token's bytes as text: UTF-8 when valid, Latin-1 otherwise (older lists).
QString DecodeListText(const QByteArray &bytes);
