#include "cli/commands.h"
#include "core/files/scene_file.h"
#include "core/stereo/render.h"
#include "support/example_viewer.h"
#include "support/scene_builder.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

using namespace derovar;

namespace {

// objects_ is both what SetUp saves for the command to load and what direct() renders, so a
// difference between the pictures can also come from saving or loading the scene. A test must not
// change objects_ after SetUp, or the two sides would render different scenes.
class RenderCli : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        scene_ = dir_.filePath("scene.obj_i").toStdString();
        // Points A (100, 50, 100) and B (200, 50, 100), a line A-B of size 2.
        objects_ = {support::point("A", 100, 50, 100), support::point("B", 200, 50, 100), support::line("A", "B", 2)};
        save_objects(objects_, scene_);
    }
    // Returns the status of one run with the extra words put after the fixed ones. Text for
    // standard output is dropped. The errors go to err_, which is never cleared, so after several
    // runs it holds the messages of all of them.
    int run(std::initializer_list<std::string> extra) {
        std::vector<std::string> v{"render", scene_, "--eye",  "6",       "--screen", "60",
                                   "--ppcm", "38",   "--size", "345x283", "--out",    out_dir()};
        v.insert(v.end(), extra);
        std::ostringstream out;
        const int status = cli::run_cli(v, out, err_);
        return status;
    }
    std::string out_dir() const { return dir_.filePath("out").toStdString(); }
    Raster read(const char* name) const {
        const QImage img(dir_.filePath(QStringLiteral("out/") + QLatin1String(name)));
        // A QImage that could not be loaded has depth 0, so this check also reports a picture that
        // is missing or unreadable.
        EXPECT_EQ(img.depth(), 32) << "Qt reads 24-bit BMP as RGB32";
        return Raster::from_qimage(img);
    }
    RenderResult direct(bool depth_coded, bool black, WornGlasses glasses = {}) const {
        // The example viewer is what run() spells out on the command line.
        RenderOptions o;
        // If the numbers in run() change, this viewer has to change with them.
        o.viewer = support::example_viewer();
        o.depth_coded = depth_coded;
        o.black_background = black;
        o.glasses = glasses;
        RenderProgress none;
        return render_scene(objects_, o, none);
    }

    QTemporaryDir dir_;
    std::string scene_;
    a_pole_s objects_;
    std::ostringstream err_;
};

TEST_F(RenderCli, WritesTheFivePicturesOfTheSameRender) {
    struct Case {
        std::initializer_list<std::string> args;
        bool depth_coded, black;
        WornGlasses glasses{};
    };
    for (const Case& c : {Case{{}, true, false}, Case{{"--plain"}, false, false},
                          Case{{"--background", "black"}, true, true}, Case{{"--background", "white"}, true, false},
                          Case{{"--glasses", "amber-blue", "--swap"}, true, false, {Glasses::AmberBlue, true}},
                          Case{{"--glasses", "green-magenta", "--plain"}, false, false, {Glasses::GreenMagenta, false}},
                          Case{{"--swap"}, true, false, {Glasses::RedCyan, true}}}) {
        ASSERT_EQ(run(c.args), 0) << err_.str();
        const RenderResult want = direct(c.depth_coded, c.black, c.glasses);
        EXPECT_EQ(read("anaglyph.bmp"), want.anaglyph);
        EXPECT_EQ(read("left.bmp"), want.left);
        EXPECT_EQ(read("right.bmp"), want.right);
        EXPECT_EQ(read("flat.bmp"), want.flat);
        EXPECT_EQ(read("depth.bmp"), want.depth_map);
    }
    EXPECT_EQ(read("depth.bmp").pixel(150, 53), 2280 + 100) << "the depth code as the pixel value";
    // The left image alone, seen through the red filter of swapped red/cyan glasses.
    EXPECT_EQ(read("anaglyph.bmp").pixel(95, 53), 0x0000FF);
}

