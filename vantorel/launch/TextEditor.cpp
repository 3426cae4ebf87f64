/*
 * Opens a file with the desktop's handler for it, unless a replacement opener is installed; that
 * replacement sits in one function-local static, and SetTextEditorOpener swaps it and hands back
 * the previous one.
 */
#include "launch/TextEditor.h"
#include "shell/Reporting.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <utility>

namespace {
TextEditorOpener &Opener()
{
    static TextEditorOpener opener;
    return opener;
}
} // namespace

bool OpenInTextEditor(const QString &path)
{
    if (Opener())
        return Opener()(path);
    const bool ok = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!ok)
        LogError(QCoreApplication::translate("Launch", "OpenInTextEditor: не удалось открыть %1").arg(path));
    return ok;
}

TextEditorOpener SetTextEditorOpener(TextEditorOpener opener)
{
    return std::exchange(Opener(), std::move(opener));
}
