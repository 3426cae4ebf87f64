#pragma once
// The web sources of the scraper, one file per source. Each reads its site's address from
// the hosts section when its run starts; an empty address means the source is switched off.
#include <QString>

class TScarpers;

// GameFAQs data routine for one platform and one of its site lists (see GameFAQsByPlatform).
QString GetGameFAQs(TScarpers &w, int id, const QString &siteCode);
QString GetTVGames(TScarpers &w, int id);
QString GetMobyGames(TScarpers &w, int id);
QString GetEmuRussia(TScarpers &w, int id);
QString GetAdvanScene(TScarpers &w, int id);
QString GetTheGamesDB(TScarpers &w, int id);

// Plugs every web source into the scraper worker (SetScrapSource, SetGetGameFAQs).
void RegisterWebSources();
// Unplugs them again (tests).
void UnregisterWebSources();
