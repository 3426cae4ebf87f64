// The update check at start, against a local update server, in a temporary program folder.
#include "../archive/ArchiveFixtures.h"
#include "LocalHttpServer.h"
#include "catalog/Catalog.h"
#include "frmDownload.h"
#include "frmMain.h"
#include "shell/Settings.h"
#include "shell/Workers.h"
#include "update/Signature.h"
#include "update/UpdateCheck.h"
#include "update/UpdateWindow.h"
#include "update/VersionAnswer.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QCheckBox>
#include <QStatusBar>
#include <QTest>
#include <optional>

namespace {

// One call to the message presenter as the fixture records it: the text, the caption and the flag
// bits, in the order the calls arrive.
struct Message {
    QString text, caption;
    int flags;
};

// Builds a throwaway program folder with DB, TEMP, LOG and CFG, opens catalogs and settings there,
// points the update server at the local HTTP server and installs test hooks for messages,
// restarts, the running program file and the update key. TearDown puts every hook and global back,
// so tests do not leak state into each other.
class UpdateCheck : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString app, program;
    LocalHttpServer server;
    Ed25519KeyPair key = GenerateEd25519KeyPair();
    std::unique_ptr<TMainForm> form;
    std::vector<Message> messages;
    // The reply every recorded message box gives. The default ID_NO declines an offered update
    // unless a test sets ID_YES first.
    int answer = ID_NO;
    // The program paths the restart hook was asked to start; it stays empty unless an update was
    // installed.
    QStringList restarted;

    QString oldAppDir;
    std::unique_ptr<IniFile> oldSettings;
    MsgPresenter oldPresenter;
    UpdateRestarter oldRestarter;
    QString oldProgram;
    QByteArray oldKey;

    void SetUp() override
    {
        app = dir.filePath("app") + '/';
        program = app + "Vantorel";
        for (const char *d : {"DB", "TEMP", "LOG", "CFG"})
            QDir().mkpath(app + d);
        // The running program file is set to this path, so the tests can read it afterwards to see
        // whether an update replaced it.
        fixtures::WriteFile(program, "old program");
        oldAppDir = AppDir;
        AppDir = app;
        OpenCatalogs(app);
        oldSettings = std::move(SettingsFile);
        OpenSettingsFile(app, "Test");
        // An empty path gives the server's base URL; the check asks for /update/update.php under
        // it.
        SettingsFile->WriteString("hosts", "UpdateServer", server.Url(""));
        form = std::make_unique<TMainForm>();
        MainForm = form.get();
        oldPresenter = SetMsgPresenter([this](const QString &text, const QString &caption, int flags) {
            messages.push_back({text, caption, flags});
            return answer;
        });
        // Restarts are only recorded, so a successful update never starts a new process during the
        // test.
        oldRestarter = SetUpdateRestarter([this](const QString &p) { restarted << p; });
        oldProgram = SetRunningProgramFile(program);
        // The public half of the fixture's own key is built in, so archives signed with
        // key.privateKey verify and those signed with any other key do not.
        oldKey = SetUpdateKey(key.publicKey);
    }
    void TearDown() override
    {
        // Workers are joined before the form and settings are torn down, because a start check may
        // still be waiting on the server and would otherwise outlive them.
        JoinWorkers(); // a start check still waiting on the server
        StopFlag = false;
        SetUpdateKey(oldKey);
        SetRunningProgramFile(oldProgram);
        SetUpdateRestarter(oldRestarter);
        SetMsgPresenter(oldPresenter);
        MainForm = nullptr;
        // The form is destroyed before the settings and databases it was opened with are closed.
        form.reset();
        SettingsFile = std::move(oldSettings);
        GamesDB.Close();
        SecretsDB.Close();
        LocalDB.Close();
        AppDir = oldAppDir;
    }

