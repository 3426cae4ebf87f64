#pragma once
// Reader for set lists in the parenthesised text form:
//   game ( name "x" description "y" rom ( name a.bin size 16 crc 0123abcd ) )
// read one top-level block at a time, so a list of any size takes little memory.
#include <QPair>
#include <QString>
#include <QVector>

class QIODevice;

struct TCmpBlock {
    QString kind; // the word before "(": game, rom, header ...
    QVector<QPair<QString, QString>> fields;
    QVector<TCmpBlock> children;
    qint64 line = 0, column = 0; // where the block starts (1-based)

    // Text of the first field of that key; a null QString when absent.
    QString value(QLatin1String key) const;
};

class TCmpTextReader {
public:
    explicit TCmpTextReader(QIODevice *device);

    // Next top-level block; false at the end of the input or on a syntax error (see hasError).
    bool readNext(TCmpBlock &block);

    bool hasError() const { return !error_.isEmpty(); }
    QString errorString() const { return error_; }
    qint64 lineNumber() const { return errLine_; }
    qint64 columnNumber() const { return errColumn_; }

private:
    enum class Tok { End, Open, Close, Word, Text };
    Tok next(QString &text);
    bool fill();
    int peekByte();
    int takeByte();
    bool readBody(TCmpBlock &block, int depth);
    void fail(const QString &what, qint64 line, qint64 column);

    QIODevice *dev_;
    QByteArray buf_;
    qsizetype pos_ = 0;
    bool eof_ = false;
    qint64 line_ = 1, column_ = 1;
    qint64 tokLine_ = 1, tokColumn_ = 1;
    QString error_;
    qint64 errLine_ = 0, errColumn_ = 0;
};

// A token's bytes as text: UTF-8 when valid, Latin-1 otherwise (older lists).
QString DecodeListText(const QByteArray &bytes);
