#pragma once
// Marked rows of the lists (unpacked titles, unsupported mappers) keep the user's colour, moved only
// in lightness when it would not stand out from the list's background (a dark skin, a dark desktop).
#include <QColor>
#include <QStyledItemDelegate>

// WCAG contrast ratio of two colours, 1 to 21.
double ContrastRatio(const QColor &a, const QColor &b);
// `mark` with hue and saturation kept and lightness moved away from `background` until the ratio
// reaches 4.5; unchanged when it already does.
QColor ReadableOn(const QColor &mark, const QColor &background);

class TReadableMarksDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
