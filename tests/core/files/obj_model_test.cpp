/*
 * Feeds short OBJ texts through parse_obj and then obj_to_scene and compares the rows, or the
 * message of the refusal, with what is written out here. A scene lists its points first, named in
 * order from "00", and then the figures in the order of the statements, so the tests compare whole
 * vectors or index rows by position. The first group turns fitting off so that coordinates can be
 * followed by eye; the second works through fitting, rounding and extreme numbers; the last covers
 * refusals and limits. Tables drive the repetitive cases, and a test stands alone where it needs
 * its own options, random input or a model built by hand.
 */
#include "core/files/obj_model.h"

#include "core/base/cp1251.h"
#include "support/cases.h"
#include "support/error_text.h"
#include "support/scene_builder.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace derovar;

namespace {

using support::kBlank;
using support::PrintTo;

// Rows as an import writes them: points without a label whose four further
// characters are blanks, figures whose unused name slots are blank.
r_object pt(const char* name, int x, int y, int z) { return support::label(name, x, y, z, 0, QString()); }
// The default size of 1 matches what an import gives when the options leave the pen alone, so
// tables name a size nowhere and the one test that sets a pen checks z3 itself.
r_object ln(const char* a, const char* b, int size = 1) { return support::line(a, b, size, kBlank); }
r_object dt(const char* a, int size = 1) { return support::dot(a, size, kBlank); }
r_object tri(const char* a, const char* b, const char* c) { return support::triangle(a, b, c); }

// Sets just these two options and leaves scale, offset, pen and dashes at their defaults. The
// faces flag decides what a face turns into: its edges as lines when false, a fan of triangles
// when true.
ImportOptions unfitted(bool faces = false) {
    ImportOptions o;
    o.fit = false;
    o.faces = faces;
    return o;
}

// Joins the two stages, so a refusal from either one comes out of this call and error_text can
// wrap it whole.
a_pole_s import_text(const std::string& text, const ImportOptions& o) { return obj_to_scene(parse_obj(text), o); }

// --- Models and the rows they give (no fitting: a vertex (X, Y, Z) is the point (X, -Y, -Z)) ---

struct ModelCase {
    // Keep it to letters, digits and underscores and distinct within its table, as GoogleTest
    // demands of the names of parameterised cases.
    const char* desc;
    std::string obj;
    bool faces;
    // The complete scene in order: points by their place in the file, then figures by statement.
    a_pole_s rows;
};

class ObjImport : public testing::TestWithParam<ModelCase> {};

// Compares the scene as one vector, so an extra, missing or misplaced row fails just as a wrong
// coordinate does.
TEST_P(ObjImport, GivesItsRows) {
    const ModelCase& c = GetParam();
    EXPECT_EQ(import_text(c.obj, unfitted(c.faces)), c.rows);
}

// Six faces of four edges name 24 edges, and each edge belongs to two faces, often in opposite
// directions. That makes the cube a test of edge sharing: 12 lines must remain.
const std::string kCube =
    "# a cube of side 2\n"
    "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
    "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
    "f 1 2 3 4\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";

// Names count from zero while OBJ indices count from one, so "00" is vertex 1. Its (-1, -1, -1)
// becomes (-1, 1, 1), as Y and Z change sign.
const a_pole_s kCubePoints = {pt("00", -1, 1, 1),  pt("01", 1, 1, 1),  pt("02", 1, -1, 1),  pt("03", -1, -1, 1),
                              pt("04", -1, 1, -1), pt("05", 1, 1, -1), pt("06", 1, -1, -1), pt("07", -1, -1, -1)};

// Takes the rows by value, so the copy grows and the constant kCubePoints can serve both cube
// cases.
a_pole_s with(a_pole_s rows, const a_pole_s& more) {
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

// Order matters in these rows. In the wireframe the face 1 2 6 5 adds 01-05 and 04-00 alone,
// because 1-2 and 6-5 were drawn by earlier faces, the latter the other way round. A polyline also
// counts as drawing an edge: after "l 1 2" the face 1 2 3 starts with 01-02, yet a later "l 1 3"
// is drawn again. Names follow the file and not the first use, so "l 4 2" gives 01-00. In the fan
// of "f 1 2 2 3" the triangle 1 2 2 falls away and 1 2 3 stays.
INSTANTIATE_TEST_SUITE_P(
    Table, ObjImport,
    testing::Values(
        ModelCase{"cube_wireframe_has_each_of_its_12_edges_once", kCube, false,
                  with(kCubePoints, {ln("00", "01"), ln("01", "02"), ln("02", "03"), ln("03", "00"), ln("04", "05"),
                                     ln("05", "06"), ln("06", "07"), ln("07", "04"), ln("01", "05"), ln("04", "00"),
                                     ln("02", "06"), ln("03", "07")})},
        ModelCase{"cube_faces_are_two_triangles_each", kCube, true,
                  with(kCubePoints,
                       {tri("00", "01", "02"), tri("00", "02", "03"), tri("04", "05", "06"), tri("04", "06", "07"),
                        tri("00", "01", "05"), tri("00", "05", "04"), tri("01", "02", "06"), tri("01", "06", "05"),
                        tri("02", "03", "07"), tri("02", "07", "06"), tri("03", "00", "04"), tri("03", "04", "07")})},
        ModelCase{"triangle_fan_from_the_first_vertex",
                  "v 0 0 0\nv 10 0 0\nv 10 10 0\nv 0 10 0\nv -10 5 0\nf 1 2 3 4 5\n",
                  true,
                  {pt("00", 0, 0, 0), pt("01", 10, 0, 0), pt("02", 10, -10, 0), pt("03", 0, -10, 0),
                   pt("04", -10, -5, 0), tri("00", "01", "02"), tri("00", "02", "03"), tri("00", "03", "04")}},
        ModelCase{"polyline_joins_consecutive_vertices_and_stays_open",
                  "v 1 2 3\nv 4 5 6\nv 7 8 9\nl 1 2 3\n",
                  false,
                  {pt("00", 1, -2, -3), pt("01", 4, -5, -6), pt("02", 7, -8, -9), ln("00", "01"), ln("01", "02")}},
        ModelCase{
            "faces_with_texture_and_normal_indices",
            "v 0 0 0\nv 5 0 0\nv 0 5 0\nvt 0 0\nvn 0 0 1\nf 1/1/1 2/1/1 3//1\n",
            false,
            {pt("00", 0, 0, 0), pt("01", 5, 0, 0), pt("02", 0, -5, 0), ln("00", "01"), ln("01", "02"), ln("02", "00")}},
        ModelCase{"negative_indices_count_back_from_the_last_vertex_read",
                  "v 1 0 0\nv 2 0 0\nl -2 -1\nv 3 0 0\nl -1 -2\n",
                  false,
                  {pt("00", 1, 0, 0), pt("01", 2, 0, 0), pt("02", 3, 0, 0), ln("00", "01"), ln("02", "01")}},
        ModelCase{"a_face_edge_is_drawn_once_and_polylines_as_written",
                  "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nl 1 2\nf 1 2 3\nf 3 4 1\nl 1 3\n",
                  false,
                  {pt("00", 0, 0, 0), pt("01", 1, 0, 0), pt("02", 1, -1, 0), pt("03", 0, -1, 0), ln("00", "01"),
                   ln("01", "02"), ln("02", "00"), ln("02", "03"), ln("03", "00"), ln("00", "02")}},
        ModelCase{"unused_vertices_are_left_out_and_names_stay_dense",
                  "v 9 9 9\nv 1 1 1\nv 8 8 8\nv 2 2 2\nv 7 7 7\nl 4 2\n",
                  false,
                  {pt("00", 1, -1, -1), pt("01", 2, -2, -2), ln("01", "00")}},
        ModelCase{"points_and_zero_length_lines_as_written_and_degenerate_faces_draw_nothing",
                  "v 1 1 1\nv 2 2 2\nv 3 3 3\nv 4 4 4\np 1 2 1\nl 3 3 2 2\nf 4 4 4\n",
                  false,
                  {pt("00", 1, -1, -1), pt("01", 2, -2, -2), pt("02", 3, -3, -3), dt("00"), dt("01"), dt("00"),
                   ln("02", "02"), ln("02", "01"), ln("01", "01")}},
        ModelCase{"a_model_of_one_zero_length_line", "v 1 1 1\nl 1 1\n", false, {pt("00", 1, -1, -1), ln("00", "00")}},
        ModelCase{"a_zero_length_line_between_two_vertices_at_one_place",
                  "v 1 1 1\nv 1 1 1\nl 1 2\n",
                  false,
                  {pt("00", 1, -1, -1), pt("01", 1, -1, -1), ln("00", "01")}},
        ModelCase{"degenerate_triangles_of_a_fan_are_left_out_with_the_vertices_only_they_use",
                  "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 5 5 5\nf 1 2 2 3\nf 1 4 1\n",
                  true,
                  {pt("00", 0, 0, 0), pt("01", 1, 0, 0), pt("02", 0, -1, 0), tri("00", "01", "02")}},
        ModelCase{"comments_groups_materials_tabs_crlf_and_a_byte_order_mark",
                  "\xEF\xBB\xBFmtllib a.mtl\r\no thing\r\n\tv\t1  2\t3 # first\r\nv +4 5e0 -6.5 1 # a weight\r\n"
                  "v 0 0 0 0.5 0.5 0.5\r\ng side\r\nusemtl red\r\ns off\r\n\r\nl 1 2 3\r\n",
                  false,
                  {pt("00", 1, -2, -3), pt("01", 4, -5, 7), pt("02", 0, 0, 0), ln("00", "01"), ln("01", "02")}},
        ModelCase{"colours_after_the_coordinates_whatever_they_hold",
                  "v 1 2 3 nan nan nan\nv 4 5 6 1 0.5 0 1\nv 7 8 9 -inf 1e999 red\nl 1 2 3\n",
                  false,
                  {pt("00", 1, -2, -3), pt("01", 4, -5, -6), pt("02", 7, -8, -9), ln("00", "01"), ln("01", "02")}},
        ModelCase{"a_backslash_at_the_end_continues_the_statement_but_not_a_comment",
                  "v 1 \\\n2 3\nv 4 5\\\r\n  6\r\n# C:\\models\\\nl 1 \\\n\\\n 2\nl 2 1 \\",
                  false,
                  {pt("00", 1, -2, -3), pt("01", 4, -5, -6), ln("00", "01"), ln("01", "00")}}),
    support::case_name);

// One pen value serves both kinds of figure: a dashed line stores it negated in z3, while a dot
// keeps it positive even with dashes on.
TEST(ObjImport, LineWidthAndDashesGoToLinesAndDotSizesToDots) {
    ImportOptions o = unfitted();
    o.pen = 3;
    o.dashed = true;
    o.time = 46000.5;
    const a_pole_s rows = import_text("v 1 1 1\nv 2 2 2\nl 1 2\np 1\n", o);
    // Two points, the line and the dot, in that order. The check has to stop the test, since the
    // lines below index up to rows[3].
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2].z3, -3);
    EXPECT_EQ(rows[3].z3, 3);
    // The time goes to every row, points included, not just to the figures.
    for (const r_object& r : rows) EXPECT_EQ(r.time, 46000.5);
}

