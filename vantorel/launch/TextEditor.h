#pragma once
// Text files (.nfo, .txt, mame.ini) open in the desktop's text editor; tests replace the opener.
#include <QString>
#include <functional>

using TextEditorOpener = std::function<bool(const QString &path)>;
bool OpenInTextEditor(const QString &path);
TextEditorOpener SetTextEditorOpener(TextEditorOpener opener);
