/*
 * Holds the text helpers of the scrapers: a shared log sink, two entity decoders, the name forms
 * with the matching rule built on them, and cutters for page text. Compare lowers both names and
 * then tries the ProperName, PreFilter, HTMLDecode and FixFilter forms in turn, each looser than
 * the one before, and TNameIndex builds the same forms once per catalog row. A helper that catches
 * an exception reports it through ScrapLog, which reaches whatever sink SetScrapLogSink installed
 * last, and returns a fallback (the input or an empty string) instead of throwing.
 */
#include "metadata/ScrapText.h"

#include <QRegularExpression>

#include <QMutex>
#include <QStringList>
#include <exception>

namespace {
// Guards logSink: the worker sets the sink, while any helper on any thread may log through it.
QMutex sinkMutex;
ScrapLogSink logSink;

} // namespace

// Swaps the new sink in and hands back the old one, so a caller can put it back when its run ends,
// as TScarpers::Work does.
ScrapLogSink SetScrapLogSink(ScrapLogSink sink)
{
    QMutexLocker lock(&sinkMutex);
    std::swap(logSink, sink);
    return sink;
}

void ScrapLog(const QString &line)
{
    // The sink is copied under the lock and called after the lock is released, so a sink that logs
    // or sets a sink itself never locks the mutex a second time; an empty sink drops the line.
    ScrapLogSink s;
    {
        QMutexLocker lock(&sinkMutex);
        s = logSink;
    }
    if (s)
        s(line);
}

QString HTMLDecode(const QString &s)
{
    try {
        // Names are stored without the "&" and with their ";", as they are matched from the
        // character after "&".
        static const struct {
            const char *name;
            QChar ch;
        } named[] = {{"amp;", QLatin1Char('&')}, {"lt;", QLatin1Char('<')}, {"gt;", QLatin1Char('>')},
                     {"nbsp;", QLatin1Char(' ')}, {"quot;", QLatin1Char('"')}};
        QString out;
        out.reserve(s.size());
        const int n = int(s.size());
        for (int i = 0; i < n; ++i) {
            const QChar c = s.at(i);
            if (c != QLatin1Char('&')) {
                out += c;
                continue;
            }
            // A numeric reference: "&#65;" reads 65 from i + 2 up to the ";", appends "A" and
            // moves i onto the ";", which the loop's ++i then steps past.
            if (i + 1 < n && s.at(i + 1) == QLatin1Char('#')) {
                // Without a ";" the digits run to the end of the text, so a trailing "&#65" still
                // becomes "A" and ends the loop.
                int semi = int(s.indexOf(QLatin1Char(';'), i + 2));
                const int stop = semi < 0 ? n : semi;
                bool ok = false;
                const uint code = s.mid(i + 2, stop - i - 2).toUInt(&ok, 10);
                // A number that cannot be read (or names no character) stays as written: a NUL
                // or a broken surrogate in a stored name helps nobody.
                bool digitsOnly = stop > i + 2;
                // Every character between "&#" and the stop must be an ASCII digit, so "&#x41;",
                // "&#;" or "&#6 and;" is kept as text.
                for (int k = i + 2; k < stop && digitsOnly; ++k)
                    digitsOnly = s.at(k).isDigit() && s.at(k).unicode() < 128;
                // Zero, values above 0x10FFFF and the surrogate range 0xD800–0xDFFF are refused:
                // "&#0;" and "&#55296;" stay as written.
                if (ok && digitsOnly && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                    const char32_t cp = code;
                    out += QString::fromUcs4(&cp, 1);
                    i = semi < 0 ? n : semi;
                    continue;
                }
                // Only the "&" is copied here; the "#" and the digits after it are copied one by
                // one by the following passes.
                out += c;
                continue;
            }
            bool done = false;
            for (const auto &e : named) {
                const QLatin1String name(e.name);
                // Case matters: "&amp;" becomes "&" with i moved 4 places onto the ";", while
                // "&AMP;" is kept.
                if (QStringView(s).mid(i + 1).startsWith(name)) {
                    out += e.ch;
                    i += int(name.size());
                    done = true;
                    break;
                }
            }
            if (!done)
                out += c; // any other "&" text is kept as it stands
        }
        return out;
    } catch (const std::exception &e) {
        // On an exception the text is returned undecoded.
        ScrapLog(QStringLiteral("HTMLDecode: ") + What(e));
        return s;
    }
}

// Plain replacements in a fixed order, each over the result of the ones before: since "&amp;" goes
// first, "&amp;lt;" ends as "<". The only numeric reference handled is "&#039;".
QString DecodePageEntities(const QString &s)
{
    QString r = s;
    r.replace(QLatin1String("&amp;"), QLatin1String("&"));
    r.replace(QLatin1String("&quot;"), QLatin1String("\""));
    r.replace(QLatin1String("&laquo;"), QStringLiteral("«"));
    r.replace(QLatin1String("&raquo;"), QStringLiteral("»"));
    r.replace(QLatin1String("&#039;"), QLatin1String("'"));
    r.replace(QLatin1String("&lt;"), QLatin1String("<"));
    r.replace(QLatin1String("&gt;"), QLatin1String(">"));
    r.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    return r;
}

