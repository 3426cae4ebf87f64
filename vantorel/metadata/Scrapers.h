#pragma once
// The scraper worker: one thread per run walks the chosen sources and platforms, calls one
// source routine per pair and hands every window change to the window's steps, which run on
// the window thread while the worker waits. No widgets here.
#include "metadata/Artwork.h"
#include "shell/Background.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TSQLiteTable;

// What a run reads from the window at its start.
struct TScrapOptions {
    bool syncImg = false, screen = false, rewrite = false;
    bool limitScr = false;
    int limit = 6;
    bool getCat = false;                  // GameFAQs catalog mode (chkGetCat)
    JpegOptions jpeg;
    QVector<int> platforms;               // checked platform boxes, in group order
    QVector<QPair<int, QString>> sources; // checked source boxes, in group order: tag, caption
};

// The window's side of a run. Each runs on the window thread while the worker waits; an
// empty one does nothing.
struct TScrapSteps {
    std::function<void(TScrapOptions &)> prepare;
    std::function<void(const QString &)> logLine, status, label;
    std::function<void(int)> mainReset, mainStep, platformReset, platformStep;
    std::function<void(const QString &source, const QString &target, const JpegOptions &options)> convert;
    std::function<void()> cleanCatalog;
    std::function<void(const QStringList &report, bool stopped)> report;
};

// A page client of one walk: GETs paths of one site as text, redirects followed. A page is
// read in the charset it declares (see DecodePage). stopped, when given, ends a fetch under
// way as soon as it holds; a stopped fetch (this way, by the stop button or by a close) gives
// an empty text, not an error.
class TScrapHttp {
public:
    explicit TScrapHttp(const QString &base, std::function<bool()> stopped = {})
        : base_(base), stopped_(std::move(stopped)) {}
    QString Get(const QString &pathOrUrl) const; // throws on any failure
    // POSTs an url-encoded form ("key=value&...") and reads the answer as Get does.
    QString Post(const QString &pathOrUrl, const QByteArray &form) const;
    const QString &base() const { return base_; }

private:
    QString Fetch(const QString &pathOrUrl, bool post, const QByteArray &form) const;
    QString base_;
    std::function<bool()> stopped_;
};

// A page's text: in the charset its Content-Type header names, else the one its <meta> names,
// else UTF-8. A charset the system cannot convert is read as UTF-8 too.
QString DecodePage(const QByteArray &body, const QByteArray &contentType);

class TScarpers : public TBackground {
public:
    // dataRun: true for "Получить данные", false for the cheats run.
    TScarpers(bool dataRun, TScrapSteps steps, QObject *parent = nullptr);
    ~TScarpers() override;

    // The synchronised steps, callable from the worker.
    void LogLine(const QString &s);
    void Status(const QString &s);
    void Label(const QString &s);
    void MainReset(int max);
    void MainStep(int pos);
    void PlatformReset(int max);
    void PlatformStep(int pos);
    void CleanCatalog();

    // One source over every checked platform; returns report with its lines added.
    QStringList Scarp(QStringList report, int source, bool dataRun);

    // Handles one entry of a page walk: a failure is logged with the error prefix and retried
    // after a pause, at most RetryLimit times, then logged as skipped. False when the entry
    // was skipped or a stop came.
    bool RetryEntry(const QString &errPrefix, const QString &title, const std::function<void()> &body);
    // Sleeps ms, waking early on a stop (StopFlag, or stopped when given); false when stopped.
    static bool WaitOrStop(int ms, const std::function<bool()> &stopped = {});
    // This run was stopped: StopFlag is raised, or the stop button or a close came since the
    // run began. Stays true once true, even when a later start clears StopFlag.
    bool Stopped() const;

    // The page client of the current walk (CreateHTTP); sources free it with FreeHTTP.
    TScrapHttp *CreateHTTP(const QString &base);
    void FreeHTTP();
    TScrapHttp *http() const { return http_.get(); }

    // Shared rules of the web sources. The report text for a platform a source cannot walk
    // (no game in the catalog, or not handled); empty when it can.
    static QString SkipPlatform(int id, bool handled);
    // The same, naming the platform by code (a source's second list has a code of its own).
    static QString SkipReason(int id, bool handled, const QString &code);
    // The same, then the source's address: an empty one switches the source off.
    static QString SkipPlatform(int id, bool handled, const QString &host);
    // A failed list phase: the log line; the routine then returns an empty report text.
    void ListError(const QString &errPrefix, const QString &message);
    // Screenshots of one title from urls in page order: n counts from 0, a limit ends the walk,
    // an existing file is kept, a failed fetch gives its n to the next url. Returns the number
    // fetched.
    int GetScreens(const QStringList &urls, const std::function<QString(int n)> &fileFor);