// Walks through every index below the capacity, so a single bad or repeated name anywhere in the
// range is reported with its number.
TEST(ObjImport, NamesAreDistinctPrintableTwoCharacterNamesUpToTheCapacity) {
    const std::size_t n = import_name_capacity();
    EXPECT_GE(n, 40000u);  // the largest models the program is meant to take
    std::set<std::int16_t> codes;
    for (std::size_t k = 0; k < n; ++k) {
        const QString text = pair_text(import_name_code(k));
        for (const QChar c : text) {
            // 0xAD is the soft hyphen, a character that is normally invisible, so two names
            // differing by it would look alike on the screen.
            EXPECT_TRUE(c.isPrint() && !c.isSpace() && c.unicode() != 0xAD) << k;
            // Goes from the character to its cp1251 byte and back. A character without a byte of
            // its own could not return unchanged.
            EXPECT_EQ(cp1251_char(cp1251_byte(c)), c) << k;  // the table keeps it as it is
        }
        codes.insert(import_name_code(k));
    }
    // A set drops repeats, so its size equals n just when no two indices share a code.
    EXPECT_EQ(codes.size(), n);
}

// --- Fitting ---

struct FitCase {
    const char* desc;
    // Passed as they are, with fitting on unless the case turns it off.
    ImportOptions options;
    a_pole_s points;  // of the two vertices (-1, -1, -1) and (1, 1, 1) joined by a line
};

