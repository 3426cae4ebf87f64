// Play benchmark: a 4 MB cartridge image in a 7z title, from the Play button to the emulator
// process started.
//   first Play   against one "7zz e" of that member plus starting the same program by hand
//                in the same run (ratio, target <= 1.2)
//   second Play  the game already in TEMP (target < 50 ms)
// Each figure is the median of several rounds. Usage: vantorel_play_bench [rounds]
#include "Func.h"
#include "archive/Extract.h"
#include "browse/ListModel.h"
#include "catalog/Catalog.h"
#include "frmMain.h"
#include "shell/FileOps.h"
#include "shell/Settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <cstdio>

namespace {
double Median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

double Seconds(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e9;
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("DISPLAY"); // the program has no window to wait for: the start is what is timed
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    QTemporaryDir tmp;
    AppDir = tmp.path() + QStringLiteral("/");
    QDir().mkpath(AppDir + QStringLiteral("TEMP"));
    QDir().mkpath(AppDir + QStringLiteral("DB"));
    OpenCatalogs(AppDir);
    SettingsFile = std::make_unique<IniFile>(AppDir + QStringLiteral("p.ini"));
    ParamsLoaded = true;

    // 4 MB image: half random (as code and graphics pack), half repeated.
    QByteArray rom("NES\x1a\x40\x00", 6);
    rom.append(QByteArray(10, '\0'));
    QByteArray body(4 << 20, '\0');
    for (int i = 0; i < body.size() / 2; i += 4)
        *reinterpret_cast<quint32 *>(body.data() + i) = QRandomGenerator::global()->generate();
    rom += body;
    const QString src = tmp.path() + QStringLiteral("/src");
    QDir().mkpath(src);
    {
        QFile f(src + QStringLiteral("/Bench Game (U).nes"));
        f.open(QIODevice::WriteOnly);
        f.write(rom);
    }
    const QString archive = AppDir + QStringLiteral("ROMs7z/NES/Bench Game.7z");
    QDir().mkpath(AppDir + QStringLiteral("ROMs7z/NES"));
    QProcess pack;
    pack.setWorkingDirectory(src);
    pack.start(SevenZipProgram(), {QStringLiteral("a"), QStringLiteral("-bd"), archive, QStringLiteral("Bench Game (U).nes")});
    if (!pack.waitForFinished(-1) || pack.exitCode() != 0) {
        std::fprintf(stderr, "7zz could not pack the image\n");
        return 1;
    }
    GamesDB.ExecSQL(QStringLiteral("INSERT INTO games_7z(id,name,platform,size)VALUES(1,'Bench Game',1,1)"));
    GamesDB.ExecSQL(QStringLiteral("INSERT INTO games(id_z7,name,platform,size,info)VALUES(1,'Bench Game (U).nes',1,1,'0|256|0')"));

    // The emulator: a copy of a small program that starts and ends at once.
    const QString emu = AppDir + QStringLiteral("EMU/NES/emu/true");
    QDir().mkpath(QFileInfo(emu).path());
    QFile::copy(QStringLiteral("/bin/true"), emu);
    QFile::setPermissions(emu, QFile::ReadOwner | QFile::ExeOwner);
    SettingsFile->WriteString(QStringLiteral("lvEmuNES"), QStringLiteral("Name"), QStringLiteral("emu"));
    SettingsFile->WriteString(QStringLiteral("lvEmuNES"), QStringLiteral("emu_Exe"), QStringLiteral("true"));

    TMainForm form;
    MainForm = &form;
    form.rbFiles->setChecked(true);
    auto *model = qobject_cast<TListModel *>(form.lvGames->model());
    TListRow row;
    row.cells << QStringLiteral("Bench Game (U).nes");
    row.platform = 1;
    row.rec = {QStringLiteral("1"), true};
    model->setColumns({{QStringLiteral("Файл"), 300}});
    model->append({row});
    form.lvGames->selectionModel()->setCurrentIndex(model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    QVector<double> first, floor, second, byHand;
    const QString cached = AppDir + QStringLiteral("TEMP/Bench Game (U).nes");
    const QString out = tmp.path() + QStringLiteral("/floor");
    for (int r = 0; r < rounds; ++r) {
        // floor: one 7zz e of the member, then the program started by hand
        QDir(out).removeRecursively();
        QElapsedTimer t;
        t.start();
        QProcess x;
        x.start(SevenZipProgram(), {QStringLiteral("e"), QStringLiteral("-bd"), QStringLiteral("-y"),
                                    QStringLiteral("-o") + out, archive, QStringLiteral("Bench Game (U).nes")});
        x.waitForFinished(-1);
        QProcess by;
        by.setProgram(emu);
        by.setArguments({out + QStringLiteral("/Bench Game (U).nes")});
        by.setWorkingDirectory(QFileInfo(emu).path());
        QElapsedTimer h;
        h.start();
        by.startDetached();
        byHand << Seconds(h);
        floor << Seconds(t);

        QFile::remove(cached);
        t.restart();
        form.btnPlay->click();
        first << Seconds(t);
        if (!QFileInfo::exists(cached)) {
            std::fprintf(stderr, "Play did not extract the game\n");
            return 1;
        }
        t.restart();
        form.btnPlay->click();
        second << Seconds(t);
    }
    const double f = Median(first), fl = Median(floor), s = Median(second);
    std::printf("first Play          %.3f s (median of %d)\n", f, rounds);
    std::printf("7zz e + start       %.3f s\n", fl);
    std::printf("ratio               %.2f (target <= 1.2) %s\n", f / fl, f / fl <= 1.2 ? "ok" : "OVER");
    std::printf("second Play (TEMP)  %.1f ms (target < 50 ms) %s\n", s * 1000, s < 0.05 ? "ok" : "OVER");
    std::printf("  of which a start by hand takes %.1f ms\n", Median(byHand) * 1000);
    MainForm = nullptr;
    GamesDB.Close();
    SecretsDB.Close();
    LocalDB.Close();
    return f / fl <= 1.2 && s < 0.05 ? 0 : 2;
}
