// Every text a user can read on a window and its children, one "place<TAB>text" line each:
// captions, titles, hints, placeholders, items of lists and drop-downs, column captions,
// tab captions, menu items. A place is the chain of object names from the window down
// (unnamed objects by class and their number among unnamed siblings of that class).
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QWidget>

namespace textwalk {

// A named object gives its name. An unnamed one gives "Class#n", where n counts the earlier
// unnamed siblings with exactly the same class; subclasses do not count, since meta-objects are
// compared. For example, a third unnamed QLabel under one parent gives "QLabel#2", and an object
// with no parent always gives "#0".
inline QString Segment(const QObject *o)
{
    if (!o->objectName().isEmpty())
        return o->objectName();
    int n = 0;
    if (const QObject *p = o->parent())
        for (const QObject *s : p->children()) {
            if (s == o)
                break;
            if (s->objectName().isEmpty() && s->metaObject() == o->metaObject())
                ++n;
        }
    return QStringLiteral("%1#%2").arg(QLatin1String(o->metaObject()->className())).arg(n);
}

// Collects segments from o upward until root or the top, then puts root's segment first. So o
// equal to root gives just root's segment, and an object outside root still gets root's segment in
// front.
inline QString Place(const QObject *o, const QObject *root)
{
    QStringList parts;
    for (; o && o != root; o = o->parent())
        parts.prepend(Segment(o));
    parts.prepend(Segment(root));
    return parts.join(QLatin1Char('/'));
}

// Backslashes are doubled first, so the backslashes added by the later replacements are not
// doubled again. Each text stays on one line with the tab free as the separator: "a<TAB>b" becomes
// "a\tb".
inline QString Escaped(QString s)
{
    return s.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\t'), QLatin1String("\\t"));
}

class Walk {
public:
    QStringList lines;

    // Empty texts add no line, so a widget without text leaves no trace in the list.
    void add(const QString &place, const char *what, const QString &text)
    {
        if (!text.isEmpty())
            lines << place + QLatin1Char(':') + QLatin1String(what) + QLatin1Char('\t') + Escaped(text);
    }

    void menu(const QMenu *m, const QString &place)
    {
        add(place, "title", m->title());
        int i = 0;
        for (const QAction *a : m->actions()) {
            // Unnamed actions are numbered by their position among all of the menu's actions,
            // separators included, since i grows for every action.
            const QString at = place + QLatin1String("/") + (a->objectName().isEmpty() ? QStringLiteral("action#%1").arg(i) : a->objectName());
            if (a->menu())
                menu(a->menu(), at);
            else
                add(at, "text", a->text());
            // A tool tip equal to the text without its '&' marks is skipped, because that is what
            // an action reports when no tool tip was set.
            add(at, "toolTip", a->toolTip() == QString(a->text()).remove(QLatin1Char('&')) ? QString() : a->toolTip());
            ++i;
        }
    }

    void header(const QAbstractItemModel *model, const QString &place)
    {
        if (!model)
            return;
        for (int c = 0; c < model->columnCount(); ++c)
            add(place, qPrintable(QStringLiteral("column%1").arg(c)), model->headerData(c, Qt::Horizontal).toString());
    }

    // A widget can match several of the casts below, and each match adds its own lines.
    void widget(const QWidget *w, const QObject *root)
    {
        const QString place = Place(w, root);
        if (w->isWindow())
            add(place, "windowTitle", w->windowTitle());
        add(place, "toolTip", w->toolTip());
        if (auto *b = qobject_cast<const QAbstractButton *>(w))
            add(place, "text", b->text());
        if (auto *l = qobject_cast<const QLabel *>(w))
            add(place, "text", l->text());
        if (auto *g = qobject_cast<const QGroupBox *>(w))
            add(place, "title", g->title());
        if (auto *e = qobject_cast<const QLineEdit *>(w))
            add(place, "placeholder", e->placeholderText());
        if (auto *e = qobject_cast<const QPlainTextEdit *>(w))
            add(place, "placeholder", e->placeholderText());
        if (auto *c = qobject_cast<const QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                add(place, qPrintable(QStringLiteral("item%1").arg(i)), c->itemText(i));
        if (auto *l = qobject_cast<const QListWidget *>(w))
            for (int i = 0; i < l->count(); ++i)
                add(place, qPrintable(QStringLiteral("item%1").arg(i)), l->item(i)->text());
        // QTreeWidget is also a QTreeView; the else keeps its columns from being listed twice.
        // Only the first column of each top-level row is taken.
        if (auto *t = qobject_cast<const QTreeWidget *>(w)) {
            for (int c = 0; c < t->columnCount(); ++c)
                add(place, qPrintable(QStringLiteral("column%1").arg(c)), t->headerItem()->text(c));
            for (int i = 0; i < t->topLevelItemCount(); ++i)
                add(place, qPrintable(QStringLiteral("row%1").arg(i)), t->topLevelItem(i)->text(0));
        } else if (auto *v = qobject_cast<const QTreeView *>(w)) {
            header(v->model(), place);
        }
        if (auto *t = qobject_cast<const QTabWidget *>(w))
            for (int i = 0; i < t->count(); ++i) {
                add(place, qPrintable(QStringLiteral("tab%1").arg(i)), t->tabText(i));
                add(place, qPrintable(QStringLiteral("tabTip%1").arg(i)), t->tabToolTip(i));
            }
        if (auto *s = qobject_cast<const QStatusBar *>(w))
            add(place, "message", s->currentMessage());
        if (auto *m = qobject_cast<const QMenu *>(w))
            menu(m, place);
    }

    // The window and everything under it (menus that belong to it included).
    void all(const QWidget *root)
    {
        widget(root, root);
        // findChildren searches the whole tree. A menu whose parent is a menu is skipped here
        // because menu() already reaches it through its parent's action.
        for (const QWidget *w : root->findChildren<QWidget *>())
            if (!qobject_cast<const QMenu *>(w) || !qobject_cast<const QMenu *>(w->parent()))
                widget(w, root);
    }
};

// Only the basic Cyrillic block U+0400 to U+04FF counts.
inline bool HasCyrillic(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF)
            return true;
    return false;
}

} // namespace textwalk
