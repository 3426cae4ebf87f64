#pragma once
// Qt's own texts (standard buttons, the file and folder dialogs) in the window's language.

class QString;

// Installs Qt's Russian catalogue from the Qt translations folder (or `folder` when given).
// False, and nothing installed, when the catalogue is missing: the window then keeps Qt's English.
bool LoadQtTranslation(const QString &folder);
bool LoadQtTranslation();
// Removes the catalogue LoadQtTranslation installed (tests restore the English texts with it).
void UnloadQtTranslation();
