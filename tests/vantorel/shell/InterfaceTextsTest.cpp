// The interface's texts in each language: the Russian ones exactly as they were before the texts
// went through the translation system, and no Russian left when English is chosen.
#include "../metadata/ArtWindowFixture.h"
#include "TextWalk.h"
#include "frmCompare.h"
#include "frmDOSBox.h"
#include "frmDownload.h"
#include "frmEdit.h"
#include "frmExtract.h"
#include "LocalHttpServer.h"
#include "metadata/CheatImport.h"
#include "shell/Dialogs.h"
#include "shell/IniFile.h"
#include "shell/QtTranslation.h"
#include "shell/Platforms.h"
#include "shell/Settings.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeView>
#include <QTest>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

namespace {

using textwalk::Walk;

// The Russian texts as they were, taken from the window before any text changed.
QString FixturePath() { return QStringLiteral(KEST_SOURCE_DIR "/../tests/vantorel/shell/interface_texts_ru.txt"); }

class InterfaceTexts : public artfix::ArtWindow {
protected:
    void SetUp() override
    {
        artfix::ArtWindow::SetUp();
        AddTitle(QStringLiteral("Alpha"), "1993", "Nintendo");
        form->resize(1600, 750);
        form->show();
        Select(QStringLiteral("Alpha"));
    }

