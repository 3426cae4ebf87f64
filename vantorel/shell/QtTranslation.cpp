#include "shell/QtTranslation.h"

#include <QComboBox>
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

void Apply(QObject *obj, const QByteArray &property, const QStringList &what)
{
    const QByteArray context = what.value(0).toUtf8();
    const QString source = what.value(1);
    auto tr = [&](const QString &s) { return QCoreApplication::translate(context.constData(), s.toUtf8().constData()); };
    if (property == "items") {
        if (auto *box = qobject_cast<QComboBox *>(obj)) {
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
    const QString language = LanguageCodes().contains(code) ? code : QStringLiteral("ru");
    bool ok = true;
    if (Own) {
        QCoreApplication::removeTranslator(Own);
        delete Own;
        Own = nullptr;
    }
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
    Current = ok ? language : QStringLiteral("ru");
    return ok;
}

void SetTr(QObject *obj, const char *property, const char *context, const QString &source)
{
    const QStringList what{QString::fromUtf8(context), source};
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
    for (QObject *o : root->findChildren<QObject *>())
        one(o);
}
