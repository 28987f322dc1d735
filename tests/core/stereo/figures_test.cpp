#include "core/stereo/figures.h"
#include "core/base/cp1251.h"
#include "support/cases.h"
#include "support/plain_order.h"
#include "support/scene_builder.h"

#include <gtest/gtest.h>

#include <random>

using namespace derovar;

namespace {

using support::dot;
using support::figure;
using support::point;
using support::PointName;
using support::raw_name;
using support::triangle;

const PointName kA("A"), kB("B"), kC("C");
const PointName kNowhere = raw_name(pair_code(QStringLiteral("ZZ")), 0, 0);  // names no point

r_figure line(std::int16_t x1, std::int16_t y1, std::int16_t z1, std::int16_t x2, std::int16_t y2, std::int16_t z2,
              std::int16_t size = 1) {
    return {kLine, x1, x2, 0, y1, y2, 0, z1, z2, size};
}

}  // namespace

TEST(AssembleFigures, VerticesTakeTheNamedPointsInRowOrder) {
    const a_pole_s objects{
        support::line(kA, kB, 4), point(kA, 10, 20, 30),
        triangle(kA, kB, kC),     point(kB, 40, 50, 60, 5),      // sized: also a label
        point(kC, 70, 80, 90),    figure(kDot, kC, kA, kA, -2),  // a dot's unused vertex slots may name points
    };
    const figure_list expected{
        {kLine, 10, 40, 0, 20, 50, 0, 30, 60, 4},
        {kTriangle, 10, 40, 70, 20, 50, 80, 30, 60, 90},
        {kNamedPoint, 40, kB.a, 0, 50, kB.b, 0, 60, kB.c, 5},
        {kDot, 70, 0, 0, 80, 0, 0, 90, 0, -2},
    };
    EXPECT_EQ(assemble_figures(objects), expected);
}

TEST(AssembleFigures, MissingZeroAndRepeatedNames) {
    const struct {
        const char* desc;
        a_pole_s objects;
        r_figure expected;
    } cases[] = {
        {"missing name stays at the origin",
         {point(kA, 1, 2, 3), support::line(kA, kNowhere, 7)},
         line(1, 2, 3, 0, 0, 0, 7)},
        {"missing point of a dot", {dot(kNowhere, 3)}, {kDot, 0, 0, 0, 0, 0, 0, 0, 0, 3}},
        {"zero coordinate lets a later point win",
         {point(kA, 0, 2, 3), dot(kA, 1), point(kA, 4, 5, 6)},
         {kDot, 4, 0, 0, 5, 0, 0, 6, 0, 1}},
        {"a zero point after the complete one is not reached",
         {point(kA, 4, 5, 6), dot(kA, 1), point(kA, 0, 0, 0)},
         {kDot, 4, 0, 0, 5, 0, 0, 6, 0, 1}},
        {"the later of two points before completion wins",
         {point(kA, 1, 1, 1), point(kA, 2, 2, 2), point(kB, 3, 3, 3), point(kA, 9, 9, 9), support::line(kA, kB, 1)},
         line(2, 2, 2, 3, 3, 3)},
        {"never complete: each vertex keeps the last point of its name",
         {point(kA, 1, 1, 1), support::line(kA, kB, 1), point(kB, 0, 3, 3), point(kA, 7, 7, 7)},
         line(7, 7, 7, 0, 3, 3)},
    };
    for (const auto& c : cases) {
        const figure_list got = assemble_figures(c.objects);
        ASSERT_EQ(got.size(), 1u) << c.desc;
        EXPECT_EQ(got[0], c.expected) << c.desc;
    }
}

TEST(AssembleFigures, EqualsTheFullScanOnRandomScenes) {
    std::mt19937 rng(12345);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Few names, so that names repeat, go missing and share rows; coordinates
    // often 0, so that vertices stay incomplete.
    auto name = [&] {
        // Six first codes times two third codes give twelve possible names for at most 14 rows.
        const auto a = static_cast<std::int16_t>(pick(0, 5));
        return raw_name(a, 0, static_cast<std::int16_t>(pick(0, 1)));
    };
    auto coord = [&] { return static_cast<std::int16_t>(pick(0, 3) == 0 ? 0 : pick(-50, 50)); };
    for (int round = 0; round < 3000; ++round) {
        a_pole_s objects(pick(0, 14));
        for (r_object& o : objects) {
            // Half the rows are points. The rest are figures of kind 1 to 4 or -1, so both
            // versions must also agree on kinds other than dot, line and triangle.
            const int what = pick(0, 9);
            if (what < 5)
                o = point(name(), coord(), coord(), coord(), static_cast<std::int16_t>(pick(-1, 1)));
            else
                o = figure(static_cast<std::int16_t>(what == 9 ? -1 : what - 4), name(), name(), name(),
                           static_cast<std::int16_t>(pick(-3, 3)));
        }
        ASSERT_EQ(assemble_figures(objects), plain::assemble_figures(objects)) << "round " << round;
    }
}

TEST(LabelText, TenCharactersFromFivePairCodes) {
    const r_figure f{kNamedPoint,
                     7,
                     pair_code(QStringLiteral("Ab")),
                     pair_code(QStringLiteral("ы ")),
                     8,
                     pair_code(QStringLiteral("cd")),
                     pair_code(QStringLiteral("e!")),
                     9,
                     pair_code(QStringLiteral("12")),
                     5};
    EXPECT_EQ(label_text(f), QStringLiteral("Abcd12ы e!"));
}