// Cuts at the first "(" and then at the first "[" of what is left: "contra (u) [!]" gives
// "contra"; a name that begins with a bracket gives an empty form.
QString ProperName(const QString &s)
{
    try {
        QString r = s;
        const qsizetype p = r.indexOf(QLatin1Char('('));
        if (p >= 0)
            r.truncate(p);
        const qsizetype q = r.indexOf(QLatin1Char('['));
        if (q >= 0)
            r.truncate(q);
        return r.trimmed();
    } catch (const std::exception &e) {
        ScrapLog(QStringLiteral("ProperName: [") + s + QStringLiteral("] ") + What(e));
        return s;
    }
}

QString PreFilter(const QString &s)
{
    try {
        QString r;
        r.reserve(s.size());
        for (QChar c : s) {
            const char16_t u = c.unicode();
            // Only ASCII lowercase letters and digits survive, so callers lower-case first; "mega
            // man 2!" gives "megaman2", and a name in another script gives an empty string.
            if ((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z'))
                r += c;
        }
        return r;
    } catch (const std::exception &e) {
        ScrapLog(QStringLiteral("PreFilter: [") + s + QStringLiteral("] ") + What(e));
        return QString();
    }
}

QString FixFilter(const QString &s)
{
    try {
        static const char *const table[][2] = {
            {" and ", ""}, {"the", ""}, {"a game of armored combat", ""}, {"ultimate team", ""},
            {"super contra", "super c"}, {"2", "ii"}, {"3", "iii"}, {"4", "iv"}, {"5", "v"}, {"6", "vi"}, {"7", "vii"},
        };
        QString r = s;
        // Rows apply in order as substring replacements anywhere in the text, not by word: "mega
        // man 2" becomes "mega man ii" and then "megamanii", and "the" inside "other" goes too.
        // The table is in lower case, so the input must be lowered.
        for (const auto &row : table)
            r.replace(QLatin1String(row[0]), QLatin1String(row[1]));
        return PreFilter(r);
    } catch (const std::exception &e) {
        ScrapLog(QStringLiteral("FixFilter: [") + s + QStringLiteral("] ") + What(e));
        return QString();
    }
}

bool Compare(const QString &siteTitle, const QString &catalogName)
{
    // Declared outside the try so the catch can log the forms reached.
    QString a, b;
    bool result = false;
    try {
        // Only the site title is decoded here; the catalog name is decoded only for the fourth
        // match.
        a = HTMLDecode(siteTitle).trimmed().toLower();
        b = catalogName.trimmed().toLower();
        if (a.isEmpty() || b.isEmpty())
            return false;
        if (a == b)
            return true;
        a = ProperName(a);
        b = ProperName(b);
        // Every form below must say something: two names that filter to nothing (other
        // scripts, only a bracket) are not the same game.
        if (a.isEmpty() || b.isEmpty())
            return false;
        if (a == b)
            return true;
        const QString pa = PreFilter(a);
        if (!pa.isEmpty() && pa == PreFilter(b))
            return true;
        // Catches catalog names stored with entities: site "tom & jerry" against catalog "tom
        // &amp; jerry".
        if (a == HTMLDecode(b))
            return true;
        const QString fa = FixFilter(a);
        result = !fa.isEmpty() && fa == FixFilter(b);
        return result;
    } catch (const std::exception &e) {
        ScrapLog(QStringLiteral("Compare: [") + a + QStringLiteral(" - ") + b + QStringLiteral("] ") + What(e));
        // result is set only by the last match, so an exception before it counts as no match.
        return result;
    }
}

QString FixPublisher(const QString &s)
{
    QString r = s;
    r.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    // Cuts are case-sensitive and run in list order; ", Inc." comes before " Inc." so the comma
    // goes with it.
    for (const char *cut : {" Co. Ltd.", ", Inc.", " Inc.", ", Ltd.", ",Ltd.", ", Ltd", " Ltd.", " Co.", ", The",
                            "Corporation", "of America"})
        r.remove(QLatin1String(cut));
    r.replace(QLatin1String("American"), QLatin1String(" "));
    r.replace(QLatin1String("America"), QLatin1String(" "));
    for (const char *cut : {"USA", "U.S.A.", "Corp.", "Software"})
        r.remove(QLatin1String(cut));
    r.replace(QLatin1String(" Soft"), QLatin1String(" "));
    for (const char *cut : {"Company", "Limited", "Games", " LLC"})
        r.remove(QLatin1String(cut));
    static const char *const names[][2] = {
        {"konami", "Konami"}, {"capcom", "Capcom"}, {"nintendo", "Nintendo"}, {"namco", "Namco"},
        {"jaleco", "Jaleco"}, {"camerica", "Camerica"}, {"hudson", "Hudson"}, {"hal laboratory", "HAL"},
        {"sega", "SEGA"},
    };
    // Each row is tested against the lower-cased text as it then stands and replaces all of it:
    // "Sega of America" loses "of America" and becomes "SEGA"; "HAL Laboratory, Inc." becomes
    // "HAL".
    for (const auto &n : names)
        if (r.toLower().contains(QLatin1String(n[0])))
            r = QLatin1String(n[1]);
    return r;
}

QString CollapseSpaces(const QString &s)
{
    QString r;
    r.reserve(s.size());
    for (QChar c : s) {
        // Line breaks are dropped with no space in their place and runs of spaces shrink to one:
        // "a\r\n  b" gives "a b", but "a\nb" gives "ab"; tabs are kept.
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            continue;
        if (c == QLatin1Char(' ') && r.endsWith(QLatin1Char(' ')))
            continue;
        r += c;
    }
    return r;
}

QString StripTags(const QString &s)
{
    QString r = s;
    for (;;) {
        // Each pass removes the first "<…>" left in the text: "a<b>c</b>" gives "ac".
        const qsizetype lt = r.indexOf(QLatin1Char('<'));
        if (lt < 0)
            return r;
        // The ">" that closes this tag; an unclosed tag runs to the end of the text.
        const qsizetype gt = r.indexOf(QLatin1Char('>'), lt);
        r.remove(lt, gt < 0 ? r.size() - lt : gt - lt + 1);
    }
}

QString CutBetween(const QString &s, const QString &start, const QString &end)
{
    if (start.isEmpty())
        return s;
    QString r = s;
    qsizetype from = 0;
    for (;;) {
        const qsizetype p = r.indexOf(start, from);
        if (p < 0)
            return r;
        // The end is looked for only after the start, and both go with what lies between:
        // CutBetween("x<a y>z</a>w", "<a ", "</a>") gives "xw".
        const qsizetype q = r.indexOf(end, p + start.size());
        if (q < 0 || end.isEmpty())
            return r; // no end after it: the rest is not a span, keep it
        r.remove(p, q + end.size() - p);
        // The search resumes where the removed span began, so spans that follow one another are
        // all removed.
        from = p;
    }
}

QString StripBreaks(const QString &s)
{
    QString r = s;
    r.remove(QLatin1Char('\r'));
    r.remove(QLatin1Char('\n'));
    r.remove(QLatin1Char('\t'));
    return r;
}

QString GetVal(const QString &text, const QString &key)
{
    try {
        if (key.isEmpty())
            return QString();
        // The first line containing key anywhere wins; every occurrence of key is removed from it
        // and the rest is returned untrimmed: key "Year: " on "Year: 1990" gives "1990". No such
        // line gives an empty string.
        for (QString line : text.split(QLatin1Char('\n'))) {
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            if (line.contains(key))
                return line.remove(key);
        }
        return QString();
    } catch (const std::exception &e) {
        ScrapLog(QStringLiteral("TScarpers.GetVal: ") + What(e));
        return QString();
    }
}

QString FixYear(const QString &s)
{
    QString r = s;
    if (r == QLatin1String("Canceled"))
        r = QStringLiteral("0");
    if (r.size() <= 4)
        return r;
    const QString original = r;
    QString out;
    if (r.contains(QLatin1Char('/'))) {
        // In a slash date the characters at 6 and 7 are a two-digit year: "12/25/91" gives "1991",
        // "03/01/05" gives "2005"; 51–99 go to the 1900s, 00–50 to the 2000s.
        const QString yy = r.mid(6, 2);
        bool ok = yy.size() == 2 && yy.at(0).isDigit() && yy.at(1).isDigit();
        const int n = ok ? yy.toInt(&ok) : 0;
        if (ok)
            out = (n > 50 ? QStringLiteral("19") : QStringLiteral("20")) + yy;
    }
    // Text longer than eight characters keeps its last four, over any slash result: "December
    // 1991" gives "1991". Other text of five to eight characters without a slash gives an empty
    // year.
    if (original.size() > 8)
        out = original.right(4);
    return out;
}

QString FixGameFAQsData(const QString &s)
{
    QString r = s;
    r.remove(QLatin1String("&nbsp;"));
    r.remove(QLatin1String("\r\n"));
    r.remove(QLatin1String("</a>"));
    for (const char *sep : {"</dd></dl>", "</dd><dt>ESRB Descriptor(s):</dt><dd>", "</dd><dt>Number of Players:</dt><dd>",
                            "</dd><dt>Special Controllers:</dt><dd>"})
        r.replace(QLatin1String(sep), QLatin1String("|"));
    // Two separators with nothing between them mark an empty field, which becomes "N/A".
    r.replace(QLatin1String("||"), QLatin1String("|N/A|"));
    return r;
}

QRegularExpression Lazy(const QString &pattern)
{
    return QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption);
}

QStringList FirstCaptures(const QRegularExpression &pattern, const QString &text)
{
    QStringList out;
    // Matches do not overlap; a pattern without a group gives an empty string per match.
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        out << it.next().captured(1);
    return out;
}