    QString Status() const { return form->statusBar()->currentMessage(); }
    // Replaces the version answer at /update/update.php; its body is the version, then %, then the
    // note shown in the question.
    void Answer(const QByteArray &body)
    {
        HttpRoute r;
        r.body = body;
        server.Route("/update/update.php", r);
    }
    // Serves a 1.17 archive of members; sign: 0 none, 1 release key, 2 another key, 3 tampered,
    // 4 an older release (signed as 1.15) offered as 1.17.
    void ServeUpdate(const std::vector<fixtures::RawEntry> &members, int sign)
    {
        Answer("1.17%\xcd\xee\xe2\xee\xe5 \xa8"); // "Новое Ё" in Windows-1251
        const QString made = dir.filePath("update1.17.7z");
        QFile::remove(made);
        ASSERT_TRUE(fixtures::MakeRaw(made, members));
        QFile f(made);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        HttpRoute a, s;
        a.body = f.readAll();
        // Cases 1 and 3 share the same valid signature; case 3 then appends a byte to the archive,
        // so the signature covers content that is no longer served.
        if (sign == 1 || sign == 3)
            s.body = Ed25519Sign(key.privateKey, UpdateSignedMessage("1.17", made));
        if (sign == 2)
            s.body = Ed25519Sign(GenerateEd25519KeyPair().privateKey, UpdateSignedMessage("1.17", made));
        if (sign == 4)
            s.body = Ed25519Sign(key.privateKey, UpdateSignedMessage("1.15", made));
        if (sign == 3)
            a.body += '!';
        server.Route("/update/update1.17.7z", a);
        // With sign 0 no signature route exists, so the server answers the .sig request with an
        // error status.
        if (sign != 0)
            server.Route("/update/update1.17.7z.sig", s);
    }
    QByteArray Read(const QString &f)
    {
        QFile file(f);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The paths of every request the server has recorded so far; the tests slice off the ones made
    // before a step to see what that step asked for.
    QStringList Paths() const
    {
        QStringList p;
        for (const RecordedRequest &r : server.Requests())
            p << QString::fromLatin1(r.path);
        return p;
    }
};

// Each answer must leave the program untouched and ask for at most the version answer. Among the
// cases, an answer of 1.16 asks nothing, 1.15 still draws a question that is declined, and a body
// without % or a redirect that is not followed leaves the status shown by UpdateErrorText(2).
TEST_F(UpdateCheck, AnswersThatInstallNothing)
{
    HttpRoute moved;
    moved.status = 302;
    moved.headers = {{"Location", "/update/real.php"}};
    moved.body = "Moved";
    struct Case {
        const char *what;
        QByteArray body;
        bool redirect;
        bool serverSet;
        QString status;   // the status line afterwards (an answered question leaves it)
        QString question; // the caption of the question asked, empty when none
        QString asked;    // its text
        bool keySet = true;
    } cases[] = {
        {"the running version", "1.16%note", false, true, "", "", ""},
        {"a lower version, declined", "1.15%\xd1\xf2\xe0\xf0\xe0\xff", false, true, "", "Обновление v.1.15",
         "Vantorel v.1.15\r\nСтарая\r\nОбновить ?"},
        {"no %", "<html>Not here</html>", false, true, UpdateErrorText(2), "", ""},
        {"a redirect, not followed", "", true, true, UpdateErrorText(2), "", ""},
        {"no update server", "1.17%x", false, false, NoUpdateServerText(), "", ""},
        // A build that could install nothing says so, asks nothing and fetches nothing.
        {"no update key in the build", "1.17%x", false, true, NoUpdateKeyText(), "", "", false},
    };
    // If the redirect were followed it would reach this valid offer, so an offer showing up in the
    // redirect case would mean it was followed.
    HttpRoute real;
    real.body = "1.17%x";
    server.Route("/update/real.php", real);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        form->setStatusText(QString());
        if (c.redirect)
            server.Route("/update/update.php", moved);
        else
            Answer(c.body);
        // An empty server setting counts as no update server: the check must stop before any
        // request.
        SettingsFile->WriteString("hosts", "UpdateServer", c.serverSet ? server.Url("") : QString());
        SetUpdateKey(c.keySet ? key.publicKey : QByteArray());
        const int before = server.Requests().size();
        answer = ID_NO;
        // CheckUpdate returns true only when an update was installed, as the signed-update test
        // shows, so every case here must return false.
        EXPECT_FALSE(form->CheckUpdate());
        EXPECT_EQ(Status(), c.status);
        if (c.question.isEmpty()) {
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].caption, c.question);
            EXPECT_EQ(messages[0].text, c.asked);
            EXPECT_EQ(messages[0].flags & MB_ICONQUESTION, MB_ICONQUESTION);
        }
        // Only the version answer was asked for, and nothing when no server or key is set.
        const QStringList asked = Paths().mid(before);
        EXPECT_EQ(asked, c.serverSet && c.keySet ? QStringList({"/update/update.php"}) : QStringList());
        EXPECT_TRUE(restarted.isEmpty());
        // The secrets database stays open, because it is closed only on the way to a restart.
        EXPECT_TRUE(SecretsDB.IsOpen());
    }
}

