#pragma once
// The auditor runner: runs a platform's auditor over a folder of images, counts what it
// renamed, packs the renamed images into sets (table kestmerge of LOCAL.DB), packs the
// images it did not know into one archive, and moves its reports into LOG.
#include <QString>
#include <QStringList>
#include "shell/Background.h"

#include <atomic>
#include <functional>

// Image extensions of a platform (dotted, lower case, run together); empty: every file counts.
QString KestExtensions(int platform);
// AppDir/UTILS/KestTools/Kest<code>/Kest<code>, the auditor build of a platform.
QString KestProgram(int platform);
// The script beside the auditor that prints its help.
QString KestHelpScript(int platform);

// What the auditor group says when Start is pressed.
struct TKestOptions {
    int platform = 1;
    QString cmd;           // the auditor's command line
    bool compress = true;  // pack the renamed images into sets
    bool nonKestSet = true; // pack the unknown images into "!NonKest<code>.7z"
    bool delOrig = true;   // move into the packing folder instead of copying
    bool moveTXT = true;   // move the reports into LOG
    QString args7z;        // the 7z switch string
};

// The worker. Every window change goes through handOver, run on the window thread while
// the worker waits (th_act says what to do with th_s, th_i, th_b). It frees itself at the end.
class TKestTools : public TBackground {
public:
    using THandOver = std::function<void(TKestTools &)>;
    TKestTools(const TKestOptions &options, THandOver handOver);
    ~TKestTools() override;

    const TKestOptions &options() const { return o_; }
    QString code() const { return code_; }

    QString sdir;  // chosen folder, with a trailing '/'
    QString ddir;  // sdir + code + "Ren/": the auditor's rename folder
    QString ddirw; // ddir + "WORK/": where a set is gathered before it is packed
    int count = 0, kest = 0, nokest = 0;
    QString th_s;
    int th_i = 0;
    bool th_b = false;
    int th_act = 0;
    QStringList summary;
    // The auditor said it identifies against its built-in test list.
    bool testList = false;
    // Process id of the auditor while it runs, else 0.
    std::atomic<qint64> childPid{0};

protected:
    void Work() override;

private:
    void Sync(int act);
    void RunAuditor();
    void Pack();
    bool PackFolder(const QString &archive, const QStringList &names, const QString &from, const QString &workDir);

    TKestOptions o_;
    THandOver handOver_;
    QString code_, exts_, longName_;
};

// Runs of TKestTools not yet ended (from its creation until its last hand-over is done).
extern std::atomic<int> KestToolsRunning;
