// A bar text kept laid out between paints: the same pixels and widths as laying it out each time.
#include "BarText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

namespace {

QImage canvas(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(0xff102030);
    return image;
}

// Takes the bounds from a, so b must be at least as large. Each comparison adds 0 or 1.
int differingPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

const QString kTexts[] = {
    QStringLiteral("2024/01/15 10:00:31 (30/30f)"),
    QStringLiteral("No Data"),
    QStringLiteral("1920 x 1080"),
    // Drawn partly in a fallback font, whose line can be taller than the bar font's.
    QString::fromUtf8("\xeb\x8d\xb0\xec\x9d\xb4\xed\x84\xb0 \xec\x97\x86\xec\x9d\x8c"),
    QStringLiteral("  spaced  "),
    QString(),
};

// Takes 0 to 3, unchecked. The fonts are built at the first call, not before main() as objects at
// namespace scope would be.
QFont barFont(int i)
{
    static const QFont fonts[] = {
        QFont(QStringLiteral("Tahoma"), 13, QFont::Medium), QFont(QStringLiteral("Arial"), 11, QFont::Medium),
        QFont(QStringLiteral("Arial"), 22, QFont::DemiBold), QFont(QStringLiteral("Arial"), 48, QFont::Bold),
    };
    return fonts[i];
}

} // namespace

// Draws each case twice, with drawText() as the reference and with BarText, and allows no
// differing pixel. Four fonts, six texts, two alignments and three rooms make 144 cases, so the
// trace names the one that failed.
TEST(BarText, DrawsThePixelsOfDrawTextInEveryFontAlignmentAndRoom)
{
    const int alignments[] = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignCenter};
    // Room beside the text: none, some, and less than the text needs (drawText then clips).
    const int rooms[] = {0, 9, -25};
    for (int f = 0; f < 4; ++f) {
        const QFont font = barFont(f);
        const QFontMetrics metrics(font);
        for (const QString& text : kTexts) {
            for (int flags : alignments) {
                for (int room : rooms) {
                    SCOPED_TRACE(qPrintable(font.toString() + " '" + text + "' flags " + QString::number(flags)
                                           + " room " + QString::number(room)));
                    const int width = metrics.boundingRect(QRect(), Qt::AlignLeft | Qt::AlignVCenter, text).width();
                    // The empty text has width 0, and a room of -25 would make the rectangle's
                    // width negative; the lower bound keeps it at 1. The 7 extra pixels of height
                    // give the vertical centring something to do.
                    const QRect rect(30, 20, std::max(1, width + room), metrics.height() + 7);
                    // The picture reaches well past the rectangle, so text drawn outside it by
                    // only one of the two also counts as a difference.
                    QImage expected = canvas({width + 90, rect.bottom() + 20});
                    QImage drawn = expected;
                    {
                        // The inner scope ends the painter before its image is compared.
                        QPainter painter(&expected);
                        painter.setPen(QColor(255, 212, 0));
                        painter.setFont(font);
                        painter.drawText(rect, flags, text);
                    }
                    BarText bar;
                    bar.setFont(font);
                    bar.setText(text);
                    {
                        QPainter painter(&drawn);
                        painter.setPen(QColor(255, 212, 0));
                        // This painter is given a pen but no font: the font has to come from the
                        // bar itself.
                        bar.draw(&painter, rect, flags);
                    }
                    EXPECT_EQ(differingPixels(expected, drawn), 0);
                }
            }
        }
    }
}

// The same two bars go through all steps, so a layout or width kept from the step before would
// show as a mismatch.
TEST(BarText, WidthAndPicturesFollowEveryChangeOfTextAndFont)
{
    struct Step {
        int font;
        QString text;
    };
    // The steps change the font alone, the text alone, the font again, the text to empty, and at
    // last both together.
    const Step steps[] = {{0, "No Data"}, {3, "No Data"}, {3, "Play x16"}, {1, "Play x16"}, {1, ""}, {2, "1280 x 720"}};
    BarText laidOut;
    BarText bounding(BarText::Bounding);
    for (const Step& step : steps) {
        const QFont font = barFont(step.font);
        SCOPED_TRACE(qPrintable(font.toString() + " '" + step.text + "'"));
        for (BarText* bar : {&laidOut, &bounding}) {
            bar->setFont(font);
            bar->setText(step.text);
        }
        const QFontMetrics metrics(font);
        // The two kinds of bar answer to different measures: the default one to the layout
        // rectangle for these alignment flags, the Bounding one to the bounding rectangle of the
        // text alone. Both were given the same font and text, so neither value can stand for the
        // other.
        EXPECT_EQ(laidOut.width(), metrics.boundingRect(QRect(), Qt::AlignLeft | Qt::AlignVCenter, step.text).width());
        EXPECT_EQ(bounding.width(), metrics.boundingRect(step.text).width());
        EXPECT_EQ(laidOut.text(), step.text);

        const QRect rect(4, 4, 300, metrics.height() + 7);
        QImage expected = canvas({320, rect.bottom() + 8});
        QImage drawn = expected;
        {
            QPainter painter(&expected);
            painter.setPen(Qt::white);
            painter.setFont(font);
            painter.drawText(rect, Qt::AlignCenter, step.text);
        }
        {
            QPainter painter(&drawn);
            painter.setPen(Qt::white);
            // Drawn after width() was asked for, so measuring must not disturb the picture.
            laidOut.draw(&painter, rect, Qt::AlignCenter);
        }
        EXPECT_EQ(differingPixels(expected, drawn), 0);
    }
}
