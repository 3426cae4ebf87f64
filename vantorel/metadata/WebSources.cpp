#include "metadata/WebSources.h"

#include "metadata/Scrapers.h"

// Source indexes are the Tag values of the source boxes: 0 GameFAQs, 1 TV-Games, 2 MobyGames,
// 3 Emu-Russia, 4 AdvanScene, 5 TheGamesDB.
void RegisterWebSources()
{
    SetGetGameFAQs(GetGameFAQs);
    SetScrapSource(1, GetTVGames);
    SetScrapSource(2, GetMobyGames);
    SetScrapSource(3, GetEmuRussia);
    SetScrapSource(4, GetAdvanScene);
    SetScrapSource(5, GetTheGamesDB);
}

void UnregisterWebSources()
{
    SetGetGameFAQs({});
    for (int i = 1; i <= 5; ++i)
        SetScrapSource(i, {});
}