    // Everything the user can read on the window and on each form the program opens.
    QStringList Texts()
    {
        Walk walk;
        walk.all(form);
        // the title editor, as the list's menu opens it
        const FormRunner old = SetFormRunner([&walk](QDialog &dlg) {
            walk.all(&dlg);
            return int(QDialog::Rejected);
        });
        form->EditTitle();
        // the extract form, as the list's archive menu opens it for the selected title (asked
        // for a folder first; closed unanswered, nothing is extracted)
        {
            QTemporaryDir target;
            const FolderAsker oldFolder = SetFolderAsker([&](const QString &, const QString &) { return target.path(); });
            bool opened = false;
            SetFormRunner([&](QDialog &dlg) {
                opened = qobject_cast<TExtractForm *>(&dlg) != nullptr;
                walk.all(&dlg);
                return int(QDialog::Rejected);
            });
            form->findChild<QAction *>(QStringLiteral("N6"))->trigger();
            SetFolderAsker(oldFolder);
            EXPECT_TRUE(opened);
        }
        SetFormRunner(old);
        {
            TCompareForm f(form);
            walk.all(&f);
        }
        {
            TCompareForm2 f(form);
            walk.all(&f);
        }
        {
            TDOSBoxForm f(form);
            walk.all(&f);
        }
        {
            TDownloadForm f(form);
            walk.all(&f);
        }
        // the collection lives in a temporary folder; its name is no interface text
        for (QString &line : walk.lines)
            line.replace(AppDir, QStringLiteral("<APP>/"));
        return walk.lines;
    }
};

QMap<QString, QString> ByPlace(const QStringList &lines)
{
    QMap<QString, QString> out;
    for (const QString &line : lines) {
        const int tab = line.indexOf(QLatin1Char('\t'));
        out.insert(line.left(tab), line.mid(tab + 1));
    }
    return out;
}

TEST_F(InterfaceTexts, RussianTextsAreThoseTheWindowAlwaysHad)
{
    const QStringList now = Texts();
    if (qEnvironmentVariableIsSet("VANTOREL_WRITE_TEXTS")) {
        QFile out(FixturePath());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(now.join(QLatin1Char('\n')).toUtf8() + '\n');
        GTEST_SKIP() << "written " << FixturePath().toStdString();
    }
    QFile in(FixturePath());
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << FixturePath().toStdString();
    const QStringList before = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GT(before.size(), 300); // the fixture is the whole walk, not a stub
    const QMap<QString, QString> was = ByPlace(before), is = ByPlace(now);
    for (auto it = was.cbegin(); it != was.cend(); ++it)
        EXPECT_EQ(is.value(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString();
    // texts that are new: only the language choice
    for (auto it = is.cbegin(); it != is.cend(); ++it)
        if (!was.contains(it.key()))
            EXPECT_TRUE(it.key().contains(QLatin1String("Language"))) << it.key().toStdString() << " = "
                                                                        << it.value().toStdString();
}

// The language drop-down of "Настройки", worked as a user does: focus, then arrow keys.
void ChooseLanguage(TMainForm *form, int index)
{
    form->tpMain->setCurrentWidget(form->tsOptions);
    auto *box = form->findChild<QComboBox *>(QStringLiteral("cbbLanguage"));
    ASSERT_NE(box, nullptr);
    auto *scroll = form->findChild<QScrollArea *>(QStringLiteral("scrlOptions"));
    ASSERT_NE(scroll, nullptr);
    scroll->ensureWidgetVisible(box);
    box->setFocus(); // as a Tab to it does
    while (box->currentIndex() != index) {
        const int before = box->currentIndex();
        QTest::keyClick(box, index > box->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_NE(box->currentIndex(), before);
    }
    QCoreApplication::processEvents();
}

class InterfaceLanguage : public InterfaceTexts {
protected:
    void SetUp() override
    {
        InterfaceTexts::SetUp();
        OpenSettingsFile(AppDir, QStringLiteral("Default"));
        ParamsLoaded = true;
    }
    void TearDown() override
    {
        SetLanguage(QStringLiteral("ru"));
        UnloadQtTranslation(); // the other tests expect Qt's built-in texts
        QCoreApplication::processEvents();
        InterfaceTexts::TearDown();
    }
};

TEST_F(InterfaceLanguage, EnglishLeavesNoRussianTextAnywhere)
{
    for (const QSize size : {QSize(1600, 750), QSize(1920, 1080)}) {
        form->resize(size);
        ChooseLanguage(form, 1);
        ASSERT_EQ(CurrentLanguage(), QStringLiteral("en"));
        const QStringList lines = Texts();
        int russian = 0;
        for (const QString &line : lines) {
            // the language list names each language in itself
            if (line.contains(QLatin1String("cbbLanguage:item0\t")) && line.endsWith(QStringLiteral("Русский")))
                continue;
            if (textwalk::HasCyrillic(line)) {
                ++russian;
                ADD_FAILURE() << line.toStdString();
            }
        }
        EXPECT_EQ(russian, 0);
        // and English is really there, not merely nothing
        EXPECT_TRUE(lines.contains(QStringLiteral("MainForm/pnlMain/tpMain:tab5\tSettings"))) << lines.join('\n').toStdString();
    }
}

TEST_F(InterfaceLanguage, ASwitchChangesEveryPageAtOnceAndIsKeptInTheProfile)
{
    struct Sample { const char *name; const char *property; const char *russian; const char *english; };
    const Sample samples[] = {
        {"grpGames", "title", "Список игр: 1", "Games: 1"}, // the list built in SetUp
        {"rbArchive", "text", "Архивы", "Archives"},
        {"btnSearch", "text", "ПОИСК", "SEARCH"},
        {"lblSearch", "text", "Поиск (имя):", "Search (name):"},
        {"grpGGList", "title", "Список", "List"},
        {"btnSync", "text", "Синхронизировать", "Sync"},
        {"chkScreen", "text", "Получать скриншоты", "Fetch screenshots"},
        {"btnEmuAdd", "text", "Установить", "Install"},
        {"grpCDEmu", "title", "Виртуальный привод", "Virtual drive"},
        {"chkShowOnStart", "text", "Показывать список при запуске", "Show the list at start"},
        {"grpLanguage", "title", "Язык / Language", "Language"},
        {"btnArchiveRepack", "toolTip", "Перепаковать архивы в 7z формат", "Repack archives into 7z"},
        {"btnCompareGo2", "text", "Сравнить", "Compare"},
        {"lblWhereBIOS", "text", "Биосы для эмуляторов находятся в папке:", "Emulator BIOS files are in the folder:"},
        {"mnuFav", "text", "Добавить в избранное", "Add to favourites"},
        {"N5", "text", "Скриншоты", "Screenshots"},
        {"lblETA", "text", "00:00:00", "00:00:00"}, // what the list build left there is no caption
    };
    auto check = [&](bool english) {
        for (const Sample &s : samples) {
            QObject *o = form->findChild<QObject *>(QLatin1String(s.name));
            ASSERT_NE(o, nullptr) << s.name;
            EXPECT_EQ(o->property(s.property).toString(), QString::fromUtf8(english ? s.english : s.russian)) << s.name;
        }
        const QStringList tabs = english ? QStringList{"Box art", "Cheats", "Platforms", "Database", "Emulators", "Settings", "Tools", "?"}
                                         : QStringList{"Обложка", "Коды", "Платформы", "База", "Эмуляторы", "Настройки", "Утилиты", "?"};
        for (int i = 0; i < tabs.size(); ++i)
            EXPECT_EQ(form->tpMain->tabText(i), tabs[i]) << i;
        EXPECT_EQ(form->gamesModel->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), english ? "Name" : "Имя");
    };
    check(false);
    ChooseLanguage(form, 1);
    check(true);
    EXPECT_EQ(IniFile(ProfileFileName(AppDir, QStringLiteral("Default"))).ReadString("settings", "cbbLanguage", ""), "1");
    ChooseLanguage(form, 0);
    check(false);
    EXPECT_EQ(IniFile(ProfileFileName(AppDir, QStringLiteral("Default"))).ReadString("settings", "cbbLanguage", ""), "0");
    // the next start reads the profile's language
    SettingsFile->WriteString("settings", "cbbLanguage", "1");
    form->ReadParams(*SettingsFile, AppDir);
    QCoreApplication::processEvents();
    EXPECT_EQ(CurrentLanguage(), QStringLiteral("en"));
    EXPECT_EQ(form->findChild<QComboBox *>(QStringLiteral("cbbLanguage"))->currentIndex(), 1);
    EXPECT_EQ(form->findChild<QPushButton *>(QStringLiteral("btnSync"))->text(), "Sync");
}

// The boxes of the main flows, in English: sync, search, extract, play, a failed fetch.
TEST_F(InterfaceLanguage, TheMainFlowsSpeakEnglish)
{
    ChooseLanguage(form, 1);
    auto boxes = [&] {
        QStringList out;
        for (const auto &m : c.messages)
            out << m.caption + QLatin1Char('|') + m.text;
        c.messages.clear();
        return out;
    };
    auto english = [](const QStringList &shown, const char *what) {
        ASSERT_FALSE(shown.isEmpty()) << what;
        for (const QString &s : shown)
            EXPECT_FALSE(textwalk::HasCyrillic(s)) << what << ": " << s.toStdString();
    };

    // sync: no platform ticked, then ticked ones without ROM folders' content
    form->tpMain->setCurrentWidget(form->tsScarData);
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("btnSync")), Qt::LeftButton);
    const QStringList noSystems = boxes();
    english(noSystems, "sync without systems");
    EXPECT_EQ(noSystems, QStringList{"Sync|Choose the systems!"});

    // search: a size that is no number
    form->edtSize->setText(QStringLiteral("big"));
    QTest::mouseClick(form->btnSearch, Qt::LeftButton);
    WaitList();
    english({form->statusText()}, "search"); // told on the status line
    EXPECT_TRUE(form->statusText().startsWith(QStringLiteral("Size: "))) << form->statusText().toStdString();
    form->edtSize->clear();

    // extract: the title's archive is missing
    Select(QStringLiteral("Alpha"));
    QTemporaryDir target;
    const FolderAsker oldFolder = SetFolderAsker([&](const QString &, const QString &) { return target.path(); });
    const FormRunner oldRunner = SetFormRunner([](QDialog &) { return int(QDialog::Accepted); });
    form->mnuArchivesClick(form->findChild<QAction *>(QStringLiteral("N6")));
    SetFormRunner(oldRunner);
    SetFolderAsker(oldFolder);
    english(boxes(), "extract");
    EXPECT_FALSE(textwalk::HasCyrillic(form->lblInfo->text())) << form->lblInfo->text().toStdString();

    // play: the emulator's program is gone
    SettingsFile->WriteString("lvEmuSNES", "Name", "gone");
    SettingsFile->WriteString("lvEmuSNES", "gone_Exe", "snes9x");
    form->rbFiles->setChecked(true);
    const qint64 id = GamesDB.GetInt64(QStringLiteral("SELECT MAX(id) FROM games_7z"));
    GamesDB.ExecSQL(QStringLiteral("UPDATE games SET [7z]=0 WHERE id_z7=?"), {id});
    QDir().mkpath(AppDir + QStringLiteral("ROMs/SNES/Alpha"));
    QFile rom(AppDir + QStringLiteral("ROMs/SNES/Alpha/Alpha.sfc"));
    ASSERT_TRUE(rom.open(QIODevice::WriteOnly));
    rom.write("x");
    rom.close();
    QTest::mouseClick(form->btnSearch, Qt::LeftButton);
    WaitList();
    ASSERT_GT(form->gamesModel->rowCount(), 0);
    form->lvGames->setCurrentIndex(form->gamesModel->index(0, 0));
    QTest::mouseClick(form->btnPlay, Qt::LeftButton);
    const QStringList play = boxes();
    english(play, "play");
    EXPECT_TRUE(play.value(0).startsWith(QStringLiteral("Emulator not found|Emulator not found: \r\n"))) << play.value(0).toStdString();

    // a question with a count: English says "entries" for two, as Russian's form says its own
    form->rbArchive->setChecked(true);
    AddTitle(QStringLiteral("Beta"));
    QTest::mouseClick(form->btnSearch, Qt::LeftButton);
    WaitList();
    ASSERT_EQ(form->gamesModel->rowCount(), 2);
    QTest::mouseClick(form->lvGames->viewport(), Qt::LeftButton, {}, form->lvGames->visualRect(form->gamesModel->index(0, 0)).center());
    QTest::mouseClick(form->lvGames->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      form->lvGames->visualRect(form->gamesModel->index(1, 0)).center());
    ASSERT_EQ(form->lvGames->selectionModel()->selectedRows().size(), 2);
    form->mnuArchivesClick(form->findChild<QAction *>(QStringLiteral("N4")));
    EXPECT_EQ(boxes(), QStringList{"Delete the box art?|Delete 2 entries?"}); // answered No: nothing deleted

    // a failed fetch: the title editor's cover link answers 404
    LocalHttpServer server;
    form->rbArchive->setChecked(true);
    QTest::mouseClick(form->btnSearch, Qt::LeftButton);
    WaitList();
    Select(QStringLiteral("Alpha"));
    const FormRunner old = SetFormRunner([&](QDialog &dlg) {
        dlg.findChild<QLineEdit *>(QStringLiteral("edtArtHTTP"))->setText(server.Url("/art/missing.jpg"));
        QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("btnArtHTTP")), Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    form->EditTitle();
    SetFormRunner(old);
    const QStringList fetch = boxes();
    english(fetch, "fetch");
    EXPECT_TRUE(fetch.contains(QStringLiteral("ERROR|The file was not received"))) << fetch.join('\n').toStdString();
}

// The codes tree in English: its "every format" node is "All" and, clicked and opened, still
// brings the codes of every format; the memory cheats' format is named in English too and
// still finds its codes, as the catalog keeps its Russian name.
TEST_F(InterfaceLanguage, CodesTreeAllNodeAndFormatsInEnglishStillFindTheirCodes)
{
    SecretsDB.ExecSQL(QStringLiteral("INSERT INTO gg_list(id,name,platform,region,serial,crc)VALUES(7,'Contra',2,'USA','','')"));
    const QString memory = MemoryCheatFormat();
    const std::tuple<int, const char *, QString> codes[] = {
        {70, "Lives", QStringLiteral("Game Genie")}, {71, "Ammo", memory}, {72, "Jump", QStringLiteral("PAR")}};
    for (const auto &[id, name, format] : codes)
        SecretsDB.ExecSQL(QStringLiteral("INSERT INTO gg_code(id,id_gg,platform,name,format,hacker,info,code)"
                                         "VALUES(?,7,2,?,?,'H','','0000')"),
                          {id, QString::fromUtf8(name), format});
    for (const QSize size : {QSize(1600, 750), QSize(1920, 1080)}) {
        form->resize(size);
        ChooseLanguage(form, 1);
        form->tpMain->setCurrentWidget(form->tsGameGenie);
        if (form->cbbGGPlatform->findData(2) < 0)
            AddPlatformEntry(form->cbbGGPlatform, SysName(2), 2);
        form->cbbGGPlatform->setCurrentIndex(form->cbbGGPlatform->findData(2));
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("btnGGSearch")), Qt::LeftButton);
        auto *tree = form->findChild<QTreeView *>(QStringLiteral("tvGGList"));
        ASSERT_NE(tree, nullptr);
        QAbstractItemModel *m = tree->model();
        // a click on a node, then the right arrow: it opens as the user opens it
        auto open = [&](const QModelIndex &i) {
            tree->scrollTo(i);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(i).center());
            EXPECT_EQ(tree->currentIndex(), i);
            QTest::keyClick(tree, Qt::Key_Right);
            QCoreApplication::processEvents();
        };
        auto children = [&](const QModelIndex &i) {
            QStringList out;
            for (int r = 0; r < m->rowCount(i); ++r)
                out << m->index(r, 0, i).data().toString();
            return out;
        };
        ASSERT_EQ(m->rowCount(), 1);
        const QModelIndex game = m->index(0, 0);
        open(game);
        const QModelIndex region = m->index(0, 0, game);
        open(region);
        // in the order of the stored names
        EXPECT_EQ(children(region), (QStringList{"All", "Game Genie", "PAR", "Memory (address:value)"}));
        open(m->index(0, 0, region));
        EXPECT_EQ(children(m->index(0, 0, region)), (QStringList{"Ammo", "Jump", "Lives"}));
        const QModelIndex mem = m->index(3, 0, region);
        open(mem);
        ASSERT_EQ(children(mem), QStringList{"Ammo"});
        const QModelIndex ammo = m->index(0, 0, mem);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(ammo).center());
        const QString shown = form->findChild<QTextBrowser *>(QStringLiteral("wbGG"))->toPlainText();
        EXPECT_TRUE(shown.contains(QStringLiteral("FORMAT: Memory (address:value)"))) << shown.toStdString();
        EXPECT_FALSE(textwalk::HasCyrillic(shown)) << shown.toStdString();
        // a switch back renames the tree's own nodes at once; the codes stay where they are
        ChooseLanguage(form, 0);
        EXPECT_EQ(children(region), (QStringList{"Все", "Game Genie", "PAR", "Память (адрес:значение)"}));
        EXPECT_EQ(children(mem), QStringList{"Ammo"});
    }
}