// With ID_YES the offer is accepted and its download then fails. Exactly two boxes must follow:
// the question and one information box whose text ends with the technical cause in brackets. No
// temporary archive, no restart and no open download form may be left behind.
TEST_F(UpdateCheck, AFailedDownloadIsToldOnceInRussianAndTheProgramGoesOn)
{
    HttpRoute cut;
    // The archive route sends headers and then closes at body byte zero, so the failure comes
    // after the download has started.
    cut.cutAfter = 0;
    cut.body = "xxxx";
    struct Case {
        const char *what;
        std::optional<HttpRoute> archive; // none: the offer without its archive (404)
        const char *technical;            // the end of the box, in brackets
    } cases[] = {
        {"no archive on the server", std::nullopt, "(HTTP 404 Not Found)"},
        {"the server gone after the answer", cut, ")"},
    };
    Answer("1.17%note");
    answer = ID_YES;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The first case sets no archive route, so the request for the archive gets a 404; the
        // second case's route stays set after the loop.
        if (c.archive)
            server.Route("/update/update1.17.7z", *c.archive);
        messages.clear();
        EXPECT_FALSE(form->CheckUpdate()); // the start goes on
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].caption, "Обновление v.1.17");
        EXPECT_EQ(messages[1].caption, "ОШИБКА ОБНОВЛЕНИЯ");
        EXPECT_TRUE(messages[1].text.startsWith("Не удалось загрузить обновление Vantorel v.1.17 с сервера обновлений. "
                                                "Программа продолжит работу без обновления. ("))
            << messages[1].text.toStdString();
        EXPECT_TRUE(messages[1].text.endsWith(c.technical)) << messages[1].text.toStdString();
        EXPECT_EQ(messages[1].flags & MB_ICONINFORMATION, MB_ICONINFORMATION);
        // A failed download must not leave a partial archive in TEMP for a later start to find.
        EXPECT_FALSE(QFileInfo::exists(app + "TEMP/update1.17.7z"));
        EXPECT_EQ(Read(program), "old program");
        EXPECT_TRUE(restarted.isEmpty());
        EXPECT_TRUE(SecretsDB.IsOpen());
        EXPECT_TRUE(LocalDB.IsOpen());
        EXPECT_TRUE(form->findChildren<TDownloadForm *>().isEmpty());
    }
}

// A 64 MB archive is large enough to still be on its way when the simulated user clicks Отмена in
// the download dialog. The fetch must stop, the status must say the download of 1.17 was
// cancelled, and the only box must be the question.
TEST_F(UpdateCheck, CancelStopsTheDownloadAndTheProgramGoesOn)
{
    Answer("1.17%note");
    HttpRoute big;
    big.body = QByteArray(1 << 20, 'x');
    big.repeat = 64;
    server.Route("/update/update1.17.7z", big);
    answer = ID_YES;
    // As the user: "Отмена" in the download dialog once its bar has moved.
    struct CancelOnProgress : QObject {
        bool clicked = false;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            auto *d = qobject_cast<TDownloadForm *>(o);
            if (d && e->type() == QEvent::Show)
                connect(d->prbDownload, &QProgressBar::valueChanged, d, [this, d](int v) {
                    // The clicked flag keeps later progress updates from clicking Cancel a second
                    // time.
                    if (v > 0 && !clicked) {
                        clicked = true;
                        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
                    }
                });
            return false;
        }
    } user;
    qApp->installEventFilter(&user);
    EXPECT_FALSE(form->CheckUpdate());
    qApp->removeEventFilter(&user);
    EXPECT_TRUE(user.clicked);
    EXPECT_EQ(Status(), "Загрузка обновления v.1.17 отменена");
    EXPECT_EQ(messages.size(), 1u); // the question only
    // Only the version answer and the archive were requested; no signature was asked for after the
    // cancel.
    EXPECT_EQ(Paths(), (QStringList{"/update/update.php", "/update/update1.17.7z"}));
    EXPECT_FALSE(QFileInfo::exists(app + "TEMP/update1.17.7z"));
    EXPECT_EQ(Read(program), "old program");
    EXPECT_TRUE(SecretsDB.IsOpen());
}

