// What a node of the catalog tree carries for the steps that show its pictures.
#pragma once

#include <Qt>

enum CatalogRole {
    CatNameRole = Qt::UserRole + 1, // the release's name as stored
    CatRegionRole,                  // its region text
    CatPlatformRole,                // its platform id (int)
};
