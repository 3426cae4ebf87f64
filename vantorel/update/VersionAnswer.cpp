/*
 * Turns the server's version answer from bytes into text, splits it on "%" and compares it with
 * the running version. FetchVersionOffer chains the fetch, DecodeVersionAnswer and
 * ParseVersionAnswer.
 */
#include "update/VersionAnswer.h"

#include "update/Http.h"

#include <QCoreApplication>

QString DecodeVersionAnswer(const QByteArray &raw)
{
    QString text;
    text.reserve(raw.size());
    for (const char c : raw) {
        const unsigned code = static_cast<unsigned char>(c);
        // Bytes from 192 upward are shifted into the Unicode Cyrillic block: 192 becomes 192 + 848
        // = 1040, U+0410 "А", and 255 becomes 1103, "я". Every lower byte keeps its code.
        text += QChar(code >= 192 ? code + 848 : code);
    }
    return text;
}

namespace {
// The version names the downloaded archive (TEMP/update<version>.7z) and its path on the
// server: a folder separator or a control character would make it name another file.
bool UsableVersion(const QString &version)
{
    for (const QChar c : version)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32 || c.unicode() == 127)
            return false;
    return true;
}
} // namespace

VersionOffer ParseVersionAnswer(const QString &text)
{
    VersionOffer o;
    // "1.17%Fixes%x" gives version "1.17" and note "Fixes"; fields after the second are ignored.
    const QStringList fields = text.split(QLatin1Char('%'));
    if (fields.size() < 2 || !UsableVersion(fields[0]))
        return o;
    o.version = fields[0];
    o.note = fields[1];
    // This is exact text equality, so any other version string counts as offered, whether higher
    // or lower.
    o.kind = o.version == ProgramVersion() ? VersionOffer::Current : VersionOffer::Offered;
    return o;
}

VersionOffer FetchVersionOffer(const QString &server, const std::function<bool()> &stopped)
{
    HttpRequest r;
    r.followRedirects = false;
    r.limit = FetchLimits::VersionAnswer;
    r.progress.stopped = stopped;
    QByteArray raw;
    // Throwing from the piece handler stops the fetch once more than 1 MiB (1 << 20 bytes) has
    // come in, whatever limit the request itself sets.
    HttpFetch(server + VersionAnswerPath(), r, [&raw](const QByteArray &piece) {
        raw += piece;
        if (raw.size() > (1 << 20))
            throw EVantorel(QCoreApplication::translate("VersionAnswer", "Ответ сервера обновлений слишком велик"));
    });
    return ParseVersionAnswer(DecodeVersionAnswer(raw));
}
