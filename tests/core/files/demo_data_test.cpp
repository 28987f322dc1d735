// The default data files shipped beside the executable are made by a script, not
// by the program; these checks read them with the program's own readers so that a
// slip in the script (a mistyped vertex name, a wrong code page, a badly encoded
// factor, a point off the view) shows here rather than as a figure silently drawn to
// the corner of the picture or a profile that reads as garbage.

#include "core/base/cp1251.h"
#include "core/files/calibration.h"
#include "core/files/profile_file.h"
#include "core/files/scene_file.h"
#include "support/cases.h"
#include "support/example_viewer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <map>
#include <set>

using namespace derovar;

namespace {

using Name = std::array<std::int16_t, 3>;

const std::string kData = DEROVAR_DATA_SOURCE_DIR;
const std::string kScene = kData + "/default.obj_i";

// Number of vertices a row of this kind names (0 for a point row).
int vertex_count(std::int16_t kind) {
    if (kind == kNamedPoint) return 0;
    if (kind == kDot) return 1;
    if (kind == kLine) return 2;
    return 3;
}

Name vertex_name(const r_object& o, int k) {
    if (k == 0) return {o.x1, o.y1, o.z1};
    if (k == 1) return {o.x2, o.y2, o.z2};
    return {o.x3, o.y3, o.z3};
}

}  // namespace

TEST(DemoScene, EveryVertexNamesExactlyOnePoint) {
    a_pole_s objects;
    load_objects(objects, kScene);
    std::map<Name, int> points;
    for (const r_object& o : objects)
        if (o.kind == kNamedPoint) ++points[{o.x2, o.y2, o.z2}];

    std::set<int> kinds;
    for (const r_object& o : objects) {
        kinds.insert(o.kind);
        for (int k = 0; k < vertex_count(o.kind); ++k) {
            const Name n = vertex_name(o, k);
            const QString shown = pair_text(n[0]) + pair_text(n[1]) + pair_text(n[2]);
            ASSERT_EQ(points.count(n), 1u) << "vertex \"" << shown.toStdString() << "\" names no point";
            EXPECT_EQ(points[n], 1) << "more than one point is called \"" << shown.toStdString() << "\"";
        }
    }
    // Every row kind the table knows appears, so the demo shows each of them.
    EXPECT_EQ(kinds, (std::set<int>{kNamedPoint, kDot, kLine, kTriangle}));
}

TEST(DemoScene, LabelsReadBackInRussianAndPointsStayInView) {
    a_pole_s objects;
    load_objects(objects, kScene);
    std::set<std::string> labels;
    bool dashed_line = false;
    int nearest = 0, farthest = 0;
    for (const r_object& o : objects) {
        if (o.kind == kLine && o.z3 < 0) dashed_line = true;
        if (o.kind != kNamedPoint) continue;
        // The starting anaglyph view is about the example viewer's 345 x 283; the
        // default profile puts the eyes 2280 px away, and depths well inside that
        // keep parallax mild.
        EXPECT_GE(o.x1, 0);
        EXPECT_LT(o.x1, support::example::kWidth);
        EXPECT_GE(o.y1, 0);
        EXPECT_LT(o.y1, support::example::kHeight);
        EXPECT_LT(std::abs(o.z1), 400);
        nearest = std::min<int>(nearest, o.z1);
        farthest = std::max<int>(farthest, o.z1);
        if (o.z3 != 0)
            labels.insert((pair_text(o.x2) + pair_text(o.y2) + pair_text(o.z2) + pair_text(o.x3) + pair_text(o.y3))
                              .toStdString());
    }
    EXPECT_EQ(labels, (std::set<std::string>{"ближе     ", "экран     ", "дальше    "}));
    EXPECT_TRUE(dashed_line);
    EXPECT_LT(nearest, -50) << "nothing stands in front of the screen";
    EXPECT_GT(farthest, 50) << "nothing lies behind the screen";
}

TEST(DemoData, GuestProfileAndScreenScaleReadBack) {
    const std::vector<r_user> users = load_users(kData + "/users.set");
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(owner_name(users[0]).toStdString(), "гость");
    EXPECT_EQ(users[0].eye_distance, 6);
    EXPECT_EQ(users[0].screen_distance, 60u);
    EXPECT_EQ(users[0].vert_offset, 0);
    EXPECT_EQ(persp_factor_value(users[0]), 1.0);
    EXPECT_EQ(read_ppcm_file(kData + "/sett.set"), 38u);
}