// Pictures of each page in English, and of "Настройки" with the language choice, for a person
// to look at: written only when VANTOREL_SHOTS names a folder (run under Xvfb).
TEST_F(InterfaceLanguage, PagesInEnglishAsPictures)
{
    const QString dir = qEnvironmentVariable("VANTOREL_SHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "VANTOREL_SHOTS is not set";
    QDir().mkpath(dir);
    auto shoot = [&](const QString &name) {
        QCoreApplication::processEvents();
        const QImage img = form->grab().toImage();
        ASSERT_FALSE(img.isNull());
        ASSERT_TRUE(img.save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    };
    form->tpMain->setCurrentWidget(form->tsOptions);
    auto *scroll = form->findChild<QScrollArea *>(QStringLiteral("scrlOptions"));
    scroll->ensureWidgetVisible(form->findChild<QComboBox *>(QStringLiteral("cbbLanguage")));
    shoot(QStringLiteral("ru-options-language"));
    ChooseLanguage(form, 1);
    scroll->ensureWidgetVisible(form->findChild<QComboBox *>(QStringLiteral("cbbLanguage")));
    shoot(QStringLiteral("en-options-language"));
    scroll->verticalScrollBar()->setValue(0);
    for (int i = 0; i < form->tpMain->count(); ++i) {
        form->tpMain->setCurrentIndex(i);
        shoot(QStringLiteral("en-%1-%2").arg(i).arg(form->tpMain->widget(i)->objectName()));
    }
}

} // namespace