// The start: the window first, the check behind it. A server that never answers keeps
// neither the window nor its closing waiting.
TEST_F(UpdateCheck, TheWindowComesFirstAndASilentServerHoldsNothingUp)
{
    HttpRoute silent;
    silent.neverAnswer = true;
    server.Route("/update/update.php", silent);
    // The settings pass reads this value, and the test checks that reading it neither contacts the
    // server nor shows a box.
    SettingsFile->WriteBool("settings", "chkCheckUpdate", true);
    const int idle = HttpIdleTimeout();
    SetHttpIdleTimeout(3000); // without the fix the settings pass below waits this long, then tells
    form->ReadParams(*SettingsFile, app);
    SetHttpIdleTimeout(idle);
    EXPECT_TRUE(server.Requests().isEmpty()); // the settings pass asks the server nothing
    EXPECT_TRUE(messages.empty());
    ASSERT_TRUE(form->control<QCheckBox>("chkCheckUpdate")->isChecked());

    form->resize(1600, 750);
    form->show();
    StartUpdateCheck(form.get());
    // The window is already visible and the request has reached the silent server, yet the event
    // loop still runs and the status shows the checking text.
    ASSERT_TRUE(server.WaitForRequests(1));
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Status(), UpdateCheckingText());
    EXPECT_TRUE(messages.empty());

    // Closing the window must end the background wait on the silent server; no box may appear and
    // the checking text must be gone.
    form->close(); // ends the wait on the server
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(messages.empty());
    EXPECT_NE(Status(), UpdateCheckingText());
}

TEST_F(UpdateCheck, AtTheStartTheOfferIsPutOnceTheWindowIsShown)
{
    Answer("1.17%note");
    HttpRoute slow;
    slow.delayMs = 300;
    slow.body = "1.17%note";
    // Overrides the plain answer with one delayed 300 ms, so the offer arrives well after
    // StartUpdateCheck returns.
    server.Route("/update/update.php", slow);
    form->control<QCheckBox>("chkCheckUpdate")->setChecked(true);
    bool shownWhenAsked = false;
    // Records whether the window was visible when the offer was asked, and declines it.
    SetMsgPresenter([&](const QString &text, const QString &caption, int flags) {
        shownWhenAsked = form->isVisible();
        messages.push_back({text, caption, flags});
        return int(ID_NO);
    });
    form->show();
    StartUpdateCheck(form.get());
    EXPECT_TRUE(messages.empty()); // not yet: the answer comes off the window thread
    // Waits up to 300 rounds of 100 ms, keeping events flowing so the answer from the worker
    // thread can reach the window.
    for (int i = 0; i < 300 && messages.empty(); ++i)
        QTest::qWait(100);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Обновление v.1.17");
    EXPECT_TRUE(shownWhenAsked);
    EXPECT_TRUE(form->isVisible()); // declined: the program goes on
    EXPECT_NE(Status(), UpdateCheckingText());
    form->close();
}

