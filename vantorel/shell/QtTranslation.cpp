/*
 * Tracks two translators, Qt's catalogue and the program's own, and the current language code.
 * SetTr stores each text's context, source and arguments as a "tr:"-prefixed dynamic property and
 * applies it at once. RetranslateTexts later walks an object tree and re-applies every stored
 * entry, so it belongs after SetLanguage has swapped the catalogues. RememberTexts creates those
 * entries from the Russian texts a window was built with.
 */
#include "shell/QtTranslation.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTabWidget>
#include <QTranslator>
#include <QVariant>

namespace {
QTranslator *Installed = nullptr; // Qt's catalogue
QTranslator *Own = nullptr;       // the program's English
QString Current = QStringLiteral("ru");

// Where SetTr keeps a text's context and source on the object.
QByteArray TrKey(const char *property) { return QByteArray("tr:") + property; }

// what holds context, source, then arguments; each arg fills the lowest remaining %n, so "%1 of
// %2" with {"3","7"} gives "3 of 7".
void Apply(QObject *obj, const QByteArray &property, const QStringList &what)
{
    const QByteArray context = what.value(0).toUtf8();
    const QString source = what.value(1);
    const QStringList args = what.mid(2);
    auto tr = [&](const QString &s) {
        QString text = QCoreApplication::translate(context.constData(), s.toUtf8().constData());
        for (const QString &a : args)
            text = text.arg(a);
        return text;
    };
    if (property == "items") {
        if (auto *box = qobject_cast<QComboBox *>(obj)) {
            // One source line per entry, matched by index; surplus lines or entries are left
            // alone.
            const QStringList items = source.split(QLatin1Char('\n'));
            for (int i = 0; i < items.size() && i < box->count(); ++i)
                box->setItemText(i, tr(items[i]));
        }
    } else if (property == "tabText") {
        auto *w = qobject_cast<QWidget *>(obj);
        // a page sits in the tab widget's stack, whose parent is the tab widget
        for (QObject *p = obj->parent(); w && p; p = p->parent())
            if (auto *tabs = qobject_cast<QTabWidget *>(p)) {
                const int i = tabs->indexOf(w);
                if (i >= 0)
                    tabs->setTabText(i, tr(source));
                break;
            }
    } else {
        obj->setProperty(property.constData(), tr(source));
    }
}
} // namespace

bool LoadQtTranslation(const QString &folder, const QString &language)
{
    // Any earlier Qt catalogue goes first, so at most one is installed through Installed.
    UnloadQtTranslation();
    auto *t = new QTranslator(QCoreApplication::instance());
    // qtbase holds the dialogs and standard buttons; the widgets need nothing else.
    if (!t->load(QStringLiteral("qtbase_") + language, folder) || !QCoreApplication::installTranslator(t)) {
        delete t;
        return false;
    }
    Installed = t;
    return true;
}

bool LoadQtTranslation() { return LoadQtTranslation(QLibraryInfo::path(QLibraryInfo::TranslationsPath)); }

void UnloadQtTranslation()
{
    if (!Installed)
        return;
    QCoreApplication::removeTranslator(Installed);
    delete Installed;
    Installed = nullptr;
}

QString CurrentLanguage() { return Current; }

bool SetLanguage(const QString &code)
{
    // An unknown code becomes "ru", so "de" switches to Russian.
    const QString language = LanguageCodes().contains(code) ? code : QStringLiteral("ru");
    bool ok = true;
    if (Own) {
        QCoreApplication::removeTranslator(Own);
        delete Own;
        Own = nullptr;
    }
    // Russian needs no program catalogue, since the sources are Russian.
    if (language != QLatin1String("ru")) {
        auto *t = new QTranslator(QCoreApplication::instance());
        if (t->load(QStringLiteral(":/i18n/vantorel_") + language) && QCoreApplication::installTranslator(t)) {
            Own = t;
        } else {
            delete t;
            ok = false;
        }
    }
    // Qt's catalogue is optional: without it Qt's own texts stay in its built-in English.
    LoadQtTranslation(QLibraryInfo::path(QLibraryInfo::TranslationsPath), language);
    // When the program's catalogue fails, Current falls back to "ru", matching the texts still
    // shown; the Qt catalogue's result does not affect ok.
    Current = ok ? language : QStringLiteral("ru");
    return ok;
}

void SetTr(QObject *obj, const char *property, const char *context, const QString &source, const QStringList &args)
{
    const QStringList what = QStringList{QString::fromUtf8(context), source} + args;
    obj->setProperty(TrKey(property).constData(), what);
    Apply(obj, property, what);
}

void RetranslateTexts(QObject *root)
{
    auto one = [](QObject *o) {
        for (const QByteArray &name : o->dynamicPropertyNames())
            if (name.startsWith("tr:"))
                Apply(o, name.mid(3), o->property(name.constData()).toStringList());
    };
    one(root);
    // findChildren searches the whole subtree, not only direct children.
    for (QObject *o : root->findChildren<QObject *>())
        one(o);
}

namespace {
bool HasCyrillic(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF)
            return true;
    return false;
}

void RememberOne(QObject *o, const char *property, const char *context, const QString &text)
{
    // An existing entry is kept, so a second call keeps the first Russian source even after the
    // language changed.
    if (HasCyrillic(text) && !o->property(TrKey(property).constData()).isValid())
        SetTr(o, property, context, text);
}
} // namespace

void RememberTexts(QObject *root, const char *context)
{
    QList<QObject *> all = root->findChildren<QObject *>();
    all.prepend(root);
    for (QObject *o : all) {
        if (auto *w = qobject_cast<QWidget *>(o)) {
            if (w->isWindow())
                RememberOne(w, "windowTitle", context, w->windowTitle());
            RememberOne(w, "toolTip", context, w->toolTip());
            if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLabel *>(w))
                RememberOne(w, "text", context, w->property("text").toString());
            if (auto *g = qobject_cast<QGroupBox *>(w))
                RememberOne(g, "title", context, g->title());
            if (auto *m = qobject_cast<QMenu *>(w))
                RememberOne(m, "title", context, m->title());
            if (auto *e = qobject_cast<QLineEdit *>(w))
                RememberOne(e, "placeholderText", context, e->placeholderText());
            if (auto *c = qobject_cast<QComboBox *>(w)) {
                QStringList items;
                for (int i = 0; i < c->count(); ++i)
                    items << c->itemText(i);
                // All entries are stored as one newline-joined source; one Cyrillic entry is
                // enough to record them all.
                RememberOne(c, "items", context, items.join(QLatin1Char('\n')));
            }
            if (auto *t = qobject_cast<QTabWidget *>(w))
                for (int i = 0; i < t->count(); ++i)
                    RememberOne(t->widget(i), "tabText", context, t->tabText(i));
        } else if (auto *a = qobject_cast<QAction *>(o)) {
            // a submenu's action follows its menu's title
            if (!a->menu())
                RememberOne(a, "text", context, a->text());
            // A QAction's default tooltip is its text without '&', so only a tooltip set apart
            // from the text is recorded.
            if (a->toolTip() != QString(a->text()).remove(QLatin1Char('&')))
                RememberOne(a, "toolTip", context, a->toolTip());
        }
    }
}
