#pragma once
// Text helpers shared by the scraper sources: entity decoding, the name filters and the
// matching rule, and the small cutters the page patterns need. QtCore only, no database.
#include <QString>
#include <QStringList>

#include <QRegularExpression>
#include <exception>
#include <functional>

// The text of an exception, as the log lines show it.
inline QString What(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// A pattern of the page rules: "." spans line breaks, as the site pages need.
QRegularExpression Lazy(const QString &pattern);

// Where a helper reports what went wrong (the worker points it at its log line step).
// Without a sink such lines are dropped.
using ScrapLogSink = std::function<void(const QString &line)>;
ScrapLogSink SetScrapLogSink(ScrapLogSink sink);
void ScrapLog(const QString &line);

// Numeric references and amp, lt, gt, nbsp, quot; any other "&" text stays as written.
QString HTMLDecode(const QString &s);
// The page entity decoding of the codes page (amp, quot, laquo, raquo, #039, lt, gt, nbsp in turn).
QString DecodePageEntities(const QString &s);

QString ProperName(const QString &s); // cut before "(" and "[", trimmed
QString PreFilter(const QString &s);  // only 0-9 and a-z kept
QString FixFilter(const QString &s);  // the replacement table, then PreFilter
// Site title against catalog name: the five matches. An empty form never matches.
bool Compare(const QString &siteTitle, const QString &catalogName);

QString FixPublisher(const QString &s);
QString CollapseSpaces(const QString &s);
QString StripTags(const QString &s);
QString CutBetween(const QString &s, const QString &start, const QString &end);
QString StripBreaks(const QString &s);
QString GetVal(const QString &text, const QString &key);
// The first group of every match of pattern in text, in page order.
QStringList FirstCaptures(const QRegularExpression &pattern, const QString &text);
QString FixYear(const QString &s);
QString FixGameFAQsData(const QString &s);
