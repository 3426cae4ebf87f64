#pragma once
// Inner part of the MobyGames source that tests reach.
#include <QString>

// The cover name of a cover-art page (the part after "/images/covers/s/"): the front cover of
// the first "United States" set, else of the last set with a front cover; empty for none.
QString MobyGamesCoverName(QString page);
