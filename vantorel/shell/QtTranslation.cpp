#include "shell/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

namespace {
QTranslator *Installed = nullptr;
}

bool LoadQtTranslation(const QString &folder)
{
    UnloadQtTranslation();
    auto *t = new QTranslator(QCoreApplication::instance());
    // qtbase holds the dialogs and standard buttons; the widgets need nothing else.
    if (!t->load(QStringLiteral("qtbase_ru"), folder) || !QCoreApplication::installTranslator(t)) {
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
