// Screenshots of a scraper session: a local-database run and a cheats run against a local
// server fill a catalog made here, then the codes page shows fetched secrets and imported codes.
// Usage (under Xvfb): vantorel_scrap_shots <folder for the PNG files>
#include "Func.h"
#include "LocalHttpServer.h"
#include "catalog/Catalog.h"
#include "frmMain.h"
#include "metadata/CheatImport.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"
#include "shell/Settings.h"
#include "shell/Startup.h"
#include "shell/IniFile.h"
#include "update/Hosts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <cstdio>

namespace {
// Runs the event loop for ms milliseconds, at most 20 ms per processEvents call, so layout and
// painting finish before a grab.
void Settle(int ms = 300)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Polls the status label for up to 120 seconds until it shows either of the two texts a finished
// or cancelled run leaves; on timeout main exits with 2 or 3.
bool WaitForReport(TMainForm &f)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 120000) {
        if (f.lblInfo->text() == QStringLiteral("Данные получены") || f.lblInfo->text() == QStringLiteral("Отменено пользователем"))
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return false;
}

// Wraps a section between script tags after an opening h2; the inner text must close the h2
// itself.
QByteArray Section(const QByteArray &inner) { return "<script></script><h2>" + inner + "<script src=\"/js/simplejax.js\"></script>"; }
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    InitResources();
    const QString shots = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/shots-scrap");
    QDir().mkpath(shots);
    QTemporaryDir tmp;
    AppDir = tmp.path() + QLatin1Char('/');
    for (const char *d : {"DB", "CFG", "TEMP", "LOG", "IMAGES", "cht"})
        QDir().mkpath(AppDir + QLatin1String(d));
    QFile::copy(QStringLiteral(":/style.css"), AppDir + QStringLiteral("style.css"));
    OpenCatalogs(AppDir);
    // Every question is answered Yes, so neither run stops on a prompt.
    SetMsgPresenter([](const QString &, const QString &, int) { return int(ID_YES); });

    LocalHttpServer server;
    OpenSettingsFile(AppDir, QStringLiteral("Default"));
    // The GameFAQs host key points at the local server, so every request of the cheats run goes
    // there.
    SettingsFile->WriteString(HostsSection(), HostKey(Host::GameFAQs), server.Url(QString()));
    HttpRoute r;
    // One listing page with two titles, the second written with an entity; it is served for both
    // the bare path and page=0.
    const QByteArray list = "<p>Page 1 of 00</option> <li><a href=\"/nes/category/999-all?page=1\">Next</a></li>"
                            "<tr><td class=\"rtitle\"><a href=\"/nes/1\">Mario Kart Party</a></td><td><a href=\"/nes/1/cheats\">Cheats</a></td></tr>"
                            "<tr><td class=\"rtitle\"><a href=\"/nes/2\">Tom &amp; Jerry</a></td><td><a href=\"/nes/2/cheats\">Cheats</a></td></tr>";
    r.body = list;
    server.Route("/nes/category/999-all", r);
    server.Route("/nes/category/999-all?page=0", r);
    // Game 1 gets an unlockables table plus a hint section; game 2 gets only a level-select
    // section.
    r.body = "<script></script><div class=\"pod\"><div class=\"head\"><h2>Unlockables</h2></div><div class=\"body\">"
             "<table><tr><th>Unlockable</th><th>How</th></tr><tr><td>Gold cup</td><td>Win every race on &quot;Hard&quot;</td>"
             "</tr></table></div><script src=\"/js/simplejax.js\"></script>"
             + Section("Hint</h2><p>Hold <b>Select</b> at the title.</p>");
    server.Route("/nes/1/cheats", r);
    r.body = Section("Level select</h2><p>Press Up, Up, Down, Down.</p>");
    server.Route("/nes/2/cheats", r);

    struct G {
        const char *name, *year, *publisher;
    } games[] = {{"Contra", nullptr, nullptr}, {"Mario Kart Party", nullptr, nullptr}, {"Tom \"Q\" Jerry", "1991", nullptr},
                 {"Zelda", "1986", "Nintendo"}, {"Unknown Game", nullptr, nullptr}};
    // A missing year or publisher is bound as an empty QVariant, so the column is NULL for the
    // local run to fill.
    for (const G &g : games)
        GamesDB.ExecSQL(QStringLiteral("INSERT INTO games_7z(name,platform,year,publisher)VALUES(?,1,?,?)"),
                        {QString::fromUtf8(g.name), g.year ? QVariant(QString::fromUtf8(g.year)) : QVariant(),
                         g.publisher ? QVariant(QString::fromUtf8(g.publisher)) : QVariant()});
    // The local rows differ from catalog names only in case, with year and publisher set; Zelda
    // and Unknown Game have none.
    for (const G &g : {G{"CONTRA", "1988", "Konami"}, G{"mario kart party", "1993", "Big \"N\""}, G{"tom \"q\" jerry", "1990", "Hi Tech"}})
        LocalDB.ExecSQL(QStringLiteral("INSERT INTO local_db(name,platform,year,publisher)VALUES(?,1,?,?)"),
                        {QString::fromUtf8(g.name), QString::fromUtf8(g.year), QString::fromUtf8(g.publisher)});
    // A two-cheat file for Contra, read later by ImportCheatFiles from the same folder.
    QFile cht(AppDir + QStringLiteral("cht/Contra (USA).cht"));
    if (cht.open(QIODevice::WriteOnly))
        cht.write("cheats = 2\ncheat0_desc = \"30 lives\"\ncheat0_code = \"SXIOPO+AAAAAA\"\ncheat1_desc = \"Spread gun\"\ncheat1_code = \"PAOPUGAA\"\n");
    cht.close();

    TMainForm form;
    MainForm = &form;
    // Platform ids 1 to 22 fill the box before sorting, so findData(1) finds the platform every
    // row above uses.
    for (int id = 1; id <= 22; ++id)
        AddPlatformEntry(form.cbbGGPlatform, SysName(id), id);
    SortPlatformBox(form.cbbGGPlatform);
    form.resize(1258, 694);
    form.show();
    form.findChild<QWidget *>(QStringLiteral("grpAdv"))->setEnabled(true); // the cheats button's group
    form.tpMain->setCurrentWidget(form.tsScarData);
    form.findChild<QCheckBox *>(QStringLiteral("chkScrap7"))->setChecked(true);
    form.findChild<QCheckBox *>(QStringLiteral("chkSysNES"))->setChecked(true);
    form.findChild<QPushButton *>(QStringLiteral("btnGetInfo"))->click();
    if (!WaitForReport(form))
        return 2;
    Settle();
    form.grab().save(shots + QStringLiteral("/local_run_report.png"));

    // Cleared so WaitForReport does not return at once on the first run's text.
    form.lblInfo->clear();
    form.findChild<QCheckBox *>(QStringLiteral("chkScrap1"))->setChecked(true);
    form.findChild<QPushButton *>(QStringLiteral("btnGetChaets"))->click();
    if (!WaitForReport(form))
        return 3;
    Settle();
    form.grab().save(shots + QStringLiteral("/cheats_run_report.png"));

    ImportCheatFiles(AppDir + QStringLiteral("cht"), 1);
    form.tpMain->setCurrentWidget(form.tsGameGenie);
    form.cbbGGPlatform->setCurrentIndex(form.cbbGGPlatform->findData(1));
    auto *type = form.findChild<QComboBox *>(QStringLiteral("cbbGGType"));
    auto *tree = form.findChild<QTreeView *>(QStringLiteral("tvGGList"));
    // Index 1 shows the fetched secrets, index 0 the imported codes.
    type->setCurrentIndex(1);
    Settle();
    form.grab().save(shots + QStringLiteral("/codes_page_secrets.png"));
    type->setCurrentIndex(0);
    // The tree is opened game, region, format in turn, with a settle after each expand so each
    // child row exists before index(0, 0, parent) asks for it.
    const QModelIndex game = tree->model()->index(0, 0);
    tree->expand(game);
    Settle(100);
    const QModelIndex region = tree->model()->index(0, 0, game);
    tree->expand(region);
    Settle(100);
    const QModelIndex format = tree->model()->index(0, 0, region);
    tree->expand(format);
    Settle(100);
    tree->setCurrentIndex(tree->model()->index(0, 0, format));
    Settle();
    form.grab().save(shots + QStringLiteral("/codes_page_code.png"));
    std::printf("screenshots in %s\n", qPrintable(shots));
    // Cleared before the form on the stack is destroyed.
    MainForm = nullptr;
    return 0;
}