    bool GetInetFile(const QString &url, const QString &file);
    bool GetArt(const QString &url, const QString &target);
    // While one lives, GetArt (and GetScreens) take a missing picture (404, 410) as a miss
    // without a log line, and an answer that is no picture as nothing fetched: for servers
    // asked by name, where many names have no picture of a kind.
    class QuietMisses {
    public:
        explicit QuietMisses(TScarpers &w) : w_(w) { ++w_.quietMisses_; }
        ~QuietMisses() { --w_.quietMisses_; }
        QuietMisses(const QuietMisses &) = delete;
        QuietMisses &operator=(const QuietMisses &) = delete;

    private:
        TScarpers &w_;
    };

    const TScrapOptions &options() const { return opt_; }
    bool bbtn = true;     // data run
    QString th_src;       // caption of the source being run
    bool scr_b = false;   // screenshot limit on
    int scr_num = 6;      // screenshot limit
    // Platforms whose catalog list this run has already replaced (GameFAQs catalog mode): a
    // platform's second site list is added to its first, not put in its place.
    QVector<int> catalogFilled;

protected:
    void Work() override; // Execute

private:
    // The window steps: through the helper from the worker, at once on any other thread.
    void Sync(const std::function<void()> &f);
    void Post(const std::function<void()> &f); // the same without waiting for it
    void FetchPictureOrMiss(const QString &url, const QString &file);
    int quietMisses_ = 0;
    TScrapSteps steps_;
    TScrapOptions opt_;
    std::unique_ptr<TScrapHttp> http_;
    const quint64 aborts_; // FetchAbortCount when the run was created
    mutable std::atomic<bool> stopped_{false};
};

constexpr int RetryLimit = 3;
// Pause before a retry, 10 s; tests shorten it. Returns the previous value.
int SetScrapRetryDelay(int ms);

// A source routine: platform id -> report text (without the source's prefix).
using ScrapSource = std::function<QString(TScarpers &w, int id)>;
// Routine of a source index; the local database (6), the metadata lists (7) and the pictures
// by DAT name (8) are built in, the web sources plug in here. A source without a routine adds nothing to the report.
void SetScrapSource(int index, ScrapSource routine);
ScrapSource ScrapSourceRoutine(int index);
QString ScrapReportPrefix(int index);

// GameFAQs data routine (id, site code) for the dispatch below; empty until one is set.
using GameFAQsRoutine = std::function<QString(TScarpers &w, int id, const QString &siteCode)>;
void SetGetGameFAQs(GameFAQsRoutine routine);
QString GameFAQsSiteCode(int id);
// The code a GameFAQs report line starts with: "32X" and "GBC" for those two lists.
QString GameFAQsReportCode(int id, const QString &siteCode);
// Runs the GameFAQs routine (data run) or the cheats routine for a platform and its extra lists.
QString GameFAQsByPlatform(TScarpers &w, int id, bool dataRun);

// Cheats and local database sources.
QString GetGameFaqsCheats(TScarpers &w, int id, const QString &siteCode);
QString GetLocalDB(TScarpers &w, int id);

bool IsEmptyField(const TSQLiteTable &row, int column);

// A catalog row as a game phase sees it when the phase begins: the sources' rules only ask
// whether year and publisher are empty.
struct TScrapRow {
    qint64 id = 0;
    QString name;
    bool yearEmpty = true, publisherEmpty = true;
};
class TSQLiteDatabase;
// The platform's rows of table (games_7z, or catalog on the local database), ordered by name.
std::vector<TScrapRow> ScrapRows(TSQLiteDatabase &db, const QString &table, int id);
QStringList ScrapRowNames(const std::vector<TScrapRow> &rows);

// GameFAQs catalog mode: the titles of lines "link|title" (sorted, each once, entity-decoded)
// replace the platform's rows of the catalog table on LocalDB, in one transaction.
void FillCatalog(const QStringList &lines, int id);
// The same, adding to the platform's rows when replace is false (titles already there are
// not added again).
void FillCatalog(const QStringList &lines, int id, bool replace);
