#include "cli/cli_run.h"
#include "core/files/profile_file.h"
#include "core/files/scene_file.h"
#include "support/scene_builder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

using namespace derovar;

namespace {

// Holds the paths of the scene, the profile file and the profile file with the bad factor; SetUp
// writes all three anew for each test, and they go with the temporary folder.
class SegmentsCli : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        scene_ = dir_.filePath("scene.obj_i").toStdString();
        // Points A (1, 1, 10) and B (31, 7, 12); a line A-B of size 5 spanning
        // depths 10..12; a dot at B of size 3; a dot at depth 3000, beyond D = 2280.
        using support::dot, support::line, support::point;
        save_objects({point("A", 1, 1, 10), point("B", 31, 7, 12), line("A", "B", 5), dot("B", 3),
                      point("C", 5, 5, 3000), dot("C", 1)},
                     scene_);

        // Profile 1 sees the screen from 60 cm, profile 0 from 100 cm.
        users_ = dir_.filePath("users.set").toStdString();
        r_user near_viewer, far_viewer;
        set_owner_name(far_viewer, QStringLiteral("far"));
        far_viewer.eye_distance = 6, far_viewer.screen_distance = 100;
        set_owner_name(near_viewer, QStringLiteral("near"));
        near_viewer.eye_distance = 6, near_viewer.screen_distance = 60;
        // The place in this list is the profile's number, so far is 0 and near is 1. The tests
        // depend on that order: --user 1 must match the plain options of args().
        save_users({far_viewer, near_viewer}, users_);
        // Profile 1 of this file has a factor no typed text gives.
        nan_users_ = dir_.filePath("nan.set").toStdString();
        // All but the factor is copied from near, a profile that the command accepts, so the
        // refusal can only be due to the factor.
        r_user nan_viewer = near_viewer;
        nan_viewer.persp_factor = {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F};
        save_users({far_viewer, nan_viewer}, nan_users_);
    }
    // Gives a complete command line with the geometry of profile 1, 6 cm and 60 cm, and puts the
    // extra words after it. As the scene and --eye are already in it, adding either once more
    // makes the cases with two scenes and with an option given twice.
    std::vector<std::string> args(std::initializer_list<std::string> extra) const {
        std::vector<std::string> v{"segments", scene_, "--eye", "6", "--screen", "60", "--ppcm", "38"};
        v.insert(v.end(), extra);
        return v;
    }
    QTemporaryDir dir_;
    std::string scene_, users_, nan_users_;
};

}  // namespace

