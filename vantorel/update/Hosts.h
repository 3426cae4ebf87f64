#pragma once
// Every outside address of the program comes from here: section "hosts" of the current
// profile's INI file, one key per service. Tests point them at 127.0.0.1.
#include <QString>

class IniFile;

enum class Host {
    UpdateServer, // updates and the emulator archives; empty by default: no update server
    GameFAQs,
    TVGames,
    MobyGames,
    EmuRussia,
    AdvanScene,
    TheGamesDB,
    BoxArt,       // the catalog's box-art pictures
    WebSearch,
    ImageSearch,
    Thumbnails,   // pictures by DAT name: <host>/<system>/Named_Boxarts/<game>.png
};

inline QString HostsSection() { return QStringLiteral("hosts"); }
QString HostKey(Host h);
QString HostDefault(Host h);
// The base address ("scheme://host[:port]", no trailing slash) from ini; the default when the
// key is missing; empty when the key is there but empty (the service is switched off).
QString HostAddress(Host h, const IniFile &ini);
// The same from the current profile's settings file (the defaults before one is open).
QString HostAddress(Host h);
