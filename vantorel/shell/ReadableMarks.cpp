/*
 * Keeps a list row's foreground colour readable. The delegate takes the colour a row asks for and
 * the background it will be drawn on, and ReadableOn changes only that colour's lightness until
 * the WCAG contrast ratio against the background reaches 4.5. ContrastRatio and Luminance supply
 * the measurement both steps use.
 */
#include "shell/ReadableMarks.h"

#include <QBrush>
#include <algorithm>
#include <cmath>

namespace {
double Luminance(const QColor &c)
{
    // WCAG relative luminance of sRGB channels in 0..1, weighted by the standard coefficients;
    // black gives 0 and white gives 1.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

constexpr double ReadableRatio = 4.5;

QColor ColourOf(const QVariant &v)
{
    return v.userType() == QMetaType::QColor ? v.value<QColor>() : v.value<QBrush>().color();
}
} // namespace

double ContrastRatio(const QColor &a, const QColor &b)
{
    const double la = Luminance(a), lb = Luminance(b);
    // The 0.05 offsets keep the ratio finite and bounded: white on black gives 1.05 / 0.05 = 21,
    // and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor &mark, const QColor &background)
{
    if (!mark.isValid() || !background.isValid() || ContrastRatio(mark, background) >= ReadableRatio)
        return mark;
    // Below this luminance white contrasts more than black does.
    const bool lighter = Luminance(background) < 0.179;
    const QColor hsl = mark.toHsl();
    QColor best = mark;
    // Steps of 4 in lightness go toward white on a dark background and toward black otherwise; the
    // loop ends once lightness passes 0 or 255.
    for (int l = hsl.lightness(); l >= 0 && l <= 255; l += lighter ? 4 : -4) {
        best = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), l);
        if (ContrastRatio(best, background) >= ReadableRatio)
            return best;
    }
    // No lightness of this hue reached the ratio, so the plain extreme in the same direction is
    // used.
    return lighter ? QColor(Qt::white) : QColor(Qt::black);
}

void TReadableMarksDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant mark = index.data(Qt::ForegroundRole);
    if (!mark.isValid())
        return;
    const QVariant rowBackground = index.data(Qt::BackgroundRole);
    // A row's own BackgroundRole wins; otherwise the palette base the style would paint is used,
    // with alternate rows taking AlternateBase.
    QColor background = option->palette.color(
        (option->features & QStyleOptionViewItem::Alternate) ? QPalette::AlternateBase : QPalette::Base);
    if (rowBackground.isValid())
        background = ColourOf(rowBackground);
    option->palette.setColor(QPalette::Text, ReadableOn(ColourOf(mark), background));
}
