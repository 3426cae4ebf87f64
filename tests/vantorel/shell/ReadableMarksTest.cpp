// Marked list rows stay readable on any background while keeping the user's colour.
#include "shell/ReadableMarks.h"

#include <QStandardItemModel>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

struct MarkCase {
    const char *mark, *background;
    bool changes;
};

TEST(ReadableMarks, MarksReachReadableContrastKeepingTheirHue)
{
    const MarkCase cases[] = {
        {"#800000", "#1b1d21", true},  // maroon mark on the dark skin's rows
        {"#800000", "#212328", true},  // ... and its alternate rows
        {"#000080", "#1b1d21", true},  // navy
        {"#800080", "#24272c", true},  // purple
        {"#800000", "#ffffff", false}, // maroon on white already reads
        {"#ffff00", "#ffffff", true},  // yellow on white darkens
        {"#ff0000", "#000000", false}, // red on black reads
        {"#000000", "#1b1d21", true},  // black on dark: no hue to keep, grey light enough
    };
    for (const MarkCase &c : cases) {
        const QColor mark(QLatin1String(c.mark)), bg(QLatin1String(c.background));
        const QColor shown = ReadableOn(mark, bg);
        EXPECT_GE(ContrastRatio(shown, bg), 4.5) << c.mark << " on " << c.background;
        EXPECT_EQ(shown != mark, c.changes) << c.mark << " on " << c.background;
        if (mark.hslHue() >= 0) {
            EXPECT_NEAR(shown.hslHue(), mark.hslHue(), 3) << c.mark << " on " << c.background;
            EXPECT_NEAR(shown.hslSaturation(), mark.hslSaturation(), 6) << c.mark << " on " << c.background;
        }
    }
}

class OptionProbe : public TReadableMarksDelegate {
public:
    using TReadableMarksDelegate::TReadableMarksDelegate;
    QColor textOf(QTreeView *view, const QModelIndex &index) const
    {
        QStyleOptionViewItem opt;
        opt.initFrom(view);
        initStyleOption(&opt, index);
        return opt.palette.color(QPalette::Text);
    }
};

TEST(ReadableMarks, ListRowsPaintTheirMarkReadableOnTheViewsBackground)
{
    QStandardItemModel model(2, 1);
    model.setData(model.index(0, 0), QStringLiteral("Unpacked title"));
    model.setData(model.index(0, 0), QColor(0x80, 0, 0), Qt::ForegroundRole);
    model.setData(model.index(1, 0), QStringLiteral("Packed title"));
    QTreeView view;
    view.setModel(&model);
    QPalette pal = view.palette();
    pal.setColor(QPalette::Base, QColor(0x1b, 0x1d, 0x21));
    pal.setColor(QPalette::Text, QColor(0xdf, 0xe2, 0xe7));
    view.setPalette(pal);
    OptionProbe probe(&view);
    const QColor marked = probe.textOf(&view, model.index(0, 0));
    EXPECT_GE(ContrastRatio(marked, pal.color(QPalette::Base)), 4.5);
    EXPECT_NEAR(marked.hslHue(), 0, 3);
    EXPECT_EQ(probe.textOf(&view, model.index(1, 0)), pal.color(QPalette::Text)); // unmarked rows untouched
}

} // namespace