// Starts from the default options, so a case names just what it changes and fitting stays on
// unless it says otherwise.
ImportOptions opts(std::function<void(ImportOptions&)> set) {
    ImportOptions o;
    set(o);
    return o;
}

class ObjFit : public testing::TestWithParam<FitCase> {};

TEST_P(ObjFit, PlacesTheModel) {
    const FitCase& c = GetParam();
    a_pole_s rows = import_text("v -1 -1 -1\nv 1 1 1\nl 1 2\n", c.options);
    // The line is the last row, after both points. It is the same in every case, so it is dropped
    // and the tables list points alone.
    rows.pop_back();
    EXPECT_EQ(rows, c.points);
}

// By default x is 172.5 -/+ 113.2, that is 59.3 and 285.7, giving 59 and 286; y is 141.5 +/-
// 113.2, giving 255 and 28. In the 1000 x 100 view the usable 80 rows over a height of 2 set the
// factor of 40, around the centre (500, 50). A scale of 10 gives 162.5 and 182.5 in x, which round
// to 163 and 183. With a given depth the scale acts on x and y alone: 50 is spanned as 25 and -25.
INSTANTIATE_TEST_SUITE_P(Table, ObjFit,
                         testing::Values(
                             // 345 x 283 less a tenth on each side is 276 x 226.4, so the scale is 113.2
                             // and the centre (172.5, 141.5); depth takes the same factor, as its 226.4
                             // stay within the 228 of the default span.
                             FitCase{"default_fills_the_design_view_less_the_margin_in_proportion",
                                     {},
                                     {pt("00", 59, 255, 113), pt("01", 286, 28, -113)}},
                             // The factor of 40 would span 80 in depth: compressed to the span of 10.
                             FitCase{"a_model_deeper_than_the_depth_span_is_compressed_to_it",
                                     opts([](auto& o) { o.width = 1000, o.height = 100, o.depth = 10; }),
                                     {pt("00", 460, 90, 5), pt("01", 540, 10, -5)}},
                             FitCase{"a_given_depth_is_spanned_exactly",
                                     opts([](auto& o) { o.depth = 400, o.depth_given = true; }),
                                     {pt("00", 59, 255, 200), pt("01", 286, 28, -200)}},
                             FitCase{"scale_replaces_the_fitted_factors_and_keeps_the_centre",
                                     opts([](auto& o) { o.scale = 10; }),
                                     {pt("00", 163, 152, 10), pt("01", 183, 132, -10)}},
                             FitCase{"scale_with_a_given_depth",
                                     opts([](auto& o) { o.scale = 10, o.depth_given = true, o.depth = 50; }),
                                     {pt("00", 163, 152, 25), pt("01", 183, 132, -25)}},
                             FitCase{"offset_moves_the_centre",
                                     opts([](auto& o) {
                                         // The offset takes the place of the view's centre, while
                                         // the fitted scale stays 113.2: x runs from -113.2 to
                                         // 113.2 and z from 500 + 113.2 to 500 - 113.2.
                                         o.offset = {{0, 0, 500}};
                                     }),
                                     {pt("00", -113, 113, 613), pt("01", 113, -113, 387)}},
                             FitCase{"no_fit_scale_and_offset",
                                     opts([](auto& o) {
                                         // The scale applies before the offset: x is 10 - 2.5 =
                                         // 7.5, rounded to 8, and 12.5, rounded to 13. Scaling the
                                         // offset as well would put x near 25.
                                         o.fit = false, o.scale = 2.5, o.offset = {{10, 20, 30}};
                                     }),
                                     {pt("00", 8, 23, 33), pt("01", 13, 18, 28)}},
                             FitCase{"no_fit_clamps_to_16_bits",
                                     opts([](auto& o) { o.fit = false, o.scale = 1e300; }),
                                     {pt("00", -32768, 32767, 32767), pt("01", 32767, -32768, -32768)}}),
                         support::case_name);

