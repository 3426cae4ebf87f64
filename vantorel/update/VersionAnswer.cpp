#include "update/VersionAnswer.h"

#include "update/Http.h"

QString DecodeVersionAnswer(const QByteArray &raw)
{
    QString text;
    text.reserve(raw.size());
    for (const char c : raw) {
        const unsigned code = static_cast<unsigned char>(c);
        text += QChar(code >= 192 ? code + 848 : code);
    }
    return text;
}

VersionOffer ParseVersionAnswer(const QString &text)
{
    VersionOffer o;
    const QStringList fields = text.split(QLatin1Char('%'));
    if (fields.size() < 2)
        return o;
    o.version = fields[0];
    o.note = fields[1];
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
    HttpFetch(server + VersionAnswerPath(), r, [&raw](const QByteArray &piece) {
        raw += piece;
        if (raw.size() > (1 << 20))
            throw EVantorel(QStringLiteral("Ответ сервера обновлений слишком велик"));
    });
    return ParseVersionAnswer(DecodeVersionAnswer(raw));
}