// A valid, signed 1.17 archive is accepted. The program file is replaced while the old copy is
// kept in TEMP, a skin file is unpacked, and TEMP/update.sql runs against GamesDB, including a
// line ending in CRLF and a non-ASCII value. The secrets and local databases are then closed, and
// the restart is asked for with the program path.
TEST_F(UpdateCheck, ASignedUpdateReplacesTheProgramAppliesItsSqlAndRestarts)
{
    ServeUpdate({{"Vantorel", "new program"},
                 {"SKINS/New.qss", "QWidget {}"},
                 {"TEMP/update.sql", "CREATE TABLE upd(x);\r\nINSERT INTO upd VALUES('Ёлка');\n"}},
                1);
    answer = ID_YES;
    EXPECT_TRUE(form->CheckUpdate());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Vantorel v.1.17\r\nНовое \u00a8\r\nОбновить ?");
    EXPECT_EQ(Read(program), "new program");
    // The old program is moved to TEMP/Vantorel.old rather than deleted.
    EXPECT_EQ(Read(app + "TEMP/Vantorel.old"), "old program");
    EXPECT_EQ(Read(app + "SKINS/New.qss"), "QWidget {}");
    EXPECT_EQ(GamesDB.GetTable("SELECT x FROM upd").FieldAsString(0), "Ёлка");
    EXPECT_EQ(restarted, QStringList({program}));
    EXPECT_FALSE(SecretsDB.IsOpen()); // closed for the update; the process ends now
    EXPECT_FALSE(LocalDB.IsOpen());
    EXPECT_TRUE(form->findChildren<TDownloadForm *>().isEmpty());
}

// Each case is an archive that must not be installed: no signature, a foreign key, bytes changed
// after signing, a member path leading out of the program folder, or a release signed as 1.15 but
// offered as 1.17. Each must be refused with a status beginning Обновление отклонено, leaving the
// program, the databases and the folder above it as they were.
TEST_F(UpdateCheck, AnUpdateNotTrustedIsRefusedAndTheStartGoesOn)
{
    struct Case {
        const char *what;
        std::vector<fixtures::RawEntry> members;
        int sign;
    } cases[] = {
        {"unsigned", {{"Vantorel", "new program"}}, 0},
        {"signed by another key", {{"Vantorel", "new program"}}, 2},
        {"tampered after signing", {{"Vantorel", "new program"}}, 3},
        {"a member climbing out", {{"Vantorel", "new program"}, {"../outside.txt", "x"}}, 1},
        {"an older signed release offered as newer", {{"Vantorel", "old release"}}, 4},
    };
    answer = ID_YES;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ServeUpdate(c.members, c.sign);
        // Removes any signature left in TEMP by the previous case, so a case cannot be judged by
        // an earlier case's signature.
        QFile::remove(app + "TEMP/update1.17.7z.sig");
        EXPECT_FALSE(form->CheckUpdate());
        EXPECT_TRUE(Status().startsWith("Обновление отклонено: ")) << Status().toStdString();
        EXPECT_EQ(Read(program), "old program");
        EXPECT_FALSE(QFileInfo::exists(app + "TEMP/Vantorel.old"));
        // The program folder is dir/app/, so a member named ../outside.txt would land in dir
        // itself.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("outside.txt")));
        EXPECT_TRUE(restarted.isEmpty());
        EXPECT_TRUE(SecretsDB.IsOpen());
        EXPECT_TRUE(LocalDB.IsOpen());
    }
}

// Checks the download dialog alone: a fixed size, centring on its owner within two pixels, and
// progress values fed through the HttpProgress it hands out.
TEST(DownloadForm, FixedCentredAndCancelStopsTheTransfer)
{
    QWidget owner;
    owner.setGeometry(100, 100, 900, 700);
    owner.show();
    auto *f = new TDownloadForm(&owner);
    EXPECT_EQ(f->windowTitle(), "Download");
    EXPECT_EQ(f->minimumSize(), f->maximumSize());
    EXPECT_EQ(f->btnCancel->text(), "Отмена");
    f->ShowCentred();
    EXPECT_TRUE(f->isVisible());
    EXPECT_LE((f->frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(), 2);

    const HttpProgress p = f->Progress();
    // 6 << 20 is 6291456 bytes and 3 << 20 is 3145728, shown as 3 MB / 6 MB on the label.
    p.workBegin(6 << 20);
    p.work(3 << 20);
    EXPECT_EQ(f->prbDownload->maximum(), 6 << 20);
    EXPECT_EQ(f->prbDownload->value(), 3 << 20);
    EXPECT_EQ(f->lblInfo->text(), "3 MB / 6 MB");

    QPointer<TDownloadForm> alive(f);
    EXPECT_FALSE(p.stopped());
    // Cancel hides the dialog without destroying it, and the progress object's stopped flag turns
    // true; a fetch polling it then ends.
    f->btnCancel->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(alive);
    EXPECT_TRUE(p.stopped());
}

} // namespace