TEST_F(SegmentsCli, PrintsTheSortedSegmentsOfTheScene) {
    const CliResult r = run(args({"--size", "345x283"}));
    EXPECT_EQ(r.status, 0) << r.err;
    // The line A-B covers depths 10, 11 and 12 and comes out as three segments, one for each
    // depth. Its 30 columns and 6 rows are shared evenly: x runs 1-11, 11-21, 21-31 and y runs
    // 1-3, 3-5, 5-7. The dot at B follows with depth 12 and size 3, so the depths never fall from
    // one row to the next. C is absent because 3000 is more than D = 60 x 38 = 2280.
    EXPECT_EQ(r.out,
              "2 1 11 0 1 3 0 10 0 5\n"
              "2 11 21 0 3 5 0 11 0 5\n"
              "2 21 31 0 5 7 0 12 12 5\n"
              "1 31 31 0 7 7 0 12 12 3\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(SegmentsCli, ProfileFromTheUsersFileGivesTheSameGeometry) {
    const CliResult plain = run(args({}));
    // --ppcm is still typed, as the command does not take it from a profile; the case 'missing
    // ppcm' below shows the error without it.
    const CliResult profile = run({"segments", scene_, "--users", users_, "--user", "1", "--ppcm", "38"});
    EXPECT_EQ(profile.status, 0) << profile.err;
    EXPECT_EQ(profile.out, plain.out);
    // Profile 0 (100 cm) at 38 ppcm gives D = 3800, which takes the far dot in.
    const CliResult first = run({"segments", scene_, "--users", users_, "--ppcm", "38"});
    EXPECT_EQ(first.status, 0) << first.err;
    // Only the end of a row is looked for: depth 3000 twice, then size 1, which together belong to
    // the dot at C alone.
    EXPECT_NE(first.out.find("3000 3000 1\n"), std::string::npos) << first.out;
}

TEST_F(SegmentsCli, ViewDistanceDecidesWhatIsDrawn) {
    // D = 60 x 100 = 6000 lets the point at depth 3000 in; it is the farthest.
    const CliResult r = run({"segments", scene_, "--eye", "6", "--screen", "60", "--ppcm", "100"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Both rows are sought as one text, so the dot at C must come directly after the dot at B, in
    // order of depth.
    EXPECT_NE(r.out.find("1 31 31 0 7 7 0 12 12 3\n1 5 5 0 5 5 0 3000 3000 1\n"), std::string::npos) << r.out;
}

TEST_F(SegmentsCli, BadCommandLinesAndFilesFailWithOneLine) {
    const std::string commands = "segments, render, compose, split, import, export, align, disparity";
    const struct {
        const char* desc;
        std::vector<std::string> args;
        int status;
        std::string err;  // the whole of it
    } cases[] = {
        {"no command",
         {},
         2,
         "usage: derovar-cli COMMAND [options], COMMAND one of " + commands + " (derovar-cli --help tells more)"},
        {"unknown command", {"draw"}, 2, "derovar-cli: unknown command 'draw', not one of " + commands},
        {"missing geometry",
         {"segments", scene_, "--eye", "6"},
         2,
         "derovar-cli segments: missing --screen CM: distance from the eyes to the screen (needed unless --users "
         "is given)"},
        {"missing ppcm",
         {"segments", scene_, "--users", users_},
         2,
         "derovar-cli segments: missing --ppcm N: screen pixels per centimetre"},
        {"profile and plain values",
         {"segments", scene_, "--users", users_, "--eye", "6", "--ppcm", "38"},
         2,
         "derovar-cli segments: --eye cannot be combined with --users"},
        {"profile without file", args({"--user", "1"}), 2, "derovar-cli segments: --user needs --users"},
        {"negative profile",
         {"segments", scene_, "--users", users_, "--user", "-1", "--ppcm", "38"},
         2,
         "derovar-cli segments: --user wants N (an integer from 0 to 2147483647), got '-1'"},
        {"no such profile",
         {"segments", scene_, "--users", users_, "--user", "2", "--ppcm", "38"},
         1,
         "derovar-cli segments: " + users_ + " has no profile 2 (it holds 2)"},
        {"profile with a NaN factor",
         {"segments", scene_, "--users", nan_users_, "--user", "1", "--ppcm", "38"},
         1,
         "derovar-cli segments: " + nan_users_ +
             ": profile 1: perspective factor 'NAN' is not a valid floating point "
             "value"},
        {"missing profile file",
         {"segments", scene_, "--users", users_ + ".gone", "--ppcm", "38"},
         1,
         "derovar-cli segments: " + users_ + ".gone: File not found"},
        {"unknown option", args({"--colour", "red"}), 2,
         "derovar-cli segments: unknown option --colour (--help lists the options)"},
        {"option without value", args({"--size"}), 2,
         "derovar-cli segments: --size needs a value WxH: size of the anaglyph view in pixels (default 0x0)"},
        {"option twice", args({"--eye", "7"}), 2, "derovar-cli segments: --eye given twice"},
        {"not a number", args({"--vert", "1.5"}), 2,
         "derovar-cli segments: --vert wants CM (an integer from -2147483648 to 2147483647), got '1.5'"},
        {"number out of range",
         {"segments", scene_, "--eye", "6", "--screen", "4294967296", "--ppcm", "38"},
         2,
         "derovar-cli segments: --screen wants CM (an integer from -2147483648 to 4294967295), got '4294967296'"},
        {"bad factor", args({"--persp", "x"}), 2,
         "derovar-cli segments: --persp wants F (a finite real number such as 0.5 or -1e-3), got 'x'"},
        {"infinite factor", args({"--persp", "-inf"}), 2,
         "derovar-cli segments: --persp wants F (a finite real number such as 0.5 or -1e-3), got '-inf'"},
        {"factor not a number", args({"--persp", "nan"}), 2,
         "derovar-cli segments: --persp wants F (a finite real number such as 0.5 or -1e-3), got 'nan'"},
        {"empty value", args({"--vert", ""}), 2,
         "derovar-cli segments: --vert wants CM: vertical offset of the eyes (default 0), got ''"},
        {"empty scene name",
         {"segments", "", "--eye", "6", "--screen", "60", "--ppcm", "38"},
         2,
         "derovar-cli segments: SCENE.obj_i wants the scene file, got ''"},
        {"bad switch value", args({"--perspective-pens", "2"}), 2,
         "derovar-cli segments: --perspective-pens wants 0|1 (an integer from 0 to 1), got '2'"},
        {"bad size", args({"--size", "345"}), 2,
         "derovar-cli segments: --size wants WxH (two integers from 1 to 2147483647), got '345'"},
        {"size without area", args({"--size", "10x0"}), 2,
         "derovar-cli segments: --size wants WxH (two integers from 1 to 2147483647), got '10x0'"},
        {"no scene",
         {"segments", "--eye", "6", "--screen", "60", "--ppcm", "38"},
         2,
         "derovar-cli segments: wants 1 argument (SCENE.obj_i), got 0"},
        {"two scenes", args({scene_}), 2, "derovar-cli segments: wants 1 argument (SCENE.obj_i), got 2"},
        {"missing file",
         {"segments", "/nonexistent/dir/x.obj_i", "--eye", "6", "--screen", "60", "--ppcm", "38"},
         1,
         "derovar-cli segments: /nonexistent/dir/x.obj_i: folder /nonexistent does not exist"},
    };
    for (const auto& c : cases) {
        const CliResult r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.desc;
        EXPECT_EQ(r.err, c.err + "\n") << c.desc;
        EXPECT_EQ(r.out, "") << c.desc;
    }
}

TEST_F(SegmentsCli, AnOutputThatCannotBeWrittenIsFailedWork) {
    std::ostringstream out, err;
    // With badbit set every insertion fails at once, as on a closed pipe or a full disk. The
    // command line and the scene are good, so status 1 can only come from the command checking its
    // output stream. 'standard output' stands in the message where other errors name a file.
    out.setstate(std::ios::badbit);
    EXPECT_EQ(cli::run_cli(args({}), out, err), 1);
    EXPECT_EQ(err.str(), "derovar-cli segments: standard output: cannot be written\n");
}
