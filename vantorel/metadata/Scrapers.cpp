/*
 * Runs the scraper: Work gets the options through the prepare step, walks the chosen sources (or
 * the GameFAQs cheats alone) over every chosen platform through Scarp, and hands the gathered
 * report lines to the report step. A source is looked up by its tag in a mutex-guarded table of
 * nine routines, with built-in routines standing in for slots 0, 6, 7 and 8 when empty. Each
 * interface step goes through Sync, which waits, or Post, which queues, when called on the worker
 * thread, and runs directly elsewhere. Around these sit page fetching with charset decoding, a
 * retry loop with stoppable waits, picture downloads checked by signature, and the cheats and
 * local-database routines.
 */
#include "metadata/Scrapers.h"
#include "metadata/ScrapText.h"
#include "metadata/MetaSources.h"

#include "Func.h"
#include "catalog/Catalog.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"
#include "update/Hosts.h"
#include "update/Http.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <array>
#include <cerrno>
#include <iconv.h>
#include <optional>

namespace {
// The pause between retries in RetryEntry, in milliseconds; SetScrapRetryDelay exchanges it.
std::atomic<int> retryDelayMs{10000};
QMutex sourcesMutex;
// One routine per source tag; SetScrapSource fills a slot and ScrapSourceRoutine reads it.
std::array<ScrapSource, 9> sources;
// While this is empty, slot 0 has no built-in fallback.
GameFAQsRoutine getGameFAQs;

QString OneLine(QString s)
{
    // "\r\n" goes first so a CRLF pair becomes one space, not two.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}
} // namespace

// Returns the previous delay so a caller can restore it.
int SetScrapRetryDelay(int ms) { return retryDelayMs.exchange(ms); }

void SetScrapSource(int index, ScrapSource routine)
{
    QMutexLocker lock(&sourcesMutex);
    // An index outside 0–8 is ignored.
    if (index >= 0 && index < int(sources.size()))
        sources[size_t(index)] = std::move(routine);
}

// The routine is returned as a copy under the lock, so the caller runs it without holding
// sourcesMutex. A routine set with SetScrapSource wins; an empty slot 6, 7 or 8 falls back to its
// built-in routine, and slot 0 to GameFAQsByPlatform only while a data routine is registered.
// Otherwise an empty function comes back and Scarp adds no line.
ScrapSource ScrapSourceRoutine(int index)
{
    QMutexLocker lock(&sourcesMutex);
    if (index == 6 && !sources[6])
        return [](TScarpers &w, int id) { return GetLocalDB(w, id); };
    if (index == 7 && !sources[7])
        return [](TScarpers &w, int id) { return GetOfflineMeta(w, id); };
    if (index == 8 && !sources[8])
        return [](TScarpers &w, int id) { return GetDatThumbnails(w, id); };
    if (index == 0 && !sources[0] && getGameFAQs)
        return [](TScarpers &w, int id) { return GameFAQsByPlatform(w, id, true); };
    if (index < 0 || index >= int(sources.size()))
        return {};
    return sources[size_t(index)];
}

QString ScrapReportPrefix(int index)
{
    static const char *const prefixes[] = {"GameFAQs > ", "TV-Games > ", "MobyGames > ", "Emu-Russia > ",
                                           "AdvanScene > ", "TheGamesDB > "};
    if (index == 6)
        return QCoreApplication::translate("Scrapers", "Локальная база > ");
    if (index == 7)
        return QCoreApplication::translate("Scrapers", "Метаданные (офлайн) > ");
    if (index == 8)
        return QCoreApplication::translate("Scrapers", "Обложки по имени DAT > ");
    // Tags 0–5 have fixed names and 6–8 translated ones; any other tag gets an empty prefix.
    return index >= 0 && index < int(std::size(prefixes)) ? QString::fromUtf8(prefixes[index]) : QString();
}

void SetGetGameFAQs(GameFAQsRoutine routine)
{
    QMutexLocker lock(&sourcesMutex);
    getGameFAQs = std::move(routine);
}

namespace {
// The charset named by "charset=" in text (a header value, or a <meta> tag's text).
QByteArray CharsetIn(const QString &text)
{
    // Takes the token after "charset=", allowing spaces and a quote: "text/html;
    // charset=windows-1251" gives "windows-1251".
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9._:-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = charset.match(text);
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

QByteArray MetaCharset(const QByteArray &body)
{
    // The declaration stands in the head: the first 64 KB are enough, read byte for byte.
    static const QRegularExpression meta(QStringLiteral("<meta\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps each byte to one character, so the tags can be found before the charset is
    // known.
    const QString head = QString::fromLatin1(body.left(64 * 1024));
    // The first <meta> tag that names a charset wins, whether by a charset attribute or inside an
    // http-equiv content.
    for (auto it = meta.globalMatch(head); it.hasNext();)
        if (const QByteArray c = CharsetIn(it.next().captured(0)); !c.isEmpty())
            return c;
    return QByteArray();
}

// Converts with iconv; a byte the charset does not define becomes U+FFFD. Null when the
// charset is unknown.
std::optional<QString> Convert(const QByteArray &body, const QByteArray &charset)
{
    // An unknown charset name makes iconv_open fail, and DecodePage then reads the body as UTF-8.
    iconv_t cd = iconv_open("UTF-8", charset.constData());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    QByteArray out;
    out.reserve(body.size() * 2 + 16);
    char buffer[4096];
    char *in = const_cast<char *>(body.constData());
    size_t inLeft = size_t(body.size());
    // Each pass converts until the buffer is full (E2BIG, and another pass follows) or a byte
    // cannot be read; what was written is appended either way.
    while (inLeft > 0) {
        char *outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, qsizetype(sizeof buffer - outLeft));
        if (rc == size_t(-1) && errno != E2BIG) {
            out.append("\xEF\xBF\xBD"); // EILSEQ or a sequence cut off at the end
            // The unreadable byte is skipped, one at a time, so a damaged page still decodes to
            // its end.
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return QString::fromUtf8(out);
}
} // namespace

// The Content-Type header's charset comes first and a <meta> declaration second; none, "utf-8" or
// "utf8" in any case read the body as UTF-8. iconv gets the name in its original spelling.
QString DecodePage(const QByteArray &body, const QByteArray &contentType)
{
    QByteArray charset = CharsetIn(QString::fromLatin1(contentType));
    if (charset.isEmpty())
        charset = MetaCharset(body);
    const QByteArray c = charset.toLower();
    if (c.isEmpty() || c == "utf-8" || c == "utf8")
        return QString::fromUtf8(body);
    return Convert(body, charset).value_or(QString::fromUtf8(body));
}

QString TScrapHttp::Fetch(const QString &pathOrUrl, bool post, const QByteArray &form) const
{
    // A full http or https address is used as it stands; any other text is appended to the base
    // address.
    const QString url = pathOrUrl.startsWith(QLatin1String("http://")) || pathOrUrl.startsWith(QLatin1String("https://"))
                            ? pathOrUrl
                            : base_ + pathOrUrl;
    HttpRequest request;
    request.limit = FetchLimits::Page;
    // The fetch asks the worker's stop test while it reads, so a stop cuts the download short.
    request.progress.stopped = stopped_;
    request.post = post;
    request.form = form;
    QByteArray body;
    try {
        const HttpAnswer answer = HttpFetch(url, request, [&body](const QByteArray &piece) { body += piece; });
        return DecodePage(body, answer.contentType);
    } catch (const EHttp &e) {
        if (e.kind == EHttp::Stopped)
            return QString(); // no page: the walk ends at its next test of the stop, with its counters
        // Any other HTTP error goes up to the caller, for RetryEntry to retry or a routine to log.
        throw;
    }
}

QString TScrapHttp::Get(const QString &pathOrUrl) const { return Fetch(pathOrUrl, false, QByteArray()); }

QString TScrapHttp::Post(const QString &pathOrUrl, const QByteArray &form) const { return Fetch(pathOrUrl, true, form); }

// aborts_ keeps the fetch-abort count at construction; a later change means an abort was asked for
// since.
TScarpers::TScarpers(bool dataRun, TScrapSteps steps, QObject *parent)
    : TBackground({}, parent), bbtn(dataRun), steps_(std::move(steps)), aborts_(FetchAbortCount())
{
}

bool TScarpers::Stopped() const
{
    // Once true, stopped_ stays true for the object's life, whatever happens to the flags
    // afterwards.
    if (!stopped_ && (TBackground::Stopped() || FetchAbortCount() != aborts_))
        stopped_ = true;
    return stopped_;
}

TScarpers::~TScarpers() = default;

void TScarpers::Sync(const std::function<void()> &f)
{
    if (!f)
        return;
    // Off the worker thread f runs at once; on it, TBackground::Sync hands it over.
    if (QThread::currentThread() != this)
        f();
    else
        TBackground::Sync(f);
}

void TScarpers::Post(const std::function<void()> &f)
{
    if (QThread::currentThread() != this)
        f();
    else
        TBackground::Post(f);
}

// The waiting steps capture by reference, as they finish before Sync returns; the posted ones
// below copy the step and its value, as they run later.
void TScarpers::LogLine(const QString &s) { Sync([&] { if (steps_.logLine) steps_.logLine(s); }); }
// The status line and the main bar only show where the run is: the worker need not wait for
// them. Queued calls keep their order among themselves and before the next waiting step.
void TScarpers::Status(const QString &s)
{
    if (steps_.status)
        Post([f = steps_.status, s] { f(s); });
}
void TScarpers::Label(const QString &s) { Sync([&] { if (steps_.label) steps_.label(s); }); }
void TScarpers::MainReset(int max)
{
    if (steps_.mainReset)
        Post([f = steps_.mainReset, max] { f(max); });
}
void TScarpers::MainStep(int pos)
{
    if (steps_.mainStep)
        Post([f = steps_.mainStep, pos] { f(pos); });
}
void TScarpers::PlatformReset(int max) { Sync([&] { if (steps_.platformReset) steps_.platformReset(max); }); }
void TScarpers::PlatformStep(int pos) { Sync([&] { if (steps_.platformStep) steps_.platformStep(pos); }); }
void TScarpers::CleanCatalog() { Sync([&] { if (steps_.cleanCatalog) steps_.cleanCatalog(); }); }

void TScarpers::Work()
{
    // Helper errors go to this run's log while it runs; the previous sink is restored at the end,
    // after a std::exception too, since the catch does not rethrow.
    ScrapLogSink oldSink = SetScrapLogSink([this](const QString &line) { LogLine(line); });
    try {
        // prepare fills opt_ on the interface side before any of it is read.
        Sync([&] {
            if (steps_.prepare)
                steps_.prepare(opt_);
        });
        // The screenshot limit GetScreens applies: scr_num is the count and scr_b turns it on.
        scr_num = opt_.limit;
        scr_b = opt_.limitScr;
        QStringList report;
        // A data run walks each source of opt_.sources in order, adding to one report; otherwise
        // the cheats run once, with tag 0.
        if (bbtn) {
            for (const auto &[tag, caption] : opt_.sources) {
                if (Stopped())
                    break;
                th_src = caption;
                report = Scarp(report, tag, true);
            }
        } else {
            report = Scarp(report, 0, false);
        }
        // The page connection is dropped before the report is shown.
        FreeHTTP();
        // Asked once, so the report step gets one fixed answer.
        const bool stopped = Stopped();
        Sync([&] {
            if (steps_.report)
                steps_.report(report, stopped);
        });
    } catch (const std::exception &e) {
        LogLine(QStringLiteral("TScarpers.Execute: ") + What(e));
    }
    SetScrapLogSink(oldSink);
}

QStringList TScarpers::Scarp(QStringList report, int source, bool dataRun)
{
    try {
        // The run cleared StopFlag when it started; clearing it again here could only lose
        // a stop pressed between two sources.
        PlatformReset(int(opt_.platforms.size()));
        // The steps run from 0 while PlatformReset took the platform count.
        int counter = 0;
        for (int id : opt_.platforms) {
            if (Stopped())
                break;
            PlatformStep(counter++);
            Label(SysName(id) + QStringLiteral("\r\n")
                  + QCoreApplication::translate("Scrapers", "Получение информации от %1")
                        .arg(dataRun ? th_src : QStringLiteral("GameFAQs Cheats")));
            if (dataRun) {
                // A tag with no routine adds no line for the platform.
                if (const ScrapSource routine = ScrapSourceRoutine(source))
                    report << ScrapReportPrefix(source) + routine(*this, id);
            } else {
                // The platform's old cheats are removed before they are fetched again.
                SecretsDB.ExecSQL(QStringLiteral("DELETE FROM secrets WHERE platform = ") + QString::number(id));
                report << QStringLiteral("GameFAQs Cheats > ") + GameFAQsByPlatform(*this, id, false);
            }
            // Runs after each platform the loop reaches, whether or not its routine wrote
            // anything.
            CleanCatalog();
        }
    } catch (const std::exception &e) {
        // An exception ends this source's walk; the lines gathered so far are still returned.
        LogLine(QStringLiteral("Scarp: ") + What(e));
    }
    return report;
}

bool TScarpers::WaitOrStop(int ms, const std::function<bool()> &stopped)
{
    // Short slices: the stop button only raises the flag, and a stop must not sit out the pause.
    const auto stop = [&] { return StopFlag || (stopped && stopped()); };
    QElapsedTimer t;
    t.start();
    // Slices of at most 20 ms and at least 1: a 10000 ms wait tests the stop about 500 times.
    while (!stop() && t.elapsed() < ms)
        QThread::msleep(qMin<qint64>(20, qMax<qint64>(1, ms - t.elapsed())));
    // true only when the whole wait passed with no stop.
    return !stop();
}

bool TScarpers::RetryEntry(const QString &errPrefix, const QString &title, const std::function<void()> &body)
{
    // Attempt 0 is the first try, so a body runs at most RetryLimit + 1 times.
    for (int attempt = 0;; ++attempt) {
        if (Stopped())
            return false;
        try {
            body();
            return true;
        } catch (const std::exception &e) {
            const QString head = errPrefix + QStringLiteral("[") + title + QStringLiteral("] ") + OneLine(What(e));
            // The page connection is dropped after each failure; a pointer CreateHTTP returned
            // before is no longer valid.
            FreeHTTP();
            if (attempt >= RetryLimit) {
                LogLine(QCoreApplication::translate("Scrapers", "%1 Пропускаем после %2 повторов")
                            .arg(head, QString::number(RetryLimit)));
                return false;
            }
            LogLine(QCoreApplication::translate("Scrapers", "%1 Ждем 10 сек и повторяем попытку").arg(head));
            // A stop during the pause ends the entry as failed without another try.
            if (!WaitOrStop(retryDelayMs, [this] { return Stopped(); }))
                return false;
        }
    }
}

TScrapHttp *TScarpers::CreateHTTP(const QString &base)
{
    // Replaces any previous connection; the pointer stays valid until the next CreateHTTP or
    // FreeHTTP.
    http_ = std::make_unique<TScrapHttp>(base, [this] { return Stopped(); });
    return http_.get();
}

void TScarpers::FreeHTTP() { http_.reset(); }

QString TScarpers::SkipPlatform(int id, bool handled) { return SkipReason(id, handled, SysCode(id)); }

// An empty database is reported before lack of support; an empty string means the platform is
// worked.
QString TScarpers::SkipReason(int id, bool handled, const QString &code)
{
    if (!SysHasGames(id))
        return QCoreApplication::translate("Scrapers", "%1 (БАЗА СИСТЕМЫ ПУСТА)").arg(code);
    if (!handled)
        return QCoreApplication::translate("Scrapers", "%1 (НЕ ПОДДЕРЖИВАЕТСЯ)").arg(code);
    return QString();
}

QString TScarpers::SkipPlatform(int id, bool handled, const QString &host)
{
    const QString skip = SkipPlatform(id, handled);
    // Only a platform with nothing else against it is reported as not configured when its host is
    // empty.
    if (skip.isEmpty() && host.isEmpty())
        return QCoreApplication::translate("Scrapers", "%1 (НЕ НАСТРОЕН)").arg(SysCode(id));
    return skip;
}

std::vector<TScrapRow> ScrapRows(TSQLiteDatabase &db, const QString &table, int id)
{
    std::vector<TScrapRow> rows;
    // table goes into the text of the query and only the platform is bound. Rows come in name
    // order, the order TNameIndex and FindByWalk expect.
    for (TSQLiteTable t = db.GetTable(QStringLiteral("SELECT id,name,year,publisher FROM ") + table
                                      + QStringLiteral(" WHERE platform = ? ORDER BY name"), {id});
         !t.Eof(); t.Next())
        rows.push_back({t.FieldAsInteger(0), t.FieldAsString(1), IsEmptyField(t, 2), IsEmptyField(t, 3)});
    return rows;
}

// Same order as rows, so a row index found among the names is also the index into rows.
QStringList ScrapRowNames(const std::vector<TScrapRow> &rows)
{
    QStringList names;
    names.reserve(qsizetype(rows.size()));
    for (const TScrapRow &r : rows)
        names << r.name;
    return names;
}

void TScarpers::ListError(const QString &errPrefix, const QString &message)
{
    LogLine(QCoreApplication::translate("Scrapers", "%1%2 Не могу получить ссылки, попробуйте позже")
                .arg(errPrefix, OneLine(message)));
}

int TScarpers::GetScreens(const QStringList &urls, const std::function<QString(int n)> &fileFor)
{
    // n counts filled slots, present or fetched, and names the next file; got counts downloads
    // only.
    int n = 0, got = 0;
    for (const QString &url : urls) {
        if (Stopped() || (scr_b && n >= scr_num))
            break;
        const QString file = fileFor(n);
        if (QFileInfo::exists(file)) {
            ++n;
            continue;
        }
        // A failed download leaves n where it was, so the next address tries the same file. With a
        // limit of 3 and files 0 and 1 present, the first two addresses are passed over, the third
        // is fetched, and 1 is returned.
        if (GetArt(url, file)) {
            ++got;
            ++n;
        }
    }
    return got;
}

bool TScarpers::GetInetFile(const QString &url, const QString &file)
{
    return ::GetInetFile(url, file, [this](const QString &line) { LogLine(line); }, [this] { return Stopped(); });
}

bool TScarpers::GetArt(const QString &url, const QString &target)
{
    try {
        // Every download lands in the same TEMP/img.jpg, which is removed after conversion.
        QDir().mkpath(AppDir + QStringLiteral("TEMP"));
        const QString temp = AppDir + QStringLiteral("TEMP/img.jpg");
        // While quietMisses_ is above zero, a missing picture (404 or 410) is not logged.
        if (quietMisses_ > 0)
            FetchPictureOrMiss(url, temp);
        else
            GetInetFile(url, temp);
        if (QFileInfo::exists(temp)) {
            QDir().mkpath(QFileInfo(target).path());
            // The convert step writes the target, on the interface side, in the format opt_.jpeg
            // selects.
            Sync([&] {
                if (steps_.convert)
                    steps_.convert(temp, target, opt_.jpeg);
            });
            QFile::remove(temp);
        }
    } catch (const std::exception &e) {
        LogLine(QStringLiteral("GetArt: \r\n") + url + QStringLiteral("\r\n") + What(e));
    }
    // The answer is whether the target exists now, so a target already there gives true even when
    // this download failed.
    return QFileInfo::exists(target);
}

void TScarpers::FetchPictureOrMiss(const QString &url, const QString &file)
{
    // Removing the old temp file first keeps GetArt from converting a stale picture when this
    // fetch stores nothing.
    QFile::remove(file);
    QByteArray body;
    try {
        HttpRequest r;
        r.transport = HttpTransport::System;
        r.limit = FetchLimits::Picture;
        r.progress.stopped = [this] { return Stopped(); };
        HttpFetch(url, r, [&body](const QByteArray &piece) { body += piece; });
    } catch (const EHttp &e) {
        // 404 and 410 mean the server has no picture of that name and are not logged; a stop is
        // not logged either.
        if (e.kind == EHttp::Status && (e.status == 404 || e.status == 410))
            return; // no picture of that name
        if (e.kind != EHttp::Stopped)
            LogLine(QStringLiteral("GetInetFile ") + url + QStringLiteral(" ") + OneLine(What(e)));
        return;
    }
    // An error page or a portal's answer in place of the picture is not stored.
    const bool picture = body.startsWith("\x89PNG\r\n\x1a\n") || body.startsWith("\xff\xd8\xff") || body.startsWith("GIF8");
    // PNG, JPEG and GIF signatures are accepted; anything else, such as an HTML page, is logged
    // and dropped.
    if (!picture) {
        LogLine(QCoreApplication::translate("Scrapers", "GetArt: %1\r\nответ сервера не картинка, не сохранен").arg(url));
        return;
    }
    QFile f(file);
    // A failed or short write removes the partial file, so GetArt finds no picture.
    if (!f.open(QIODevice::WriteOnly) || f.write(body) != body.size()) {
        f.close();
        QFile::remove(file);
        LogLine(QStringLiteral("GetInetFile ") + file + QStringLiteral(" ") + f.errorString());
    }
}

QString GameFAQsSiteCode(int id)
{
    static const char *const codes[] = {"",        "nes",    "snes",      "n64",       "gba",      "ds",       "genesis",
                                        "saturn",  "ps",     "3do",       "segacd",    "ps2",      "sinclair", "atari2600",
                                        "sms",     "tg16",   "gameboy",   "gamegear",  "dreamcast", "gamecube", "3ds",
                                        "c64",     "wii",    "",          ""};
    // The platform id indexes the table; ids 0, 23, 24 and any outside it have no site code.
    return id >= 0 && id < int(std::size(codes)) ? QString::fromLatin1(codes[id]) : QString();
}

QString GameFAQsByPlatform(TScarpers &w, int id, bool dataRun)
{
    try {
        // The data routine is copied under the lock so it runs without holding it.
        GameFAQsRoutine data;
        {
            QMutexLocker lock(&sourcesMutex);
            data = getGameFAQs;
        }
        auto routine = [&](int pid, const QString &code) {
            if (!dataRun)
                return GetGameFaqsCheats(w, pid, code);
            return data ? data(w, pid, code) : QString();
        };
        const QString prefix = dataRun ? QStringLiteral("GameFAQs > ") : QStringLiteral("GameFAQs Cheats > ");
        // Each routine returns its own "code: count" text; the extra lists come first, and every
        // line after the first carries its prefix because Scarp prefixes only the first.
        const QString r1 = routine(id, GameFAQsSiteCode(id));
        QString r;
        // Platform 6 also walks the "sega32x" list and platform 16 the "gbc" list, both filed
        // under their own id.
        if (id == 6)
            r = routine(6, QStringLiteral("sega32x")) + QStringLiteral("\r\n") + prefix + r1;
        else if (id == 16)
            r = routine(16, QStringLiteral("gbc")) + QStringLiteral("\r\n") + prefix + r1;
        else
            r = r1;
        // Cheats for platform 8 also fetch the "ps2" list, filed under platform 11.
        if (!dataRun && id == 8)
            r += QStringLiteral("\r\n") + prefix + routine(11, QStringLiteral("ps2"));
        return r;
    } catch (...) {
        return QString(); // the dispatch stays quiet; the routines log their own errors
    }
}

bool IsEmptyField(const TSQLiteTable &row, int column)
{
    // NULL and text of spaces alone both count as empty.
    return row.FieldIsNull(column) || row.FieldAsString(column).trimmed().isEmpty();
}

QString GameFAQsReportCode(int id, const QString &siteCode)
{
    if (siteCode == QLatin1String("sega32x"))
        return QStringLiteral("32X");
    if (siteCode == QLatin1String("gbc"))
        return QStringLiteral("GBC");
    // Any other site code reports the platform's own code.
    return SysCode(id);
}

namespace {

} // namespace

// Works in two passes: the paged list gives "path|title" for every game with a Cheats link, then
// each game's cheats page is cut into sections, each stored as one secrets row. count counts
// stored sections and is returned with the code even after an exception.
QString GetGameFaqsCheats(TScarpers &w, int id, const QString &siteCode)
{
    const QString code = GameFAQsReportCode(id, siteCode);
    int count = 0;
    try {
        const TScrapHttp http(HostAddress(Host::GameFAQs), [&w] { return w.Stopped(); });
        const QString list = QStringLiteral("/") + siteCode + QStringLiteral("/category/999-all");
        int last = 0;
        {
            const QString first = http.Get(list);
            const qsizetype p = first.indexOf(QStringLiteral("<li><a href=\"/") + siteCode + QStringLiteral("/category/999-all?page"));
            // The last page number is read from two characters twelve before the first paged link;
            // unreadable text gives 0, and then only page 0 is walked.
            if (p >= 12)
                last = qMax(0, first.mid(p - 12, 2).trimmed().toInt());
        }
        w.MainReset(last);
        const QString status = QStringLiteral("GAMEFAQS CHEATS: ") + SysCode(id);
        static const QRegularExpression row = Lazy(QStringLiteral("<td class=\"rtitle\"><a href=\"(.*?)</tr>"));
        QStringList entries;
        for (int page = 0; page <= last && !w.Stopped(); ++page) {
            w.MainStep(page);
            QString text = http.Get(list + QStringLiteral("?page=") + QString::number(page));
            // With these two attributes removed, rows that carry them begin with the same "<a
            // href=" the row pattern expects.
            text.remove(QLatin1String("class=\"cancel\" "));
            text.remove(QLatin1String("class=\"unrel\" "));
            for (auto it = row.globalMatch(text); it.hasNext() && !w.Stopped();) {
                const QString g = it.next().captured(1);
                if (!g.contains(QLatin1String("\">Cheats</a>")))
                    continue;
                // The capture starts after href=": "/x/1-y\">Y</a></td>…" gives "/x/1-y\">Y" and
                // then "/x/1-y|Y".
                QString entry = g.left(g.indexOf(QLatin1String("</a></td>")));
                entry.replace(QLatin1String("\">"), QLatin1String("|"));
                entries << entry.trimmed();
                w.Status(QCoreApplication::translate("Scrapers", "%1> Получаем ссылки %2 из %3")
                             .arg(status, QString::number(page + 1), QString::number(last)));
            }
        }
        if (!w.Stopped() && !entries.isEmpty()) {
            // The maximum is size − 1 as the steps run from 0.
            w.MainReset(int(entries.size()) - 1);
            static const QRegularExpression section =
                Lazy(QStringLiteral("</script><div class=\"pod\"><div class=\"head\">(.*?)<script src=\"/js/simplejax.js\">"));
            for (int i = 0; i < entries.size() && !w.Stopped(); ++i) {
                w.MainStep(i);
                const QString path = entries.at(i).section(QLatin1Char('|'), 0, 0).trimmed();
                // Everything after the first "|" is the title, so a title with "|" in it stays
                // whole.
                QString title = entries.at(i).section(QLatin1Char('|'), 1).trimmed();
                QString page = http.Get(path + QStringLiteral("/cheats"));
                // Bare <h2> heads are given the pod head the section pattern looks for, so those
                // sections are found too.
                page.replace(QLatin1String("</script><h2>"), QLatin1String("</script><div class=\"pod\"><div class=\"head\"><h2>"));
                if (siteCode == QLatin1String("sega32x"))
                    title += QStringLiteral(" 32X");
                // The name is stored with page entities decoded, with " 32X" added for that list.
                const QString name = DecodePageEntities(title.trimmed());
                for (auto it = section.globalMatch(page); it.hasNext() && !w.Stopped();) {
                    QString text = it.next().captured(1).trimmed();
                    text.remove(QLatin1String("</div>"));
                    // Cut in order: opening div tags, class attributes, links with their text,
                    // then bold paragraphs up to ".</p>".
                    text = CutBetween(text, QStringLiteral("<div "), QStringLiteral(">"));
                    text = CutBetween(text, QStringLiteral(" class=\""), QStringLiteral("\""));
                    text = CutBetween(text, QStringLiteral("<a "), QStringLiteral("</a>"));
                    text = CutBetween(text, QStringLiteral("<p><b>"), QStringLiteral(".</p>"));
                    text.remove(QLatin1String("<ul><li>"));
                    text.remove(QLatin1String("</li><li>"));
                    text = text.trimmed();
                    // One row per section, so a game gets as many rows as its page has sections.
                    SecretsDB.ExecSQL(QStringLiteral("INSERT INTO secrets(name,platform,text)VALUES(?,?,?)"),
                                      {name, id, text});
                    w.Status(QCoreApplication::translate("Scrapers", "%1> %2 из %3 %4")
                                 .arg(status, QString::number(count), QString::number(entries.size() - 1), name));
                    ++count;
                }
            }
        }
        return code + QStringLiteral(": ") + QString::number(count);
    } catch (const std::exception &e) {
        w.LogLine(QStringLiteral("GetGameFaqsCheats: ") + OneLine(What(e)));
        return code + QStringLiteral(": ") + QString::number(count);
    }
}

QString GetLocalDB(TScarpers &w, int id)
{
    const QString code = SysCode(id);
    int count = 0;
    bool began = false;
    try {
        // The whole platform is one transaction, committed when the walk ends or is stopped.
        GamesDB.BeginTransaction();
        began = true;
        // Only rows missing either field are read, in name order.
        const TSQLiteTable rows = GamesDB.GetTable(
            QStringLiteral("SELECT name,year,publisher,id FROM games_7z WHERE (year IS NULL OR publisher IS NULL) AND platform = ")
            + QString::number(id) + QStringLiteral(" ORDER BY name"));
        // n starts from 1 so the last step equals the row count.
        w.MainReset(rows.Count());
        TSQLiteTable row = rows;
        for (int n = 1; !row.Eof(); row.Next(), ++n) {
            if (w.Stopped())
                break;
            w.MainStep(n);
            const QString name = row.FieldAsString(0);
            // Names and publishers go in as parameters: a quote in either is just a character.
            const TSQLiteTable ref = LocalDB.GetTable(
                QStringLiteral("SELECT year,publisher FROM local_db WHERE LOWER(name) = ? AND platform = ?"),
                {LowerAZ(name), id});
            // A stop pressed during the lookup writes nothing for this row.
            if (w.Stopped())
                break;
            if (ref.Eof())
                continue;
            // A field is filled only when the catalog's is empty (NULL or blank) and the reference
            // has a value, so an existing value is never overwritten.
            const bool takeYear = IsEmptyField(row, 1) && !IsEmptyField(ref, 0);
            const bool takePublisher = IsEmptyField(row, 2) && !IsEmptyField(ref, 1);
            if (!takeYear && !takePublisher)
                continue;
            // count counts rows updated, not fields.
            ++count;
            const qint64 rowId = row.FieldAsInteger(3);
            if (takeYear)
                GamesDB.ExecSQL(QStringLiteral("UPDATE games_7z SET year = ? WHERE id = ?"), {ref.FieldAsString(0), rowId});
            if (takePublisher)
                GamesDB.ExecSQL(QStringLiteral("UPDATE games_7z SET publisher = ? WHERE id = ?"), {ref.FieldAsString(1), rowId});
            w.Status(QCoreApplication::translate("Scrapers", "Локальная база: %1> I:[%2] %3")
                         .arg(code, QString::number(count), name));
        }
        GamesDB.Commit();
        return QCoreApplication::translate("Scrapers", "%1: Информация: [%2]").arg(code, QString::number(count));
    } catch (const std::exception &e) {
        // After an error the updates made so far are still committed; a failing commit is ignored
        // and the error logged.
        if (began && GamesDB.InTransaction()) {
            try {
                GamesDB.Commit();
            } catch (...) {
            }
        }
        w.LogLine(QStringLiteral("GetLocalDB: ") + OneLine(What(e)));
        return code + QStringLiteral(": ") + QString::number(count);
    }
}

// The two-argument form replaces the platform's list.
void FillCatalog(const QStringList &lines, int id) { FillCatalog(lines, id, true); }

void FillCatalog(const QStringList &lines, int id, bool replace)
{
    QStringList titles;
    // Each line's second "|" field is the title: "a|Contra|b" gives "Contra".
    for (const QString &l : lines)
        titles << l.section(QLatin1Char('|'), 1, 1);
    // Sorted first, so removeDuplicates leaves each title once, in name order.
    titles.sort();
    titles.removeDuplicates();
    LocalDB.BeginTransaction();
    try {
        // The delete belongs to the same transaction: a failed fill leaves the old list.
        if (replace)
            LocalDB.ExecSQL(QStringLiteral("DELETE FROM catalog WHERE platform = ") + QString::number(id));
        // When adding, a name already stored for the platform is skipped; ?1 and ?2 are reused in
        // the NOT EXISTS test.
        TSQLitePrepared insert(LocalDB, replace ? QStringLiteral("INSERT INTO catalog(name,platform)VALUES(?,?)")
                                                : QStringLiteral("INSERT INTO catalog(name,platform) SELECT ?1,?2 WHERE NOT EXISTS"
                                                                 " (SELECT 1 FROM catalog WHERE name = ?1 AND platform = ?2)"));
        // Titles are decoded only here, after sorting and removing duplicates.
        for (const QString &t : titles)
            insert.Exec({HTMLDecode(t), id});
    } catch (...) {
        // Any failure rolls back, the delete included, and is passed on.
        LocalDB.Rollback();
        throw;
    }
    LocalDB.Commit();
}
