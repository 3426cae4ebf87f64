#pragma once
// Settings profiles: CFG/<profile>.ini holds the options of one profile (section "settings",
// plus the emulator sections), CFG/profiles.ini remembers which profile is current.
#include "shell/IniFile.h"
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>

// The open settings file of the current profile; lives from start to exit.
extern std::unique_ptr<IniFile> SettingsFile;

inline QString SettingsSection() { return QStringLiteral("settings"); }

// Profiles --------------------------------------------------------------------------------
QString ProfilesIniName(const QString &appDir);                       // CFG/profiles.ini
QString ProfileFileName(const QString &appDir, const QString &profile); // CFG/<profile>.ini
// Key "name" of section "profiles"; the next start selects that profile.
void WriteCurrentProfile(const QString &appDir, const QString &profile);
// Closes the current settings file and opens the profile's.
void OpenSettingsFile(const QString &appDir, const QString &profile);

// Keys of section "settings" that are not check boxes, with their defaults ---------------------
struct TParams {
    int lvSkins = 1;
    int Width = 1600;
    int Height = 750;
    QString KM7zArgs;                          // empty: the archiver's default switches are shown
    QString cbbStartPlatform = QStringLiteral("All Systems");
    bool KMCompress = false;
    QString Hex;
    int ImgLvlCompress = 75;
    int LimitScr = 6;
    int CDEmuTime = 1;
    QString CDEmuApp;
    QString CDEmuCMDmount;
    QString CDEmuCMDunmount;
    QString CDEmuExts = QStringLiteral("cue;ccd;iso;img");
    int ArtHeight = 680;
    int cbbN8Colors = 1;
    int cbbMarkUncompressColor = 1;
    int cbbScrNum = 0;
    int cbbCatRegSort = 0;
    int FontSize = 8;
    QString FontName = QStringLiteral("Verdana");
};
TParams ReadOtherParams(const IniFile &ini);

// Where the window opens: the stored client size, made no larger than the screen's available
// area (frame: what the window frame adds to the client size), centred in that area with its
// frame's top-left corner inside it. Returns the client size and the frame's top-left corner.
QRect StartGeometry(const QSize &stored, const QRect &available, const QSize &frame = QSize(0, 0));

// Which key an edit or spin box writes: its kind and its Tag select it. Empty for none.
enum class EdtKind { FileName, Spin, Edit };
QString EdtKey(EdtKind kind, int tag);
// Edit boxes store their text trimmed; file names and numbers as they are.
inline bool EdtTrimmed(EdtKind kind) { return kind == EdtKind::Edit; }

// Index of the stored start platform among the selector's captions; 0 ("All Systems") when absent.
int StartPlatformIndex(const QStringList &captions, const QString &stored);
// The emulator selector: the caption's index, else 0 when it has entries, else -1.
int EmuSysIndex(const QStringList &captions, const QString &stored);

// Check boxes written under their own name the moment the user toggles them (the platform
// boxes write through their own handler).
const QStringList &WrittenCheckBoxes();

// Skins: every *.qss file of SKINS, by name. The two skins that ship with the program are
// put there when missing.
QStringList ListSkins(const QString &appDir);
QString SkinFileName(const QString &appDir, const QString &skin);
void InstallShippedSkins(const QString &appDir);

// The platform whose emulators run a row: GC uses WII's, SCD GEN's, then the "Use" redirect
// of the emulator sections is followed up to twice.
int EmuPlatform(int id, const IniFile &ini);