TEST_F(RenderCli, RejectsValuesItCannotUse) {
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"render", scene_, "--eye", "6", "--screen", "60", "--ppcm", "38", "--size", "10x0", "--out", out_dir()},
         "--size wants WxH (two integers from 1 to 2147483647), got '10x0'"},
        {{"render", scene_, "--eye", "6", "--screen", "60", "--ppcm", "38", "--size", "8193x8192", "--out", out_dir()},
         "picture too large (8193\u00D78192)"},
        {{"render", scene_, "--eye", "6", "--screen", "60", "--ppcm", "38", "--size", "2147483647x2147483647", "--out",
          out_dir()},
         "picture too large (2147483647\u00D72147483647)"},
        {{"render", scene_, "--eye", "6", "--screen", "60", "--ppcm", "38", "--size", "10x10", "--out", ""},
         "--out wants DIR: folder for anaglyph.bmp, left.bmp, right.bmp, flat.bmp, depth.bmp, made if missing, "
         "got ''"},
        {{"render", scene_, "--eye", "6", "--screen", "60", "--ppcm", "38", "--size", "10x10", "--out", out_dir(),
          "--dpi", "0"},
         "--dpi wants N (an integer from 1 to 100000), got '0'"},
        {{"render", scene_, "--eye", "6", "--screen", "60", "--ppcm", "38", "--size", "10x10", "--out", out_dir(),
          "--background", "grey"},
         "--background wants black|white (black or white), got 'grey'"},
        // --perspective is a second name for --perspective-pens 1: the two together
        // either repeat or contradict each other.
        {{"render", scene_, "--eye", "6", "--screen", "60", "--ppcm", "38", "--size", "10x10", "--out", out_dir(),
          "--perspective-pens", "0", "--perspective"},
         "--perspective cannot be combined with --perspective-pens (it is --perspective-pens 1)"},
        {{"render", scene_, "--eye", "6", "--screen", "60", "--ppcm", "38", "--size", "10x10", "--out", out_dir(),
          "--perspective", "--perspective-pens", "1"},
         "--perspective cannot be combined with --perspective-pens (it is --perspective-pens 1)"},
        {{"render", scene_, "--eye", "6", "--screen", "60", "--ppcm", "38", "--size", "10x10", "--out", out_dir(),
          "--glasses", "red-blue"},
         "--glasses wants TYPE (red-cyan, green-magenta or amber-blue), got 'red-blue'"},
        // Distances whose pixels the geometry's 32-bit integers cannot hold.
        {{"render", scene_, "--eye", "6", "--screen", "60", "--ppcm", "2147483647", "--size", "10x10", "--out",
          out_dir()},
         "--screen 60 cm at --ppcm 2147483647 is 128849018820 pixels, beyond the geometry's -2147483647 to "
         "2147483647"},
        {{"render", scene_, "--eye", "-2147483647", "--screen", "60", "--ppcm", "38", "--size", "10x10", "--out",
          out_dir()},
         "--eye -2147483647 cm at --ppcm 38 is -81604378586 pixels, beyond the geometry's -2147483647 to "
         "2147483647"},
        {{"render", scene_, "--eye", "6", "--screen", "60", "--vert", "56512728", "--ppcm", "38", "--size", "10x10",
          "--out", out_dir()},
         "--vert 56512728 cm at --ppcm 38 is 2147483664 pixels, beyond the geometry's -2147483647 to 2147483647"},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(cli::run_cli(c.args, out, err), 2) << c.err;
        EXPECT_EQ(err.str(), "derovar-cli render: " + c.err + "\n");
        EXPECT_FALSE(QDir(QString::fromStdString(out_dir())).exists()) << c.err;
    }
}

TEST_F(RenderCli, FailedWorkNamesTheFileConcerned) {
    const std::vector<std::string> geometry{"--eye", "6", "--screen", "60", "--ppcm", "38", "--size", "34x28"};
    auto render = [&](const std::string& scene, const std::string& out) {
        std::vector<std::string> v{"render", scene, "--out", out};
        v.insert(v.end(), geometry.begin(), geometry.end());
        std::ostringstream out_text, err;
        const int status = cli::run_cli(v, out_text, err);
        EXPECT_EQ(out_text.str(), "");
        return std::pair{status, err.str()};
    };
    const std::string gone = dir_.filePath("gone.obj_i").toStdString();
    EXPECT_EQ(render(gone, out_dir()), std::pair(1, "derovar-cli render: " + gone + ": File not found\n"));
    // A folder that cannot be made: its name, or that of a folder on its way, is taken by a file.
    EXPECT_EQ(render(scene_, scene_), std::pair(1, "derovar-cli render: " + scene_ + ": not a folder\n"));
    EXPECT_EQ(render(scene_, scene_ + "/out"),
              std::pair(1, "derovar-cli render: " + scene_ + "/out: " + scene_ + " is not a folder\n"));
    // A plain render that meets a figure in the plane of the eyes (depth -D) names its row.
    const std::string eyes = dir_.filePath("eyes.obj_i").toStdString();
    save_objects({support::point("A", 10, 10, 100), support::point("E", 20, 20, -2280), support::line("A", "E", 1)},
                 eyes);
    auto plain = geometry;
    plain.push_back("--plain");
    std::vector<std::string> v{"render", eyes, "--out", out_dir()};
    v.insert(v.end(), plain.begin(), plain.end());
    std::ostringstream out_text, err;
    EXPECT_EQ(cli::run_cli(v, out_text, err), 1);
    EXPECT_EQ(err.str(), "derovar-cli render: " + eyes +
                             ": row 3: Floating point division by zero (a point of it lies in or behind the plane of "
                             "the eyes)\n");
    // Each picture in turn cannot be written, a folder being in its place.
    for (const char* name : {"anaglyph.bmp", "left.bmp", "right.bmp", "flat.bmp", "depth.bmp"}) {
        const QString blocked = dir_.filePath(QStringLiteral("out/") + QLatin1String(name));
        ASSERT_TRUE(QDir().mkpath(blocked));
        EXPECT_EQ(render(scene_, out_dir()),
                  std::pair(1, "derovar-cli render: " + blocked.toStdString() + ": is a folder\n"));
        ASSERT_TRUE(QDir(blocked).removeRecursively());
    }
}

}  // namespace