// Each coordinate is chosen so that rounding through a double, rounding halves to even or rounding
// halves upwards would give another integer somewhere.
TEST(ObjFit, RoundsFromTheValueWrittenHalvesAwayFromZero) {
    const a_pole_s rows = import_text(
        "v 0.5 -0.5 2.49\nv -2.5 1.5 -0.51\n"
        // The nearest doubles of these are 141.5 and -141.5, halves that would round away from 141.
        "v 141.4999999999999986 1.4149999999999999986e2 -1414999999999999986e-16\nf 1 2 3\n",
        unfitted());
    // The sign changes before rounding is seen: Y of -0.5 becomes 0.5 and then 1, and Z of 2.49
    // becomes -2.49 and then -2.
    EXPECT_EQ(rows[0], pt("00", 1, 1, -2));
    // Negative halves move away from zero too: -2.5 gives -3, and Y of 1.5 becomes -1.5 and then
    // -2. Z of -0.51 becomes 0.51 and then 1.
    EXPECT_EQ(rows[1], pt("01", -3, -2, 1));
    // One magnitude in three spellings: plain, with a positive exponent, and as whole digits with
    // e-16. All must stay below the half and give 141.
    EXPECT_EQ(rows[2], pt("02", 141, -141, 141));
}

// Numbers of up to 19 digits take a quick exact way, the others the library's:
// both must give the long double nearest to the text.
TEST(ObjFit, CoordinatesReadAsTheLibraryReadsThemToLongDouble) {
    // Hand-picked forms: signs, a bare point at either end, leading zeros, both cases of the
    // exponent letter. The longest runs of nines have 19 and 20 digits, on both sides of the quick
    // way's limit. 1e27 is the largest power of ten that a 64-bit mantissa holds exactly, since
    // 5^27 is below 2^64 and 5^28 is above it; 1e28 is the first beyond.
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "+3",
                                      "5.",
                                      ".5",
                                      "007.250",
                                      "1e27",
                                      "1e-27",
                                      "1.5E+3",
                                      "-2.5e-3",
                                      "1e28",
                                      "123456789.0123456789",
                                      "9999999999999999999",
                                      "99999999999999999999",
                                      "0.1",
                                      "-0.3333333333333333333"};
    // The seed is fixed and the standard fixes this generator's sequence, so a failing number
    // turns up again on the next run.
    std::mt19937_64 random(7);
    for (int i = 0; i < 2000; ++i) {
        // The remainder is below 10^19, so a text has at most 19 digits.
        std::string t = std::to_string(random() % 10'000'000'000'000'000'000ULL);
        // The position runs from 0 to the length inclusive, so the point may also stand before the
        // first digit or after the last, as in ".5" and "5.".
        t.insert(random() % (t.size() + 1), ".");
        // Gives exponents from -30 to 30. The cast comes before the subtraction because an
        // unsigned remainder below 30 would wrap round instead of going negative.
        if (random() % 2 != 0) t += "e" + std::to_string(static_cast<int>(random() % 61) - 30);
        texts.push_back(random() % 2 != 0 ? "-" + t : t);
    }
    for (const std::string& t : texts) {
        // The number ends the line and the line the text, with nothing after it in
        // memory, as in a piece of a file read: a reader that looked on for a
        // terminating zero would run past it.
        const std::string line = "v 0 0 " + t + "\n";
        // A std::string keeps a zero behind its characters, which would hide such a reader. The
        // vector's storage holds the newline as its last element.
        const std::vector<char> piece(line.begin(), line.end());
        const ObjModel m = parse_obj(std::string_view(piece.data(), piece.size()));
        // std::from_chars does not accept a leading plus, which the OBJ reader does, so the
        // reference value is read without it. A minus is fine for both.
        const std::string c = t[0] == '+' ? t.substr(1) : t;
        long double expected = 0;
        ASSERT_EQ(std::from_chars(c.data(), c.data() + c.size(), expected).ec, std::errc()) << t;
        // The model keeps the coordinate as written; the change of sign for Y and Z belongs to
        // obj_to_scene.
        EXPECT_EQ(m.vertices[0][2], expected) << t;
        // Zero and minus zero compare equal, so "-0" needs its sign checked separately.
        EXPECT_EQ(std::signbit(m.vertices[0][2]), std::signbit(expected)) << t;
    }
}

