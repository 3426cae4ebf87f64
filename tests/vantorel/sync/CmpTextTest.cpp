// The parenthesised list reader: tokens cut by its read chunks, and where it places errors.
#include "sync/CmpText.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {
constexpr int kChunk = 1 << 16; // what the reader asks of the device at a time

struct Read {
    QVector<TCmpBlock> blocks;
    QString error;
    qint64 line = 0, column = 0;
};

Read ReadAll(const QByteArray &text)
{
    QBuffer dev;
    dev.setData(text);
    dev.open(QIODevice::ReadOnly);
    TCmpTextReader r(&dev);
    Read out;
    for (TCmpBlock b; r.readNext(b);)
        out.blocks << b;
    out.error = r.errorString();
    out.line = r.lineNumber();
    out.column = r.columnNumber();
    return out;
}
} // namespace

// Every byte of a block in turn lands on the edge of a chunk: words, quoted texts with an
// escaped quote and a backslash, and the line count read as with the text whole.
TEST(CmpTextReader, BlocksAcrossChunkEdgesReadAsWhole)
{
    const QByteArray game = "game ( comment \"A \\\"B\\\" (C) \\ D\" crc 1A2B3C4D rom ( name x.bin serial SLUS-00001 ) )\n";
    for (int at = kChunk - int(game.size()) - 2; at <= kChunk + 1; ++at) {
        SCOPED_TRACE(at);
        const QByteArray text = QByteArray(at - 1, ' ') + "\n" + game + "game(name \"second\")";
        const Read r = ReadAll(text);
        ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        ASSERT_EQ(r.blocks.size(), 2);
        const TCmpBlock &b = r.blocks[0];
        EXPECT_EQ(b.kind, QStringLiteral("game"));
        EXPECT_EQ(b.line, 2);
        EXPECT_EQ(b.column, 1);
        EXPECT_EQ(b.value(QLatin1String("comment")), QStringLiteral("A \"B\" (C) \\ D"));
        EXPECT_EQ(b.value(QLatin1String("crc")), QStringLiteral("1A2B3C4D"));
        ASSERT_EQ(b.children.size(), 1);
        EXPECT_EQ(b.children[0].kind, QStringLiteral("rom"));
        EXPECT_EQ(b.children[0].column, 47);
        EXPECT_EQ(b.children[0].value(QLatin1String("serial")), QStringLiteral("SLUS-00001"));
        EXPECT_EQ(r.blocks[1].value(QLatin1String("name")), QStringLiteral("second"));
        EXPECT_EQ(r.blocks[1].line, 3);
    }
}

TEST(CmpTextReader, ErrorsNameTheirLineAndColumnPastAChunkEdge)
{
    const QByteArray pad = QByteArray(kChunk - 3, ' ') + "\n";
    struct Case {
        QByteArray tail;
        QString error;
        qint64 line, column;
    } cases[] = {
        {"game ( name \"open\n )", QStringLiteral("незакрытая кавычка"), 2, 13},
        {"game ( name \"open", QStringLiteral("незакрытая кавычка"), 2, 13},
        {"\ngame ( rom ( crc 1 )", QStringLiteral("нет закрывающей скобки блока \"game\""), 3, 1},
        {"game ( rom ( crc 1 ", QStringLiteral("нет закрывающей скобки блока \"rom\""), 2, 8},
        {"game ( name )", QStringLiteral("нет значения поля \"name\""), 2, 8},
        {"game ( \"x\" y )", QStringLiteral("ожидалось имя поля"), 2, 8},
        {"  game name", QStringLiteral("после \"game\" ожидалась \"(\""), 2, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tail.toStdString());
        const Read r = ReadAll(pad + c.tail);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.line, c.line);
        EXPECT_EQ(r.column, c.column);
    }
}

// Bytes that are not UTF-8 are read as Latin-1 (older lists); the tokens alone come as bytes.
TEST(CmpTextReader, OldEncodingAndTokens)
{
    const Read r = ReadAll("game ( name \"Caf\xe9\" other \"Caf\xc3\xa9\" )");
    ASSERT_EQ(r.blocks.size(), 1);
    EXPECT_EQ(r.blocks[0].value(QLatin1String("name")), QStringLiteral("Caf\u00e9"));
    EXPECT_EQ(r.blocks[0].value(QLatin1String("other")), QStringLiteral("Caf\u00e9"));

    QBuffer dev;
    dev.setData("a(\"b \\\"c\" )");
    dev.open(QIODevice::ReadOnly);
    TCmpTextReader t(&dev);
    QByteArray bytes;
    EXPECT_EQ(t.readToken(bytes), TCmpToken::Word);
    EXPECT_EQ(bytes, "a");
    EXPECT_EQ(t.readToken(bytes), TCmpToken::Open);
    EXPECT_EQ(t.readToken(bytes), TCmpToken::Text);
    EXPECT_EQ(bytes, "b \"c");
    EXPECT_EQ(t.readToken(bytes), TCmpToken::Close);
    EXPECT_EQ(t.readToken(bytes), TCmpToken::End);
    EXPECT_FALSE(t.hasError());
}
