/*
 * Maps each Host to its INI key and default address through a table indexed by the enum value,
 * then reads the address from the hosts section, falling back to the default and trimming blanks
 * and trailing slashes.
 */
#include "update/Hosts.h"

#include "shell/Settings.h"

namespace {
struct HostEntry {
    const char *key;
    const char *def;
};
const HostEntry &Entry(Host h)
{
    static const HostEntry table[] = {
        {"UpdateServer", ""},
        {"GameFAQs", "https://gamefaqs.gamespot.com"},
        {"TVGames", "https://www.tv-games.ru"},
        {"MobyGames", "https://www.mobygames.com"},
        {"EmuRussia", "https://www.emu-russia.net"},
        {"AdvanScene", "https://www.advanscene.com"},
        {"TheGamesDB", "https://thegamesdb.net"},
        {"BoxArt", "https://gamefaqs.gamespot.com"},
        {"WebSearch", "https://www.google.com"},
        {"ImageSearch", "https://www.google.com"},
        {"Thumbnails", "https://thumbnails.libretro.com"},
    };
    // The table must follow the enum's order, because the enum's integer value is the index.
    return table[static_cast<int>(h)];
}
} // namespace

QString HostKey(Host h) { return QString::fromLatin1(Entry(h).key); }
QString HostDefault(Host h) { return QString::fromLatin1(Entry(h).def); }

QString HostAddress(Host h, const IniFile &ini)
{
    QString v = ini.ReadString(HostsSection(), HostKey(h), HostDefault(h)).trimmed();
    while (v.endsWith(QLatin1Char('/')))
        v.chop(1);
    return v;
}

QString HostAddress(Host h)
{
    // With no settings file open, the built-in default is returned.
    if (!SettingsFile)
        return HostDefault(h);
    return HostAddress(h, *SettingsFile);
}