// The width of 3.4e308 is beyond the largest double, about 1.8e308, although both ends are finite.
// Subtracting them as doubles would give infinity and a scale of zero.
TEST(ObjFit, ExtremeButFiniteCoordinatesStillFit) {
    // An even view, so that no result lies on a half: 344 x 284 less the margin is
    // 275.2 x 227.2 around (172, 142). The scale, 275.2 / 3.4e308, gives the depth
    // of 1e308 about 81 units.
    const a_pole_s rows = import_text("v -1.7e308 -1e-300 0\nv 1.7e308 1e-300 0\nv 0 0 1e308\nf 1 2 3\n",
                                      opts([](auto& o) { o.width = 344, o.height = 284; }));
    // x is 172 - 137.6 = 34.4. The depth of about 80.9 is centred on zero, so z = 0 lies at +40.5
    // less a little (40.47), and rounds to 40. The y of 1e-300 vanishes against the scale and
    // leaves the centre row, 142.
    EXPECT_EQ(rows[0], pt("00", 34, 142, 40));
    EXPECT_EQ(rows[1], pt("01", 310, 142, 40));
    // The far vertex has x = 0, the middle of the model, so it lands on 172, and its large Z turns
    // into the negative end of the depth.
    EXPECT_EQ(rows[2], pt("02", 172, 142, -40));
}

