/*
 * Names the profile files and reads what a profile keeps: the non-checkbox keys of section
 * "settings" with their defaults, the keys behind edit boxes, skins and the window's start
 * rectangle. SettingsFile is the one open profile, and OpenSettingsFile replaces it.
 * ReadOtherParams and EmuPlatform read whichever IniFile they are given, while WriteCurrentProfile
 * opens profiles.ini itself.
 */
#include "shell/Settings.h"
#include "shell/Platforms.h"

#include <QDir>
#include <QFileInfo>

// Empty until OpenSettingsFile runs.
std::unique_ptr<IniFile> SettingsFile;

QString ProfilesIniName(const QString &appDir) { return appDir + QStringLiteral("CFG/profiles.ini"); }

QString ProfileFileName(const QString &appDir, const QString &profile)
{
    return appDir + QStringLiteral("CFG/") + profile + QStringLiteral(".ini");
}

QRect StartGeometry(const QSize &stored, const QRect &available, const QSize &frame)
{
    // With no known screen area, the stored size is used as it is, at the origin.
    if (available.isEmpty())
        return QRect(QPoint(0, 0), stored);
    // Both sizes are kept at least 1 by 1. For stored 3000x2000 on a 1920x1040 area with a 16x39
    // frame, room is 1904x1001. The client becomes 1904x1001, and the framed rectangle then fills
    // the area from its top-left.
    const QSize room = (available.size() - frame).expandedTo(QSize(1, 1));
    const QSize client = stored.boundedTo(room).expandedTo(QSize(1, 1));
    QRect outer(QPoint(0, 0), client + frame);
    outer.moveCenter(available.center());
    // Keeps the frame's top-left inside the area even when the frame alone is wider or taller than
    // the area and centring would push the corner out.
    outer.moveLeft(qMax(outer.left(), available.left()));
    outer.moveTop(qMax(outer.top(), available.top()));
    // The result has the frame's corner but the client's size.
    return QRect(outer.topLeft(), client);
}

void WriteCurrentProfile(const QString &appDir, const QString &profile)
{
    IniFile(ProfilesIniName(appDir)).WriteString(QStringLiteral("profiles"), QStringLiteral("name"), profile);
}

void OpenSettingsFile(const QString &appDir, const QString &profile)
{
    // The new file is built before the assignment destroys the old one.
    SettingsFile = std::make_unique<IniFile>(ProfileFileName(appDir, profile));
}

TParams ReadOtherParams(const IniFile &ini)
{
    const QString s = SettingsSection();
    // Default-constructed, so its member initialisers are the fallbacks for every key missing from
    // the file.
    TParams d; // defaults
    TParams p;
    auto i = [&](const char *key, int def) { return ini.ReadInteger(s, QLatin1String(key), def); };
    auto t = [&](const char *key, const QString &def) { return ini.ReadString(s, QLatin1String(key), def); };
    p.lvSkins = i("lvSkins", d.lvSkins);
    p.Width = i("Width", d.Width);
    p.Height = i("Height", d.Height);
    p.KM7zArgs = t("KM7zArgs", d.KM7zArgs);
    p.cbbStartPlatform = t("cbbStartPlatform", d.cbbStartPlatform);
    // The one boolean key, read as a bool rather than through the integer helper.
    p.KMCompress = ini.ReadBool(s, QStringLiteral("KMCompress"), d.KMCompress);
    p.Hex = t("Hex", d.Hex);
    p.ImgLvlCompress = i("ImgLvlCompress", d.ImgLvlCompress);
    p.LimitScr = i("LimitScr", d.LimitScr);
    p.CDEmuTime = i("CDEmuTime", d.CDEmuTime);
    p.CDEmuApp = t("CDEmuApp", d.CDEmuApp);
    p.CDEmuCMDmount = t("CDEmuCMDmount", d.CDEmuCMDmount);
    p.CDEmuCMDunmount = t("CDEmuCMDunmount", d.CDEmuCMDunmount);
    p.CDEmuExts = t("CDEmuExts", d.CDEmuExts);
    p.ArtHeight = i("ArtHeight", d.ArtHeight);
    p.cbbN8Colors = i("cbbN8Colors", d.cbbN8Colors);
    p.cbbMarkUncompressColor = i("cbbMarkUncompressColor", d.cbbMarkUncompressColor);
    p.cbbScrNum = i("cbbScrNum", d.cbbScrNum);
    p.cbbCatRegSort = i("cbbCatRegSort", d.cbbCatRegSort);
    p.FontSize = i("FontSize", d.FontSize);
    p.FontName = t("FontName", d.FontName);
    return p;
}

