// align, disparity and compose --align against the photograph layer on the same files.

#include "cli/cli_run.h"
#include "core/files/picture_file.h"
#include "core/photo/alignment.h"
#include "core/photo/disparity.h"
#include "core/stereo/compose.h"
#include "support/photo_scenes.h"
#include "support/stereo_eval.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/wait.h>

using namespace derovar;

namespace {

class PhotoCli : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    std::string path(const std::string& name) const {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }

    // A textured picture and itself moved 12 rows down, turned 1.5 degrees and
    // enlarged 2 %.
    void write_misaligned_pair() {
        const Raster left = support::texture(640, 480, 5);
        write_bmp(path("left.bmp"), left);
        write_bmp(path("right.bmp"),
                  stereo_eval::warped(left, stereo_eval::misalignment_map({12, 1.5, 1.02}, 640, 480)));
    }

    QTemporaryDir dir_;
};

TEST_F(PhotoCli, AlignWritesThePairOnCommonRowsAndPrintsOneLine) {
    write_misaligned_pair();
    const CliResult r =
        run({"align", path("left.bmp"), path("right.bmp"), "--left", path("l.png"), "--right", path("r.bmp")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    double vertical = 0, rotation = 0, scale = 0, residual = 0;
    int matches = 0, shift = 0, end = 0;
    ASSERT_EQ(std::sscanf(r.out.c_str(), "vertical=%lf rotation=%lf scale=%lf residual=%lf matches=%d shift=%d\n%n",
                          &vertical, &rotation, &scale, &residual, &matches, &shift, &end),
              6)
        << r.out;
    EXPECT_EQ(static_cast<std::size_t>(end), r.out.size()) << "one line: " << r.out;
    EXPECT_NEAR(vertical, -12 / std::sqrt(1.02), 0.1);
    EXPECT_NEAR(rotation, -1.5, 0.02);
    EXPECT_NEAR(scale, 1 / 1.02, 0.001);
    EXPECT_LT(residual, 0.1);
    EXPECT_GE(matches, 100);
    EXPECT_EQ(shift, 0);  // the same flat picture twice: nothing to bring forward

    // The files are the core's aligned pictures, in the formats asked for.
    const PairAlignment a = find_alignment(read_picture(path("left.bmp")), read_picture(path("right.bmp")));
    const StereoPair p = apply_alignment(read_picture(path("left.bmp")), read_picture(path("right.bmp")), a);
    EXPECT_TRUE(read_picture(path("l.png")) == p.left);
    EXPECT_TRUE(read_picture(path("r.bmp")) == p.right);
}

TEST_F(PhotoCli, AlignRefusesPicturesThatDoNotMatchAndWritesNothing) {
    write_bmp(path("a.bmp"), support::texture(320, 240, 1));
    write_bmp(path("b.bmp"), support::texture(320, 240, 2));
    write_bmp(path("blank.bmp"), Raster(320, 240, kWhite));
    for (const std::string other : {"b.bmp", "blank.bmp"}) {
        const CliResult r =
            run({"align", path("a.bmp"), path(other), "--left", path("l.bmp"), "--right", path("r.bmp")});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_THAT(r.err, testing::MatchesRegex("derovar-cli align: the (pictures do not match|right picture has too "
                                                 "little detail to match)[^\n]*\n"));
        EXPECT_FALSE(exists("l.bmp"));
        EXPECT_FALSE(exists("r.bmp"));
    }
}

TEST_F(PhotoCli, DisparityWritesTheLeftPicturesDisparityAndTheDepthCodes) {
    const support::LayeredPair s =
        support::layered_pair(320, 240, {{{-40, 0, 360, 240}, 3, 1}, {{100, 60, 240, 190}, 14, 2}});
    write_bmp(path("left.bmp"), s.pair.left);
    write_bmp(path("right.bmp"), s.pair.right);
    const CliResult r = run({"disparity", path("left.bmp"), path("right.bmp"), "-o", path("d.pfm"), "--depth",
                             path("depth.bmp"), "--eye", "6", "--screen", "60", "--ppcm", "38"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const FloatPicture d = stereo_eval::read_pfm(path("d.pfm"));
    ASSERT_EQ(d.width, 320);
    ASSERT_EQ(d.height, 240);
    EXPECT_NEAR(d.at(170, 120), 14, 0.5);  // the block
    EXPECT_NEAR(d.at(290, 30), 3, 0.5);    // the background

    // The codes the core gives for the same pair and the example viewer (e 228, D 2280).
    const PairDisparity core =
        compute_disparity(s.pair.left, s.pair.right, range_from_matches(rectified_matches(s.pair.left, s.pair.right)));
    EXPECT_EQ(d.values, core.left.values);
    EXPECT_TRUE(read_picture(path("depth.bmp")) == depth_codes(core, 228, 2280, 0, 0, 320, 240));

    // A range given is searched as given (20 .. 35): the block at 14 lies outside it.
    ASSERT_EQ(
        run({"disparity", path("left.bmp"), path("right.bmp"), "-o", path("narrow.pfm"), "--range", "20,30"}).status,
        0);
    EXPECT_GT(std::abs(stereo_eval::read_pfm(path("narrow.pfm")).at(170, 120) - 14), 2);
}

TEST_F(PhotoCli, DisparityRefusesAnUnusableCommandLineBeforeReadingAnything) {
    const struct {
        std::vector<std::string> extra;
        const char* err;
    } cases[] = {
        {{"--range", "9,2"}, "derovar-cli disparity: --range wants MIN,MAX with MIN at most MAX, got '9,2'\n"},
        {{"--depth", "x.bmp", "--eye", "6"},
         "derovar-cli disparity: --depth needs the viewing geometry: --ppcm N, and --eye CM --screen CM or --users "
         "FILE\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"disparity", path("missing-l.bmp"), path("missing-r.bmp"), "-o", path("d.pfm")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CliResult r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(PhotoCli, OutputsThatAreInputsOrMixWithTheReportAreRefused) {
    write_misaligned_pair();
    const std::string l = path("left.bmp"), r = path("right.bmp");
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"align", l, r, "--left", "-", "--right", path("r2.bmp")},
         "derovar-cli align: --left - would mix the picture with the line align prints on standard output\n"},
        {{"align", l, r, "--left", path("l2.bmp"), "--right", r},
         "derovar-cli align: --right " + r + " is the input " + r +
             ", which the output would replace; choose another name\n"},
        {{"align", l, r, "--left", path("l2.bmp"), "--right", path("l2.bmp")},
         "derovar-cli align: --left " + path("l2.bmp") + " and --right " + path("l2.bmp") +
             " are the same file, which the second would replace; choose another name\n"},
        {{"disparity", l, r, "-o", path("d.pfm"), "--depth", l, "--eye", "6", "--screen", "60", "--ppcm", "38"},
         "derovar-cli disparity: --depth " + l + " is the input " + l +
             ", which the output would replace; choose another name\n"},
    };
    for (const auto& c : cases) {
        const CliResult res = run(c.args);
        EXPECT_EQ(res.status, 2);
        EXPECT_EQ(res.err, c.err);
        EXPECT_FALSE(exists("l2.bmp") || exists("r2.bmp") || exists("d.pfm"));
    }
    // The disparity alone may go to standard output.
    const CliResult d = run({"disparity", l, l, "-o", "-", "--range", "0,4"});
    ASSERT_EQ(d.status, 0) << d.err;
    EXPECT_EQ(d.out.substr(0, 16), "Pf\n640 480\n-1.0\n");
    EXPECT_EQ(d.out.size(), 16u + 640 * 480 * 4);
}

// compose --align composes the aligned pair with the suggested shift added.
TEST_F(PhotoCli, ComposeAlignsAndAppliesTheSuggestedShift) {
    const support::LayeredPair s =
        support::layered_pair(400, 300, {{{-40, 0, 440, 300}, 2, 1}, {{120, 80, 280, 220}, 12, 2}});
    write_bmp(path("left.bmp"), s.pair.left);
    write_bmp(path("right.bmp"),
              stereo_eval::warped(s.pair.right, stereo_eval::misalignment_map({-8, 0.8, 1.01}, 400, 300)));
    const CliResult r =
        run({"compose", path("left.bmp"), path("right.bmp"), "-o", path("ana.bmp"), "--align", "--shift", "-2,1"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Raster l = read_picture(path("left.bmp")), rr = read_picture(path("right.bmp"));
    const PairAlignment a = find_alignment(l, rr);
    // The nearest part, the block at 12, goes to the screen.
    EXPECT_NEAR(a.shift, 12, 1);
    const StereoPair p = apply_alignment(l, rr, a);
    EXPECT_TRUE(read_picture(path("ana.bmp")) == compose(p.left, p.right, {.dx = a.shift - 2, .dy = 1}));
    EXPECT_THAT(r.out, testing::StartsWith("vertical="));
}

}  // namespace

// The OpenCV half is a module loaded beside the program: a program copied away
// from it starts and does all other work, and the photograph commands say what is
// missing in one line.
TEST(PhotoModule, AProgramWithoutItsModuleSaysSoInOneLineAndDoesTheRest) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path folder = std::filesystem::path(dir.path().toStdString()) / "bin";
    std::filesystem::create_directories(folder);
    const std::filesystem::path program = folder / "derovar-cli";
    std::filesystem::copy_file(DEROVAR_CLI_BINARY, program);
    const Raster picture = support::texture(64, 48, 1);
    write_bmp((folder / "l.bmp").string(), picture);
    const auto run_copy = [&](const std::string& args) {
        const std::string err = (folder / "err.txt").string();
        const int status = std::system((program.string() + " " + args + " 2> " + err).c_str());
        std::ifstream in(err);
        return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                              std::string(std::istreambuf_iterator<char>(in), {}));
    };
    const std::string l = (folder / "l.bmp").string();
    EXPECT_EQ(run_copy("compose " + l + " " + l + " -o " + (folder / "a.bmp").string()).first, 0);
    const auto [status, err] = run_copy("align " + l + " " + l + " --left " + (folder / "x.bmp").string() +
                                        " --right " + (folder / "y.bmp").string());
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err,
              "derovar-cli align: the photograph module libderovar_photo_cv.so cannot be used: not found "
              "beside the program\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "x.bmp"));
}
