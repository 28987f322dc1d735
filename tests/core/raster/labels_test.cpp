// Label typesetting needs the platform's fonts, hence an application object.
#include "core/raster/labels.h"
#include "support/cases.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace derovar;

namespace {

constexpr std::uint32_t kCode = 0x000962;

int ink_count(const Raster& r, std::uint32_t value) {
    int n = 0;
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x) n += static_cast<std::uint32_t>(r.pixel(x, y)) == value;
    return n;
}

TEST(Label, FontIsTimesOrItsLiberationStandIn) {
    const QString family = QFontInfo(label_font(12, 16)).family();
    EXPECT_TRUE(family == QStringLiteral("Times New Roman") || family == QStringLiteral("Liberation Serif"))
        << family.toStdString();
}

TEST(Label, BoldAndItalicShareTheCellHeight) {
    const LabelSetter bold(QStringLiteral("Point1 abc"), 12, 96);
    const LabelSetter italic(QStringLiteral("Point1 abc"), -12, 96);
    EXPECT_EQ(bold.height(), 16);
    EXPECT_EQ(italic.height(), 16);
    EXPECT_TRUE(bold.font().bold());
    EXPECT_FALSE(bold.font().italic());
    EXPECT_TRUE(italic.font().italic());
    EXPECT_FALSE(italic.font().bold());
    for (const LabelSetter* s : {&bold, &italic}) {
        const QFontMetrics fm(s->font());
        EXPECT_LE(fm.ascent() + fm.descent(), 16);
        EXPECT_GE(fm.ascent() + fm.descent(), 14) << "the whole cell, not the em, is 16 pixels";
    }
    const Raster b = bold.typeset({0, 0, bold.width(), bold.height()});
    const Raster i = italic.typeset({0, 0, italic.width(), italic.height()});
    EXPECT_EQ(b.height(), 16);
    EXPECT_GT(ink_count(b, kBlack), 0);
    EXPECT_GT(ink_count(i, kBlack), 0);
    EXPECT_GT(ink_count(b, kBlack), ink_count(i, kBlack)) << "bold strokes carry more ink";
}

// A label that crosses the picture's edge is cut there: what lands inside is the
// same as in a picture large enough to hold all of it.
TEST(Label, CutAtThePictureEdge) {
    const LabelSetter s(QStringLiteral("ABCDEFGHIJ"), 20, 96);
    Raster big(400, 200), small(40, 20);
    const LabelTarget whole[] = {{&big, {100, 100}, kCode}};
    const LabelTarget cut[] = {{&small, {-30, 5}, kCode}};
    s.draw(whole);
    s.draw(cut);
    ASSERT_GT(ink_count(small, kCode), 0);
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x)
            ASSERT_EQ(small.pixel(x, y), big.pixel(x + 130, y + 95)) << x << "," << y;
    EXPECT_EQ(ink_count(small, kCode) + ink_count(small, kWhite), 40 * 20) << "only ink and white";
}

// A pixel's ink is the same whichever part of the label is typeset or drawn, for
// text set directly and for scaled outlines.
TEST(Label, InkDoesNotDependOnThePartAskedFor) {
    for (const int size : {-20, 240, 32767}) {
        const LabelSetter s(QStringLiteral("Wij 42 Ёж"), size, 96);
        const Rect part{std::max(0, s.width() / 2 - 70), std::max(0, s.height() / 2 - 40),
                        std::min(s.width(), s.width() / 2 + 230), std::min(s.height(), s.height() / 2 + 160)};
        const Rect shifted{part.left + 37, part.top + 23, part.right + 37, part.bottom + 23};
        const Raster a = s.typeset(part), b = s.typeset(shifted);
        Raster drawn(part.width(), part.height(), kWhite);
        const LabelTarget t[] = {{&drawn, {-part.left, -part.top}, kCode}};
        s.draw(t);
        int inked = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const bool ink = static_cast<std::uint32_t>(a.pixel(x, y)) != kWhite;
                inked += ink;
                ASSERT_EQ(static_cast<std::uint32_t>(drawn.pixel(x, y)), ink ? kCode : kWhite)
                    << "size " << size << " at " << x << "," << y;
                // gtest's assertion macros end in an if-else of their own, hence the braces.
                if (x >= 37 && y >= 23 && x - 37 < b.width() && y - 23 < b.height()) {
                    ASSERT_EQ(b.pixel(x - 37, y - 23), a.pixel(x, y)) << "size " << size << " at " << x << "," << y;
                }
            }
        EXPECT_GT(inked, 100) << size;
    }
}

// The largest sizes give rasters of billions of pixels; only the part inside the
// picture is made.
TEST(Label, HugeLabelTypesetsOnlyWhatLandsInThePicture) {
    for (const int size : {32767, -32767}) {
        const LabelSetter s(QStringLiteral("WWWWWWWWWW"), size, 96);
        EXPECT_EQ(s.height(), 43689);
        EXPECT_GT(static_cast<long long>(s.width()) * s.height(), 1000000000LL);
        Raster pic(64, 48);
        const LabelTarget t[] = {{&pic, {-20000, -20000}, kCode}, {&pic, {60, 44}, kCode}};
        s.draw(t);
        EXPECT_EQ(ink_count(pic, kCode) + ink_count(pic, kWhite), 64 * 48);
    }
}

}  // namespace

namespace {

// Large labels are typeset from scaled outlines; they must look like the text set
// directly at that size.
TEST(Label, ScaledOutlinesMatchDirectTypesetting) {
    const LabelSetter s(QStringLiteral("Derovar 42"), 240, 96);  // a 320-pixel cell
    ASSERT_EQ(s.height(), 320);
    const Raster scaled = s.typeset({0, 0, s.width(), s.height()});
    QImage direct(s.width(), s.height(), QImage::Format_RGB32);
    direct.fill(Qt::white);
    {
        QPainter p(&direct);
        p.setFont(s.font());
        p.setPen(Qt::black);
        p.drawText(0, QFontMetrics(s.font()).ascent(), QStringLiteral("Derovar 42"));
    }
    const int a = ink_count(scaled, kBlack);
    const int b = ink_count(Raster::from_qimage(direct), kBlack);
    ASSERT_GT(b, 5000);
    EXPECT_NEAR(a, b, b / 20);
}

}  // namespace
