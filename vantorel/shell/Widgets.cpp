/*
 * Provides the small controls the window uses. TFileEdit is a line edit with a trailing file or
 * folder icon that opens a picker and reports the choice through afterDialog. TColorBox lists
 * sixteen colours with swatches, keeping each QColor as item data and mapping a list index back to
 * its colour. TImage is a label that emits clicked on a left-button release. SelectedRow resolves
 * a tree view's selected row, and ShownLiterally doubles ampersands in text.
 */
#include "shell/Widgets.h"
#include "shell/Dialogs.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QTreeView>

TFileEdit::TFileEdit(Mode mode, QWidget *parent) : QLineEdit(parent), mode_(mode)
{
    // The trailing action shows a file icon in File mode and a folder icon in Folder mode, and
    // triggering it runs browse.
    QAction *a = addAction(style()->standardIcon(mode == File ? QStyle::SP_FileIcon : QStyle::SP_DirIcon),
                           QLineEdit::TrailingPosition);
    connect(a, &QAction::triggered, this, &TFileEdit::browse);
}

void TFileEdit::browse()
{
    const QString path = mode_ == File ? AskOpenFile(this, QString(), text()) : AskFolder(this, QString(), text());
    // An empty result leaves the text as it was and emits nothing.
    if (path.isEmpty())
        return;
    // The text is set before the signal, so afterDialog handlers already read the new path.
    setText(path);
    emit afterDialog(path);
}

namespace {
// Index-for-index with colorNames; an item's position in the box is also its index here.
const QRgb standardColors[] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
    0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};
const char *const colorNames[] = {
    "Black", "Maroon", "Green", "Olive", "Navy", "Purple", "Teal", "Gray",
    "Silver", "Red", "Lime", "Yellow", "Blue", "Fuchsia", "Aqua", "White",
};
} // namespace

TColorBox::TColorBox(QWidget *parent) : QComboBox(parent)
{
    for (int i = 0; i < int(std::size(standardColors)); ++i) {
        QPixmap swatch(14, 14);
        swatch.fill(QColor(standardColors[i]));
        // The temporary painter is destroyed at the end of this statement, so the outline is
        // finished before the pixmap goes into the icon.
        QPainter(&swatch).drawRect(0, 0, 13, 13);
        addItem(QIcon(swatch), QString::fromLatin1(colorNames[i]), QColor(standardColors[i]));
    }
}

QColor TColorBox::colorAt(int index)
{
    // Any index outside 0..15, such as -1 from a box with no current item, yields an invalid
    // QColor.
    return index >= 0 && index < int(std::size(standardColors)) ? QColor(standardColors[index]) : QColor();
}

QColor TColorBox::selected() const { return colorAt(currentIndex()); }

void TImage::mouseReleaseEvent(QMouseEvent *e)
{
    QLabel::mouseReleaseEvent(e);
    // The base handler runs first, and a release counts only while the pointer is still inside the
    // label, so dragging off before releasing gives no click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

QModelIndex SelectedRow(const QTreeView *list)
{
    const QItemSelectionModel *sel = list->selectionModel();
    if (!list->model() || !sel || !sel->hasSelection())
        return {};
    const QModelIndex cur = list->currentIndex();
    // The current row wins only when it is itself selected; otherwise the first selected row is
    // taken.
    if (cur.isValid() && sel->isRowSelected(cur.row(), cur.parent()))
        return cur.siblingAtColumn(0);
    const QModelIndexList rows = sel->selectedRows(0);
    return rows.isEmpty() ? QModelIndex() : rows.first();
}

QString ShownLiterally(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QLatin1String("&&"));
    return out;
}
