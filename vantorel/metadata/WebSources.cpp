#include "metadata/WebSources.h"

#include "metadata/Scrapers.h"

// Source indexes are the Tag values of the source boxes: 0 GameFAQs, 1 TV-Games, 2 MobyGames,
// 3 Emu-Russia, 4 AdvanScene, 5 TheGamesDB.
void RegisterWebSources()
{
    SetGetGameFAQs(GetGameFAQs);
    // TV-Games
    // MobyGames
    // Emu-Russia
    // AdvanScene
    // TheGamesDB
}

void UnregisterWebSources()
{
    SetGetGameFAQs({});
    for (int i = 1; i <= 5; ++i)
        SetScrapSource(i, {});
}
