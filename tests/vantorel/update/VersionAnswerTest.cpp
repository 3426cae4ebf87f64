#include "LocalHttpServer.h"
#include "update/Http.h"
#include "update/VersionAnswer.h"

#include <gtest/gtest.h>

namespace {

TEST(VersionAnswer, Windows1251LettersOnlyFromCode192)
{
    // "Новая" in Windows-1251, then "Ё", "ё" and a plain letter
    const QByteArray raw("\xCD\xEE\xE2\xE0\xFF \xC0\xA8\xB8z");
    EXPECT_EQ(DecodeVersionAnswer(raw), QString::fromUtf8("Новая А") + QChar(0xA8) + QChar(0xB8) + QLatin1Char('z'));
}

TEST(VersionAnswer, SplitAtPercentAndComparedExactly)
{
    struct Case {
        const char *text;
        VersionOffer::Kind kind;
        const char *version;
        const char *note;
    } cases[] = {
        {"1.16%Исправления", VersionOffer::Current, "1.16", "Исправления"},
        {"1.15%Откат", VersionOffer::Offered, "1.15", "Откат"},          // a lower version is offered too
        {"1.17%Новое%ignored%more", VersionOffer::Offered, "1.17", "Новое"},
        {"1.16 %trailing blank", VersionOffer::Offered, "1.16 ", "trailing blank"}, // no trimming
        {"<html>Not here</html>", VersionOffer::NoAnswer, "", ""},
        {"", VersionOffer::NoAnswer, "", ""},
        // the version names the downloaded file in TEMP: one that would name another folder
        // or break the name is no version
        {"/../../ROMs7z/SNES/Game%Новое", VersionOffer::NoAnswer, "", ""},
        {"1.17\\..\\..\\x%Новое", VersionOffer::NoAnswer, "", ""},
        {"1.17\n%Новое", VersionOffer::NoAnswer, "", ""},
        {"1.17\t%Новое", VersionOffer::NoAnswer, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const VersionOffer o = ParseVersionAnswer(QString::fromUtf8(c.text));
        EXPECT_EQ(o.kind, c.kind);
        EXPECT_EQ(o.version, QString::fromUtf8(c.version));
        EXPECT_EQ(o.note, QString::fromUtf8(c.note));
    }
}

TEST(VersionAnswer, FetchedWithoutFollowingARedirect)
{
    LocalHttpServer server;
    HttpRoute answer;
    answer.body = "1.17%\xCD\xEE\xE2\xE0\xFF \xE2\xE5\xF0\xF1\xE8\xFF"; // "Новая версия"
    server.Route("/update/update.php", answer);
    VersionOffer o = FetchVersionOffer(server.Url(""));
    EXPECT_EQ(o.kind, VersionOffer::Offered);
    EXPECT_EQ(o.version, "1.17");
    EXPECT_EQ(o.note, QString::fromUtf8("Новая версия"));
    EXPECT_EQ(server.Requests().value(0).path, "/update/update.php");

    HttpRoute moved;
    moved.status = 302;
    moved.headers = {{"Location", "/elsewhere.php"}};
    moved.body = "Moved";
    server.Route("/update/update.php", moved);
    server.Route("/elsewhere.php", answer);
    o = FetchVersionOffer(server.Url(""));
    EXPECT_EQ(o.kind, VersionOffer::NoAnswer); // its body has no "%": code 2
    EXPECT_EQ(server.Requests().size(), 2);    // the target was never asked for
    EXPECT_EQ(UpdateErrorText(2), QString::fromUtf8("Ошибка при проверке обновления !\r\nКод: 2"));

    HttpRoute broken;
    broken.status = 500;
    server.Route("/update/update.php", broken);
    EXPECT_THROW(FetchVersionOffer(server.Url("")), EHttp);
}

} // namespace