// --- What is refused ---

struct RefusedCase {
    const char* desc;
    std::string obj;
    // The full message, compared character for character, so rewording one in the importer means
    // changing it here.
    std::string error;
};

class ObjRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(ObjRefused, WithAMessage) {
    const RefusedCase& c = GetParam();
    // Runs both stages with default options, so a case need not say which stage refuses it.
    EXPECT_EQ(error_text([&] { obj_to_scene(parse_obj(c.obj), {}); }), c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ObjRefused,
    testing::Values(
        RefusedCase{"empty_file", "", "the model has no point, line or face to import (0 vertices, 0 elements)"},
        RefusedCase{"vertices_only", "v 1 2 3\nv 4 5 6\n",
                    "the model has no point, line or face to import (2 vertices, 0 elements)"},
        RefusedCase{"too_few_coordinates", "v 1 1 1\nv 1 2\n",
                    "line 2: v wants 3 coordinates and at most 4 more values (a weight or a colour), got 2"},
        RefusedCase{"too_many_values", "v 1 2 3 4 5 6 7 8\n",
                    "line 1: v wants 3 coordinates and at most 4 more values (a weight or a colour), got 8"},
        RefusedCase{"continued_statement_named_by_its_first_line", "v 0 0 0\nv 1 \\\n1 x\n",
                    "line 2: coordinate 'x' is not a number"},
        RefusedCase{"degenerate_faces_only", "v 1 1 1\nv 2 2 2\nf 1 1 1\nf 2 2 2 2\n",
                    "nothing to import: no face of the model joins two different vertices (2 vertices, 2 elements)"},
        RefusedCase{"nan", "v 1 2 nan\n", "line 1: coordinate 'nan' is not a finite number"},
        RefusedCase{"infinity", "v 1 -inf 2\n", "line 1: coordinate '-inf' is not a finite number"},
        RefusedCase{"beyond_double", "v 1e999 0 0\n", "line 1: coordinate '1e999' is out of range"},
        RefusedCase{"not_a_number", "\n\nv 1 2 3x\n", "line 3: coordinate '3x' is not a number"},
        RefusedCase{"index_beyond_the_vertices_so_far", "v 0 0 0\nl 1 2\nv 1 1 1\n",
                    "line 2: vertex '2' does not exist (1 vertices so far)"},
        RefusedCase{"index_zero", "v 0 0 0\nv 1 1 1\nl 0 1\n", "line 3: vertex '0' does not exist (2 vertices so far)"},
        RefusedCase{"negative_index_before_the_first", "v 0 0 0\nv 1 1 1\nl -1 -3\n",
                    "line 3: vertex '-3' does not exist (2 vertices so far)"},
        RefusedCase{"huge_index", "v 0 0 0\np 99999999999999999999\n",
                    "line 2: vertex reference '99999999999999999999' is not valid"},
        RefusedCase{"bad_texture_index", "v 0 0 0\np 1/a\n", "line 2: vertex reference '1/a' is not valid"},
        RefusedCase{"four_parts", "v 0 0 0\np 1/1/1/1\n", "line 2: vertex reference '1/1/1/1' is not valid"},
        RefusedCase{"face_of_two", "v 0 0 0\nv 1 1 1\nf 1 2\n", "line 3: a face needs at least 3 vertices, got 2"},
        RefusedCase{"line_of_one", "v 0 0 0\nl 1\n", "line 2: a polyline needs at least 2 vertices, got 1"},
        RefusedCase{"unknown_statement_quoted_printably", std::string("\x89PNG\r\n\x1a\n", 8),
                    "line 1: unknown statement '?PNG'"}),
    support::case_name);

// The limits that keep memory bounded, made small so that a few lines pass them.
TEST(ObjRefused, BeyondTheLimitsWithTheLine) {
    EXPECT_EQ(error_text([] { parse_obj("v 0 0 0\nv 0 0 0\nv 0 0 0\n", {.max_vertices = 2}); }),
              "line 3: more than 2 vertices");
    EXPECT_EQ(error_text([] { parse_obj("v 0 0 0\nv 1 1 1\nl 1 2\nl 2 1\n", {.max_indices = 3}); }),
              "line 4: more than 3 vertex references");
    // The first line has 7 characters and passes; the second has 10, counting its run of spaces.
    EXPECT_EQ(error_text([] { parse_obj("v 0 0 0\nv 1    1 1\n", {.max_line_length = 8}); }),
              "line 2: longer than 8 characters");
    // The two pieces have 5 and 3 characters, neither over the limit alone. The length is
    // therefore counted across the whole continued statement, and the error names its first line.
    EXPECT_EQ(error_text([] { parse_obj("v 0 0 0\nv 1 \\\n1 1\n", {.max_line_length = 8}); }),
              "line 2: longer than 8 characters");
}

// As they come at the end of a piece of a file read, with nothing after their
// line in memory: a reader that looked on for a terminating zero would run past.
TEST(ObjRefused, NumbersThatEndAPieceOfTheFile) {
    const struct {
        const char* text;
        // The end of the message, following the quoted coordinate.
        const char* why;
    } cases[] = {{"nan", "is not a finite number"},
                 {"-infinity", "is not a finite number"},
                 {"1e99999", "is out of range"},
                 {"0x1p3", "is not a number"},
                 {"1.5.5", "is not a number"}};
    // Covers each way a number can fail at the very end of the data: a special value, an overflow,
    // a hexadecimal form and characters left over after a valid beginning.
    for (const auto& c : cases) {
        const std::string line = std::string("v 0 0 ") + c.text + "\n";
        const std::vector<char> piece(line.begin(), line.end());
        EXPECT_EQ(error_text([&] { parse_obj(std::string_view(piece.data(), piece.size())); }),
                  "line 1: coordinate '" + std::string(c.text) + "' " + c.why);
    }
}

// A scale too small for the model: its shape would be lost.
TEST(ObjRefused, VerticesApartThatLandOnOnePoint) {
    // Every coordinate lies within 0.3 of zero, so all three vertices round to the origin.
    // Vertices that already share one place in the model are a different matter: the table above
    // accepts a line between two such vertices.
    EXPECT_EQ(error_text([] { import_text("v 0 0 0\nv 0.2 0.1 0\nv 0 0 -0.3\nf 1 2 3\n", unfitted()); }),
              "all 3 vertices of the model land on one point (0, 0, 0)");
}

TEST(ObjRefused, MoreVerticesThanNamesSaysHowManyItHasAndHowManyFit) {
    // Built by hand instead of parsed, since the limit on names is enforced in obj_to_scene.
    ObjModel m;
    const std::size_t n = import_name_capacity() + 1;
    // The x values differ, so the fitted model is spread across the view and is not refused for
    // landing on one point.
    for (std::size_t i = 0; i < n; ++i) m.vertices.push_back({static_cast<double>(i), 0, 0});
    // One element that covers all n entries of the index list, starting at entry 0.
    m.elements.push_back({ObjModel::Type::Points, 0, static_cast<std::uint32_t>(n)});
    for (std::size_t i = 0; i < n; ++i) m.indices.push_back(static_cast<std::uint32_t>(i));
    EXPECT_EQ(error_text([&] { obj_to_scene(m, {}); }), "the model uses " + std::to_string(n) + " vertices, but only " +
                                                            std::to_string(n - 1) +
                                                            " fit: points are named with two characters");
    // The index and the element's count must shrink together, or the element would reach past the
    // end of the list. The last vertex stays in the model but is now unused, so it takes no name.
    m.indices.pop_back();
    m.elements.back().count -= 1;
    // One point and one dot for each of the n - 1 vertices still in use.
    EXPECT_EQ(obj_to_scene(m, {}).size(), 2 * (n - 1));  // a full house is fine
}

}  // namespace