QString EdtKey(EdtKind kind, int tag)
{
    static const char *const fileNames[] = {"Hex", "CDEmuApp"};
    static const char *const spins[] = {"ImgLvlCompress", "LimitScr", "CDEmuTime", "FontSize", "ArtHeight"};
    static const char *const edits[] = {"CDEmuCMDmount", "CDEmuCMDunmount", "CDEmuExts"};
    auto pick = [tag](const auto &table) {
        // Tags are 1-based: Spin with tag 3 gives "CDEmuTime", while tag 0 or 6 gives an empty
        // key.
        return tag >= 1 && tag <= int(std::size(table)) ? QString::fromLatin1(table[tag - 1]) : QString();
    };
    switch (kind) {
    case EdtKind::FileName: return pick(fileNames);
    case EdtKind::Spin: return pick(spins);
    case EdtKind::Edit: return pick(edits);
    }
    // Reached only for a value outside the three enumerators.
    return QString();
}

int StartPlatformIndex(const QStringList &captions, const QString &stored)
{
    // The match is exact and case-sensitive; an empty caption list also yields 0.
    const int i = captions.indexOf(stored);
    return i < 0 ? 0 : i;
}

int EmuSysIndex(const QStringList &captions, const QString &stored)
{
    const int i = captions.indexOf(stored);
    if (i >= 0)
        return i;
    // -1 tells the caller there is nothing to select.
    return captions.isEmpty() ? -1 : 0;
}

const QStringList &WrittenCheckBoxes()
{
    // Built once on the first call and shared by every caller.
    static const QStringList names = {
        QStringLiteral("chkMAMENoSyncBiosDevice"), QStringLiteral("chkScreen"), QStringLiteral("chkSyncImg"),
        QStringLiteral("chkRewrite"), QStringLiteral("chkImgSmooth"), QStringLiteral("chkRefreshAfterSync"),
        QStringLiteral("chkLimitScr"), QStringLiteral("chkSize"), QStringLiteral("chkShowOnStart"),
        QStringLiteral("chkSkins"), QStringLiteral("chkMaxOnStart"), QStringLiteral("chkClearSearch"),
        QStringLiteral("chkNoShowAllSystems"), QStringLiteral("chkShowOnSel"), QStringLiteral("chkShowScr"),
        QStringLiteral("chkCheckUpdate"), QStringLiteral("chkYearPubFiles"), QStringLiteral("chkMarkUncompressColor"),
        QStringLiteral("chkMarkUncompressBold"), QStringLiteral("chkN8HL"), QStringLiteral("chkCatExpand"),
        QStringLiteral("chkCatShowAllSys"), QStringLiteral("chkFontBold"), QStringLiteral("chkLogSearch"),
        QStringLiteral("chkLogSearchSep"), QStringLiteral("chkLogSearchADD"), QStringLiteral("chkLogSearchAC"),
        QStringLiteral("chkArtProp"), QStringLiteral("chkShowYear"), QStringLiteral("chkShowPublisher"),
        QStringLiteral("chkCatAutoOnScroll"), QStringLiteral("chkUnderlineSys"), QStringLiteral("chkKMNonKestSet"),
        QStringLiteral("chkKMDelOrig"), QStringLiteral("chkKMMoveTXT"), QStringLiteral("chkFilterFiles"),
    };
    return names;
}

QStringList ListSkins(const QString &appDir)
{
    QStringList names;
    // Lists files only, sorted without regard to case. completeBaseName drops only the last
    // suffix, so "Dark.blue.qss" is listed as "Dark.blue".
    const QFileInfoList files = QDir(appDir + QStringLiteral("SKINS"))
                                    .entryInfoList({QStringLiteral("*.qss")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &fi : files)
        names << fi.completeBaseName();
    return names;
}

QString SkinFileName(const QString &appDir, const QString &skin)
{
    return appDir + QStringLiteral("SKINS/") + skin + QStringLiteral(".qss");
}

void InstallShippedSkins(const QString &appDir)
{
    QDir().mkpath(appDir + QStringLiteral("SKINS"));
    const QStringList shipped = QDir(QStringLiteral(":/skins")).entryList({QStringLiteral("*.qss")}, QDir::Files);
    for (const QString &name : shipped) {
        const QString target = appDir + QStringLiteral("SKINS/") + name;
        // A skin already present is never overwritten, so a user's edits survive. The permissions
        // are then set so the owner can write the new copy.
        if (!QFile::exists(target) && QFile::copy(QStringLiteral(":/skins/") + name, target))
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
}

int EmuPlatform(int id, const IniFile &ini)
{
    // The two fixed substitutions come first, so the redirect of the substituted platform's
    // section is read, not the original's.
    if (id == 19)
        id = 22;
    else if (id == 10)
        id = 6;
    // At most two hops, which also ends a cycle. When SysId gives 0 for the "Use" value, the loop
    // stops at the current platform.
    for (int hop = 0; hop < 2; ++hop) {
        const QString use = ini.ReadString(QStringLiteral("lvEmu") + SysCode(id), QStringLiteral("Use"), QString());
        const int to = SysId(use.trimmed());
        if (to == 0)
            break;
        id = to;
    }
    return id;
}
