// The Play command, the game list's context menu and its open-with sub-menu.
#include "Func.h"
#include "archive/Extract.h"
#include "browse/ListModel.h"
#include "catalog/Catalog.h"
#include "frmMain.h"
#include "launch/Launch.h"
#include "launch/TextEditor.h"
#include "shell/Dialogs.h"
#include "shell/FileOps.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"
#include "shell/Settings.h"
#include "shell/Widgets.h"
#include "shell/Busy.h"
#include "shell/QtTranslation.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGroupBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeView>
#include <algorithm>

namespace {

// A title name becomes a folder name under TEMP or ROMs: it must stay one name.
QString TitleFolderName(const QString &title)
{
    // Rejects an empty name, ".", ".." and any name with '/', so that TEMP/<title> or
    // ROMs/<code>/<title> stays one folder under its parent; for example, "a/b" throws.
    if (title.isEmpty() || title == QLatin1String(".") || title == QLatin1String("..") || title.contains(QLatin1Char('/')))
        throw EVantorel(QCoreApplication::translate("TMainForm", "Недопустимое имя архива: %1").arg(title));
    return title;
}

// The big label back to idle once a title's extraction is over (another step's text stays).
void ClearExtractionInfo(QLabel *info)
{
    // Only the extraction caption is cleared: the label is compared with the part of the
    // translated pattern before '[' plus the '[' itself, so any "[code] title" variant matches and
    // other texts stay.
    if (info->text().startsWith(QCoreApplication::translate("TMainForm", "Извлечение [%1] %2").section(QLatin1Char('['), 0, 0) + QLatin1Char('[')))
        info->clear();
}

} // namespace

// The list Play and the game menu act on.
static QTreeView *PlayList(TMainForm *f)
{
    // With the archive view chosen, the files list is acted on; otherwise the games list.
    return f->rbArchive->isChecked() ? f->lvFiles : f->lvGames;
}

static TCDEmu PageCDEmu(TMainForm *f)
{
    TCDEmu cd;
    // The page's texts are trimmed here, so an entry made only of blanks counts as empty.
    cd.app = f->control<QLineEdit>(QStringLiteral("edtCDEmuApp"))->text().trimmed();
    cd.mount = f->control<QLineEdit>(QStringLiteral("edtCDEmuCMDmount"))->text().trimmed();
    cd.unmount = f->control<QLineEdit>(QStringLiteral("edtCDEmuCMDunmount"))->text().trimmed();
    cd.exts = f->control<QLineEdit>(QStringLiteral("edtCDEmuExts"))->text().trimmed();
    cd.seconds = f->control<QSpinBox>(QStringLiteral("edtCDEmuTime"))->value();
    return cd;
}

void TMainForm::btnPlayClick(const QString &emuHint)
{
    std::optional<TBusy> busy;
    try {
        const QModelIndex row = SelectedRow(PlayList(this));
        // No selected row or no settings file: Play does nothing.
        if (!row.isValid() || !SettingsFile)
            return;
        const int p = row.data(PlatformRole).toInt();
        const QString c = SysCode(p);
        const QString m = row.data(Qt::DisplayRole).toString();
        const TListRec rec = row.data(ListRecRole).value<TListRec>();
        const qint64 id = rec.id.toLongLong();
        QString x;
        // C64, MAME and DOS rows get their path from the database; every other platform extracts
        // its ROM into TEMP.
        if (p == PlatformC64 || p == PlatformMAME || p == PlatformDOS) {
            if (p == PlatformMAME) {
                // For MAME the path is the part of the row's info field before the first '|', so
                // "a|b" gives "a".
                TSQLiteTable t = GamesDB.GetTable(QStringLiteral("SELECT info FROM games WHERE id_z7 = ") + QString::number(id)
                                                  + QStringLiteral(" AND name = ") + QuotedStr(m));
                if (!t.Eof())
                    x = t.FieldAsString(0).section(QLatin1Char('|'), 0, 0);
            } else {
                TSQLiteTable t = GamesDB.GetTable(QStringLiteral("SELECT name FROM games_7z WHERE id = ") + QString::number(id));
                // A missing games_7z row gives an empty title, which throws; the catch below logs
                // it.
                const QString title = TitleFolderName(t.Eof() ? QString() : t.FieldAsString(0));
                // With the record's flag set, the title is unpacked once into TEMP/<title> and the
                // existing folder is reused by later launches; otherwise the game is expected
                // under ROMs/<code>/<title>.
                if (rec.b) {
                    const QString dir = AppDir + QStringLiteral("TEMP/") + title;
                    if (!QFileInfo::exists(dir)) {
                        busy.emplace();
                        ShowArchiveInfo(tr("Извлечение [%1] %2").arg(c, title));
                        const bool ok = ExtractAllToFolder(TitleArchive(p, title), dir, TCFG(), 0, {});
                        busy.reset();
                        if (!ok) {
                            // half a game must not be taken for the whole one next time
                            FullRemoveDir(dir, true, false, true);
                            ClearExtractionInfo(lblInfo);
                            ShowMsg(tr("Не могу распаковать"), tr("ОШИБКА"), MB_ICONERROR);
                            return;
                        }
                    }
                    x = dir + QLatin1Char('/') + m;
                } else {
                    x = AppDir + QStringLiteral("ROMs/") + c + QLatin1Char('/') + title + QLatin1Char('/') + m;
                }
            }
            if (x.trimmed().isEmpty()) {
                ShowMsg(tr("Не могу взять имя"), tr("ОШИБКА"), MB_ICONERROR);
                return;
            }
            // Notes and configuration files (.nfo, .txt, .ini, .cfg) open in the text editor
            // instead of an emulator.
            if (ExtInList(x.toLower(), QStringLiteral(".nfo.txt.ini.cfg"))) {
                setStatusText(tr("Открываем %1: %2").arg(c, x));
                OpenInTextEditor(x);
                return;
            }
        } else {
            x = ExtractRom(m, p, rec, AppDir + QStringLiteral("TEMP"), true);
        }
        // The extraction is over: its text does not stay while this or another game runs.
        ClearExtractionInfo(lblInfo);
        const TCDEmu cd = PageCDEmu(this);
        // PlanLaunch settles the emulator, the image and the arguments; an empty game means there
        // is nothing to start.
        const TLaunchPlan plan = PlanLaunch(p, x, emuHint, *SettingsFile, cd);
        if (plan.game.isEmpty())
            return;
        TLaunchIO io = DefaultLaunchIO();
        // Only the status text is redirected to this window's status bar; the clipboard and wait
        // keep their defaults.
        io.status = [this](const QString &t) { setStatusText(t); };
        ExecuteLaunch(plan, cd, io);
    } catch (const std::exception &e) {
        // Any failure, including a bad title, resets the busy state and is only logged.
        busy.reset();
        LogError(QStringLiteral("btnPlayClick: ") + QString::fromUtf8(e.what()));
    }
}

