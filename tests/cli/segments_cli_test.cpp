#include "cli/commands.h"
#include "core/files/profile_file.h"
#include "core/files/scene_file.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

using namespace derovar;

namespace {

struct CliResult {
    int status;
    std::string out, err;
};

CliResult run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = cli::run_cli(args, out, err);
    return {status, out.str(), err.str()};
}

class SegmentsCli : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        scene_ = dir_.filePath("scene.obj_i").toStdString();
        // Points A (1, 1, 10) and B (31, 7, 12); a line A-B of size 5 spanning
        // depths 10..12; a dot at B of size 3; a dot at depth 3000, beyond D = 2280.
        r_object a, b, line, dot, far_point, far_dot;
        a.kind = 0, a.x1 = 1, a.y1 = 1, a.z1 = 10, a.x2 = 65, a.z3 = 0;
        b.kind = 0, b.x1 = 31, b.y1 = 7, b.z1 = 12, b.x2 = 66, b.z3 = 0;
        line.kind = 2, line.x1 = 65, line.x2 = 66, line.z3 = 5;
        dot.kind = 1, dot.x1 = 66, dot.z3 = 3;
        far_point.kind = 0, far_point.x1 = 5, far_point.y1 = 5, far_point.z1 = 3000, far_point.x2 = 67;
        far_dot.kind = 1, far_dot.x1 = 67, far_dot.z3 = 1;
        save_objects({a, b, line, dot, far_point, far_dot}, scene_);

        // Profile 1 sees the screen from 60 cm, profile 0 from 100 cm.
        users_ = dir_.filePath("users.set").toStdString();
        r_user near_viewer, far_viewer;
        set_owner_name(far_viewer, QStringLiteral("far"));
        far_viewer.eye_distance = 6, far_viewer.screen_distance = 100;
        set_owner_name(near_viewer, QStringLiteral("near"));
        near_viewer.eye_distance = 6, near_viewer.screen_distance = 60;
        save_users({far_viewer, near_viewer}, users_);
    }
    std::vector<std::string> args(std::initializer_list<std::string> extra) const {
        std::vector<std::string> v{"segments", scene_, "--eye", "6", "--screen", "60", "--ppcm", "38"};
        v.insert(v.end(), extra);
        return v;
    }
    QTemporaryDir dir_;
    std::string scene_, users_;
};

}  // namespace

TEST_F(SegmentsCli, PrintsTheSortedSegmentsOfTheScene) {
    const CliResult r = run(args({"--size", "345x283"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "2 1 11 0 1 3 0 10 0 5\n"
              "2 11 21 0 3 5 0 11 0 5\n"
              "2 21 31 0 5 7 0 12 12 5\n"
              "1 31 31 0 7 7 0 12 12 3\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(SegmentsCli, ProfileFromTheUsersFileGivesTheSameGeometry) {
    const CliResult plain = run(args({}));
    const CliResult profile = run({"segments", scene_, "--users", users_, "--user", "1", "--ppcm", "38"});
    EXPECT_EQ(profile.status, 0) << profile.err;
    EXPECT_EQ(profile.out, plain.out);
    // Profile 0 (100 cm) at 38 ppcm gives D = 3800, which takes the far dot in.
    const CliResult first = run({"segments", scene_, "--users", users_, "--ppcm", "38"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find("3000 3000 1\n"), std::string::npos) << first.out;
}

TEST_F(SegmentsCli, ViewDistanceDecidesWhatIsDrawn) {
    // D = 60 x 100 = 6000 lets the point at depth 3000 in; it is the farthest.
    const CliResult r = run({"segments", scene_, "--eye", "6", "--screen", "60", "--ppcm", "100"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("1 31 31 0 7 7 0 12 12 3\n1 5 5 0 5 5 0 3000 3000 1\n"), std::string::npos) << r.out;
}

TEST_F(SegmentsCli, BadCommandLinesAndFilesFailWithOneLine) {
    const struct {
        const char* desc;
        std::vector<std::string> args;
        int status;
        std::string err_part;
    } cases[] = {
        {"no command", {}, 2, "usage: derovar-cli"},
        {"unknown command", {"draw"}, 2, "unknown command 'draw'"},
        {"missing geometry", {"segments", scene_, "--eye", "6"}, 2, "missing --screen"},
        {"profile and plain values", {"segments", scene_, "--users", users_, "--eye", "6", "--ppcm", "38"}, 2,
         "--eye cannot be combined with --users"},
        {"no such profile", {"segments", scene_, "--users", users_, "--user", "2", "--ppcm", "38"}, 1,
         "has no profile 2 (it holds 2)"},
        {"missing profile file", {"segments", scene_, "--users", users_ + ".gone", "--ppcm", "38"}, 1,
         "users.set.gone: File not found"},
        {"unknown option", args({"--colour", "red"}), 2, "unknown option --colour"},
        {"option without value", args({"--size"}), 2, "needs a value"},
        {"not a number", args({"--vert", "1.5"}), 1, "'1.5' is not a valid integer value"},
        {"bad factor", args({"--persp", "x"}), 1, "'x' is not a valid floating point value"},
        {"bad size", args({"--size", "345"}), 2, "--size wants WxH"},
        {"no scene", {"segments", "--eye", "6", "--screen", "60", "--ppcm", "38"}, 2, "exactly one scene file"},
        {"missing file",
         {"segments", "/nonexistent/dir/x.obj_i", "--eye", "6", "--screen", "60", "--ppcm", "38"},
         1,
         "/nonexistent/dir/x.obj_i: Invalid filename"},
    };
    for (const auto& c : cases) {
        const CliResult r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.desc;
        EXPECT_NE(r.err.find(c.err_part), std::string::npos) << c.desc << ": " << r.err;
        if (!c.args.empty()) {
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.desc << ": one line";
        }
        EXPECT_EQ(r.out, "") << c.desc;
    }
}

TEST(Cli, HelpDocumentsEveryOption) {
    const CliResult top = run({"--help"});
    EXPECT_EQ(top.status, 0);
    EXPECT_NE(top.out.find("segments"), std::string::npos);
    const CliResult r = run({"segments", "--help"});
    EXPECT_EQ(r.status, 0);
    for (const cli::OptionSpec& o : cli::segments_command().options)
        EXPECT_NE(r.out.find("--" + o.name + " " + o.value_name), std::string::npos) << o.name;
}
