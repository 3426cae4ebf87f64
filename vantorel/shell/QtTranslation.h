#pragma once
// The window's language. Every interface text's source is Russian; English comes from the
// program's own catalogue, built into the program. Qt's own texts (standard buttons, the file
// and folder dialogs) follow through Qt's catalogue of the same language.
#include <QStringList>

class QObject;
class QString;

// Installs Qt's catalogue of `language` ("ru" or "en") from the Qt translations folder (or
// `folder` when given). False, and nothing installed, when the catalogue is missing: the
// window then keeps Qt's built-in English.
bool LoadQtTranslation(const QString &folder, const QString &language = QStringLiteral("ru"));
bool LoadQtTranslation();
// Removes the catalogue LoadQtTranslation installed (tests restore the English texts with it).
void UnloadQtTranslation();

// The languages the settings offer, in the order of their drop-down; each is named in itself.
inline QStringList LanguageCodes() { return {QStringLiteral("ru"), QStringLiteral("en")}; }
inline QStringList LanguageNames() { return {QStringLiteral("Русский"), QStringLiteral("English")}; }
// The language in use ("ru" until another is set).
QString CurrentLanguage();
// Switches the interface: installs or removes the program's catalogue and Qt's one; every
// window gets a LanguageChange event. An unknown code means Russian. False when a catalogue
// the language needs is missing (the program's texts then stay Russian).
bool SetLanguage(const QString &code);

// A text of an object that follows the language: `property` ("text", "title", "toolTip",
// "placeholderText", "windowTitle"; "tabText" for a page of a tab widget; "items" for the
// entries of a drop-down, `source` then holding them one a line) is set to the translation
// of `source` in `context`, with `args` put in for %1, %2, ..., now and again by RetranslateTexts.
void SetTr(QObject *obj, const char *property, const char *context, const QString &source,
           const QStringList &args = {});
// Sets again every text SetTr gave `root` and the objects under it.
void RetranslateTexts(QObject *root);
// Makes every Russian caption, hint, title, drop-down entry, tab caption and menu item of `root`
// and the objects under it follow the language (through SetTr in `context`): a window built
// from its source texts calls it once it is built.
void RememberTexts(QObject *root, const char *context);