TEST(SliceLine, OneSlicePerDepthUnitFromTheFirstEnd) {
    const struct {
        const char* desc;
        r_figure line;
        figure_list slices;
    } cases[] = {
        {"rising depth",
         line(0, 0, 10, 30, 6, 12, 5),
         {{kLine, 0, 10, 0, 0, 2, 0, 10, 0, 5},
          {kLine, 10, 20, 0, 2, 4, 0, 11, 0, 5},
          {kLine, 20, 30, 0, 4, 6, 0, 12, 12, 5}}},
        {"falling depth",
         line(0, 0, 12, -30, -6, 10, -1),
         {{kLine, 0, -10, 0, 0, -2, 0, 12, 0, -1},
          {kLine, -10, -20, 0, -2, -4, 0, 11, 0, -1},
          {kLine, -20, -30, 0, -4, -6, 0, 10, 10, -1}}},
        {"flat line is one slice", line(1, 2, 7, 9, 8, 7, 2), {{kLine, 1, 9, 0, 2, 8, 0, 7, 7, 2}}},
        {"steps truncate toward zero",
         line(0, 0, 0, -5, 5, 1),
         {{kLine, 0, -2, 0, 0, 2, 0, 0, 0, 1}, {kLine, -2, -5, 0, 2, 5, 0, 1, 1, 1}}},
    };
    for (const auto& c : cases) {
        figure_list out;
        slice_line(c.line, out);
        EXPECT_EQ(out, c.slices) << c.desc;
    }
}

TEST(SliceLine, LongSteepLinesStayBetweenTheirEnds) {
    figure_list out;
    // The full 16-bit range in each direction: 65536 depths, while x and y change by only 65535,
    // so some steps don't move.
    slice_line(line(-32768, 32767, -32768, 32767, -32768, 32767), out);
    ASSERT_EQ(out.size(), 65536u);
    for (std::size_t k = 0; k + 1 < out.size(); ++k) {
        ASSERT_LE(out[k].x1, out[k + 1].x1) << k;
        ASSERT_GE(out[k].y1, out[k + 1].y1) << k;
        // Each slice starts where the one before it ends, so the line has no gaps.
        ASSERT_EQ(out[k].x2, out[k + 1].x1) << k;
    }
    // The offset is truncated before it is added: half of 65535 is 32767.5, cut to 32767, and
    // -32768 + 32767 = -1. Truncating the sum, -0.5, would give 0.
    EXPECT_EQ(out[32768].x1, -1) << "the middle slice starts at the middle";
    EXPECT_EQ(out.back().x2, 32767);
}

TEST(BuildSegments, PointsLabelsAndSlicesOfTheDrawnFigures) {
    const r_figure label{kNamedPoint, 5, 100, 101, 6, 102, 103, 40, 104, 12};
    const figure_list figures{
        {kDot, 3, 0, 0, 4, 0, 0, 50, 0, 6},  // point
        label,
        line(0, 0, 10, 30, 6, 12, 5),
        {kTriangle, 1, 2, 3, 1, 2, 3, 1, 2, 3},  // triangle: plain mode only
        line(0, 0, 2280, 10, 10, 2270, 5),       // out of range at D = 2280
        {kDot, 3, 0, 0, 4, 0, 0, 50, 0, 0},      // size 0
    };
    const figure_list segments = build_segments(figures, 2280);
    ASSERT_EQ(segments.size(), 5u);
    EXPECT_EQ(segments[0], (r_figure{kDot, 3, 3, 0, 4, 4, 0, 50, 50, 6}));
    EXPECT_EQ(segments[1], label);
    EXPECT_EQ(segments[4], (r_figure{kLine, 20, 30, 0, 4, 6, 0, 12, 12, 5}));
}

// Long scenes are resolved in two halves, on two threads where there are cores;
// the figures come out as from one pass, in row order.
TEST(AssembleFigures, LongScenesEqualTheFullScan) {
    std::mt19937 rng(2026);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Coordinates are never 0 here, so a vertex is complete with the first point found.
    auto coord = [&] { return static_cast<std::int16_t>(pick(1, 50)); };
    a_pole_s objects;
    // 60 names defined up front, some twice (the first counts); the figures below name
    // them, now and then a name no row defines, between labelled points.
    for (int i = 0; i < 90; ++i)
        objects.push_back(point(raw_name(1, 0, static_cast<std::int16_t>(i % 60)), coord(), coord(), coord(), 0));
    // A figure that uses name 999 never completes, so its other vertices take the last point of
    // their name; for names 0 to 29 that is the second definition, not the first.
    auto name = [&] { return raw_name(1, 0, static_cast<std::int16_t>(pick(0, 5000) == 0 ? 999 : pick(0, 59))); };
    while (objects.size() < 120000) {
        const int what = pick(0, 19);
        if (what == 0)
            objects.push_back(
                point(raw_name(2, 0, 1), coord(), coord(), coord(), static_cast<std::int16_t>(pick(1, 9))));
        else
            objects.push_back(figure(static_cast<std::int16_t>(what % 3 + 1), name(), name(), name(),
                                     static_cast<std::int16_t>(pick(-3, 3))));
    }
    EXPECT_EQ(assemble_figures(objects), plain::assemble_figures(objects));
}