void TMainForm::ShowEmulsMenu(int platform)
{
    // Rebuilds the game menu's open-with entries for the row's platform.
    ShowEmuls(platform, false);
}

void TMainForm::mnuGamesClick(QAction *item)
{
    std::optional<TBusy> busy;
    try {
        QTreeView *list = PlayList(this);
        const QModelIndex row = SelectedRow(list);
        const int tag = item->property("Tag").toInt();
        // Tag 0 is Play; it checks the row itself, so it runs before the row test below.
        if (tag == 0) {
            btnPlayClick();
            return;
        }
        if (!row.isValid())
            return;
        const auto rowOf = [](const QModelIndex &r) {
            return std::tuple{r.data(Qt::DisplayRole).toString(), r.data(PlatformRole).toInt(),
                              r.data(ListRecRole).value<TListRec>()};
        };
        switch (tag) {
        // Extracts the ROM into TEMP and opens it in the hex editor set on the settings page, with
        // the path as its only argument.
        case 1: {
            const QString hex = control<QLineEdit>(QStringLiteral("edtHex"))->text().trimmed();
            if (hex.isEmpty()) {
                ShowMsg(tr("Укажите HEX редактор в настройках"), tr("HEX редактор не указан"),
                        MB_ICONINFORMATION);
                return;
            }
            const auto [caption, platform, rec] = rowOf(row);
            const QString x = ExtractRom(caption, platform, rec, AppDir + QStringLiteral("TEMP"), true);
            if (!x.isEmpty())
                RunArgs(hex, {x});
            break;
        }
        case 2: {
            const QString folder = AskFolder(this, tr("Выберите каталог"));
            if (folder.isEmpty())
                return;
            QModelIndexList rows = list->selectionModel()->selectedRows(0);
            // Sorted by row so the files come out in list order, whatever order the rows were
            // selected in.
            std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
            busy.emplace();
            if (rows.size() == 1) {
                const auto [caption, platform, rec] = rowOf(rows.first());
                ExtractRom(caption, platform, rec, folder, false);
            } else {
                // Several rows show progress as i+1 of n and stop between files once StopFlag is
                // set.
                for (int i = 0; i < rows.size() && !StopFlag; ++i) {
                    MainProgress(i + 1, rows.size());
                    const auto [caption, platform, rec] = rowOf(rows[i]);
                    ExtractRom(caption, platform, rec, folder, false);
                }
            }
            busy.reset();
            break;
        }
        case 3: {
            AddFav();
            // In the favourites view the rows are removed from the model as well, highest row
            // first, so the rows still to be removed keep their numbers.
            if (rbFav->isChecked()) {
                QModelIndexList rows = list->selectionModel()->selectedRows(0);
                std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() > b.row(); });
                for (const QModelIndex &r : rows)
                    list->model()->removeRow(r.row());
                // The caption counts what is listed; an emptied list is back to the idle caption.
                const int left = list->model()->rowCount();
                if (left > 0)
                    SetTr(grpGames, "title", "TMainForm", QString::fromUtf8(QT_TR_NOOP("Список игр: %1")), {QString::number(left)});
                else
                    SetTr(grpGames, "title", "TMainForm", QString::fromUtf8(QT_TR_NOOP("Игры")));
            }
            break;
        }
        case 4:
            // Copies the row's caption, trimmed, to the system clipboard.
            QGuiApplication::clipboard()->setText(row.data(Qt::DisplayRole).toString().trimmed());
            break;
        default:
            break; // 5, the PRG/CHR split, is the NES tools' own command
        }
    } catch (const std::exception &e) {
        busy.reset();
        LogError(QStringLiteral("mnuGamesClick: ") + QString::fromUtf8(e.what()));
    }
}
