// compose and split against the core's recompose and split_eye on the same files.

#include "cli/cli_run.h"
#include "core/files/pair_file.h"
#include "core/files/picture_file.h"
#include "core/stereo/compose.h"
#include "core/stereo/split.h"
#include "support/mpo_file.h"
#include "support/pictures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

using namespace derovar;

namespace {

// Each test gets a fresh folder holding left.bmp, right.bmp, anaglyph.bmp and bad.bmp. A test puts
// its own output beside them and compares it with what the core's functions give for the same
// input, so what is tested is how the command line turns its words into those calls, not the
// colour arithmetic.
class PictureCli : public testing::Test {
protected:
    // A failed ASSERT ends SetUp, and GoogleTest then skips the test body, so no test runs without
    // a folder to work in.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // A pair of different sizes, so that the anaglyph's size and the
        // uncovered bands show which picture went where.
        write_bmp(path("left.bmp"), scattered(37, 23, 1));
        write_bmp(path("right.bmp"), scattered(41, 19, 2));
        write_bmp(path("anaglyph.bmp"), scattered(29, 17, 3));
        // Only the first two bytes look like a bitmap. Read as a picture the file gives "Bitmap
        // image is not valid", read as an MPO file it gives "it does not start as a JPEG picture",
        // and tests below expect both. The QFile is closed and flushed when SetUp returns, before
        // a test body can read it.
        QFile bad(QString::fromStdString(path("bad.bmp")));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("BM this is no picture");
    }
    std::string path(const std::string& name) const {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }

    // QTemporaryDir deletes the folder, with whatever the test wrote there, when the fixture is
    // destroyed.
    QTemporaryDir dir_;
};

TEST_F(PictureCli, ComposeWritesTheRecompositionOfThePair) {
    const struct {
        std::vector<std::string> extra;
        int dx, dy;
    } cases[] = {
        {{"-o", path("out.bmp")}, 0, 0},
        {{"--output", path("out.bmp"), "--shift", "3,-2"}, 3, -2},
        {{"--shift", "-5,+4", "-o", path("out.bmp")}, -5, 4},
        {{"-o", path("out.bmp"), "--shift", "1000000,-1000000"}, 1000000, -1000000},
    };
    const Raster left = read_picture(path("left.bmp"));
    const Raster right = read_picture(path("right.bmp"));
    for (const auto& c : cases) {
        std::filesystem::remove(path("out.bmp"));
        std::vector<std::string> args{"compose", path("left.bmp"), path("right.bmp")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CliResult r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(read_picture(path("out.bmp")), compose(left, right, {.dx = c.dx, .dy = c.dy})) << c.dx << "," << c.dy;
    }
}

TEST_F(PictureCli, ComposeTakesGlassesMethodAndLayout) {
    // Fields that a Composition here does not name keep their defaults. The case that expects {}
    // therefore states that red-cyan glasses and the colour method are the defaults, and the last
    // case does the same for the anaglyph layout.
    const struct {
        std::vector<std::string> extra;
        Composition c;
    } cases[] = {
        {{"--glasses", "green-magenta", "--method", "grey"},
         {.glasses = {Glasses::GreenMagenta, false}, .method = Method::Grey}},
        {{"--swap", "--method", "half-colour", "--shift", "2,1"},
         {.glasses = {Glasses::RedCyan, true}, .method = Method::HalfColour, .dx = 2, .dy = 1}},
        {{"--glasses", "amber-blue", "--swap", "--method", "dubois"},
         {.glasses = {Glasses::AmberBlue, true}, .method = Method::Dubois}},
        {{"--method", "colour", "--glasses", "red-cyan"}, {}},
        {{"--layout", "sbs"}, {.layout = Layout::SideBySide}},
        {{"--layout", "cross", "--shift", "-3,0"}, {.layout = Layout::Cross, .dx = -3}},
        {{"--layout", "over-under"}, {.layout = Layout::OverUnder}},
        {{"--layout", "half-sbs", "--shift", "1,-1"}, {.layout = Layout::HalfSideBySide, .dx = 1, .dy = -1}},
        {{"--layout", "rows"}, {.layout = Layout::Rows}},
        {{"--layout", "columns"}, {.layout = Layout::Columns}},
        {{"--layout", "anaglyph", "--method", "dubois"}, {.method = Method::Dubois}},
    };
    const Raster left = read_picture(path("left.bmp"));
    const Raster right = read_picture(path("right.bmp"));
    for (const auto& c : cases) {
        std::vector<std::string> args{"compose", path("left.bmp"), path("right.bmp"), "-o", path("out.bmp")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CliResult r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out + r.err, "");
        // The last word of the command line names the failing case, for instance 'rows' or
        // 'dubois'.
        EXPECT_EQ(read_picture(path("out.bmp")), compose(rows_of(left), rows_of(right), c.c)) << args.back();
    }
}

TEST_F(PictureCli, ComposeWritesTheFormatTheExtensionAsksFor) {
    const Raster want = compose(rows_of(read_picture(path("left.bmp"))), rows_of(read_picture(path("right.bmp"))),
                                {.layout = Layout::SideBySide});
    // Whole pictures are compared, so this list can hold only formats written without loss. A
    // lossy one such as JPEG would change pixels and fail; it gets its own check below.
    for (const char* name : {"out.png", "out.tif", "out.bmp", "out"}) {
        const CliResult r = run({"compose", path("left.bmp"), path("right.bmp"), "-o", path(name), "--layout", "sbs"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_picture(path(name)), want) << name;
    }
    // The loop shows only that the file without an extension reads back as the right picture,
    // which a PNG would do too. Comparing the bytes with encode_bmp24 proves that it is a BMP.
    EXPECT_EQ(read_file(path("out")), encode_bmp24(want));
    const CliResult r = run({"compose", path("left.bmp"), path("right.bmp"), "-o", path("out.jpg")});
    ASSERT_EQ(r.status, 0) << r.err;
    // JPEG data starts with the byte 0xFF. As its pixels are not exact, only this byte and the
    // width are checked: 41 is the width of the wider picture, right.bmp, since without --layout
    // the result is an anaglyph and not two pictures side by side.
    EXPECT_EQ(read_file(path("out.jpg"))[0], 0xFF);
    EXPECT_EQ(read_picture(path("out.jpg")).width(), 41);
}

TEST_F(PictureCli, ComposeTakesThePairFromAnMpoFileOrASideBySidePicture) {
    const Bytes left_jpeg = encode_picture(scattered(24, 16, 1), PictureFormat::Jpeg);
    const Bytes right_jpeg = encode_picture(scattered(16, 8, 2), PictureFormat::Jpeg);
    const Bytes mpo = support::mpo::make_mpo(left_jpeg, right_jpeg, true);
    write_file_atomically(path("camera.mpo"), mpo);
    const StereoPair pair = decode_mpo(mpo.data(), mpo.size());
    CliResult r = run({"compose", path("camera.mpo"), "-o", path("out.bmp"), "--method", "dubois"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_picture(path("out.bmp")),
              compose(rows_of(pair.left), rows_of(pair.right), {.method = Method::Dubois}));

    const Raster sbs = scattered(31, 12, 4);
    write_bmp(path("sbs.bmp"), sbs);
    const StereoPair halves = split_side_by_side(sbs);
    r = run({"compose", "--sbs", path("sbs.bmp"), "-o", path("out.bmp"), "--shift", "1,0"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_picture(path("out.bmp")), compose(halves.left, halves.right, {.dx = 1}));
    write_picture(path("sbs.png"), sbs);
    r = run({"compose", "--sbs", path("sbs.png"), "-o", path("out.bmp"), "--layout", "cross"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_picture(path("out.bmp")),
              compose(rows_of(halves.left), rows_of(halves.right), {.layout = Layout::Cross}));

    const std::string bad = path("bad.bmp");
    r = run({"compose", bad, "-o", path("x.bmp")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "derovar-cli compose: " + bad + ": MPO file is not valid: it does not start as a JPEG picture\n");
    write_bmp(path("narrow.bmp"), Raster(1, 5));
    r = run({"compose", "--sbs", path("narrow.bmp"), "-o", path("x.bmp")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "derovar-cli compose: " + path("narrow.bmp") +
                         ": a side-by-side picture needs at least 2 columns, this one has 1\n");
    EXPECT_FALSE(exists("x.bmp"));
}

TEST_F(PictureCli, AfterTwoDashesEveryWordIsAFile) {
    // A name that starts with a dash must be relative, so the test works in its folder.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path().toStdString());
    write_bmp("-left.bmp", read_picture("left.bmp"));
    const CliResult dashed = run({"compose", "-o", "-out.bmp", "right.bmp"});
    const CliResult r = run({"compose", "-o", "out.bmp", "--", "-left.bmp", "right.bmp"});
    std::filesystem::current_path(before);

    // One file alone is an MPO file, and the dashed name was taken as the output.
    EXPECT_EQ(dashed.status, 1);
    EXPECT_EQ(dashed.err,
              "derovar-cli compose: right.bmp: MPO file is not valid: it does not start as a JPEG picture\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_picture(path("out.bmp")), compose(read_picture(path("left.bmp")), read_picture(path("right.bmp"))));
}

TEST_F(PictureCli, SplitWritesTheGreyPicturesAndOnRequestTheirRecomposition) {
    const Raster anaglyph = read_picture(path("anaglyph.bmp"));
    const Raster left = split_eye(anaglyph, Eye::Left);
    const Raster right = split_eye(anaglyph, Eye::Right);

    CliResult r = run({"split", path("anaglyph.bmp"), "--left", path("l.bmp"), "--right", path("r.bmp")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(read_picture(path("l.bmp")), left);
    EXPECT_EQ(read_picture(path("r.bmp")), right);
    EXPECT_FALSE(exists("again.bmp"));

    for (const char* output : {"-o", "--output"}) {
        std::filesystem::remove(path("again.bmp"));
        r = run({"split", "--right", path("r.bmp"), output, path("again.bmp"), path("anaglyph.bmp"), "--left",
                 path("l.bmp")});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_picture(path("again.bmp")), compose(left, right)) << output;
    }
}

TEST_F(PictureCli, SplitTakesTheGlasses) {
    const Raster anaglyph = read_picture(path("anaglyph.bmp"));
    const WornGlasses g{Glasses::GreenMagenta, true};
    const CliResult r = run({"split", path("anaglyph.bmp"), "--left", path("l.png"), "--right", path("r.bmp"), "-o",
                             path("again.bmp"), "--glasses", "green-magenta", "--swap"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Raster left = split_eye(anaglyph, Eye::Left, g), right = split_eye(anaglyph, Eye::Right, g);
    EXPECT_EQ(read_picture(path("l.png")), left);
    EXPECT_EQ(read_file(path("l.png"))[1], 'P');
    EXPECT_EQ(read_picture(path("r.bmp")), right);
    EXPECT_EQ(read_picture(path("again.bmp")), compose(left, right, {.glasses = g}));
}

TEST_F(PictureCli, BadCommandLinesFailWithOneLineAndWriteNothing) {
    const std::string kOutHelp =
        "the picture to write; its format follows the extension (.png, .jpg, .tif, .webp; .mpo writes the pair "
        "itself), BMP otherwise; - writes a BMP to standard output";
    const std::string left = path("left.bmp"), right = path("right.bmp"), out = path("out.bmp");
    const struct {
        std::vector<std::string> args;
        std::string err;  // the whole of it
    } cases[] = {
        {{"compose", left, right, "-o", out, "--shift", "x"},
         "derovar-cli compose: --shift wants DX,DY (two integers from -1000000 to 1000000), got 'x'"},
        {{"compose", left, right, "-o", out, "--shift", "1000001,0"},
         "derovar-cli compose: --shift wants DX,DY (two integers from -1000000 to 1000000), got '1000001,0'"},
        {{"compose", left, right, "-o", out, "--shift", "3"},
         "derovar-cli compose: --shift wants DX,DY (two integers from -1000000 to 1000000), got '3'"},
        {{"compose", left, right, "-o", out, "--shift", "3,4,5"},
         "derovar-cli compose: --shift wants DX,DY (two integers from -1000000 to 1000000), got '3,4,5'"},
        {{"compose", left, right}, "derovar-cli compose: missing -o/--output OUT: " + kOutHelp},
        {{"compose", left, right, "-o"}, "derovar-cli compose: -o needs a value OUT: " + kOutHelp},
        {{"compose", left, right, left, "-o", out}, "derovar-cli compose: wants 0 to 2 arguments (LEFT RIGHT), got 3"},
        {{"compose", left, right, "-o", out, "--left", left},
         "derovar-cli compose: unknown option --left (--help lists the options)"},
        {{"compose", left, right, "-o", out, "--output", out}, "derovar-cli compose: --output given twice"},
        {{"compose", left, right, "-o", ""}, "derovar-cli compose: -o wants OUT: " + kOutHelp + ", got ''"},
        {{"compose", left, "", "-o", out}, "derovar-cli compose: RIGHT wants the right eye's picture, got ''"},
        {{"split", left, "--left", out},
         "derovar-cli split: missing --right R: the right eye's grey picture to write (format by extension, BMP "
         "otherwise; - for standard output)"},
        {{"split", "--left", out, "--right", out}, "derovar-cli split: wants 1 argument (ANAGLYPH), got 0"},
        {{"split", left, right, "--left", out, "--right", out},
         "derovar-cli split: wants 1 argument (ANAGLYPH), got 2"},
        {{"compose", left, right, "-o", out, "--glasses", "red-green"},
         "derovar-cli compose: --glasses wants TYPE (red-cyan, green-magenta or amber-blue), got 'red-green'"},
        {{"compose", left, right, "-o", out, "--method", "color"},
         "derovar-cli compose: --method wants METHOD (colour, grey, half-colour or dubois), got 'color'"},
        {{"compose", left, right, "-o", out, "--layout", "tv"},
         "derovar-cli compose: --layout wants LAYOUT (anaglyph, sbs, cross, over-under, half-sbs, rows or columns), "
         "got 'tv'"},
        {{"compose", left, right, "-o", out, "--layout", "sbs", "--method", "grey"},
         "derovar-cli compose: --method is for --layout anaglyph only, not 'sbs'"},
        {{"compose", left, right, "-o", out, "--layout", "rows", "--swap"},
         "derovar-cli compose: --swap is for --layout anaglyph only, not 'rows'"},
        {{"compose", left, right, "-o", out, "--swap", "--swap"}, "derovar-cli compose: --swap given twice"},
        {{"compose", left, right, "-o", path("pair.MPO"), "--layout", "sbs"},
         "derovar-cli compose: --layout makes one picture of the pair; an MPO output holds the pair itself"},
        {{"compose", "-o", out}, "derovar-cli compose: wants LEFT RIGHT, one MPO file, or --sbs PICTURE"},
        {{"compose", left, "--sbs", right, "-o", out},
         "derovar-cli compose: --sbs PICTURE takes the place of LEFT and RIGHT, got 1 more"},
        {{"split", left, "--left", out, "--right", out, "--glasses", "cyan-red"},
         "derovar-cli split: --glasses wants TYPE (red-cyan, green-magenta or amber-blue), got 'cyan-red'"},
        {{"split", left, "--left", out, "--right", out, "--shift", "1,1"},
         "derovar-cli split: unknown option --shift (--help lists the options)"},
    };
    for (const auto& c : cases) {
        const CliResult r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.err;
        EXPECT_EQ(r.err, c.err + "\n");
        EXPECT_EQ(r.out, "") << c.err;
        EXPECT_FALSE(exists("out.bmp")) << c.err;
    }
}

TEST_F(PictureCli, FailedWorkNamesTheFileConcerned) {
    const std::string left = path("left.bmp"), right = path("right.bmp"), ana = path("anaglyph.bmp");
    // The folder 'no' is never made, so a path through it must fail, and the message must name the
    // folder that is missing as well as the file asked for.
    const std::string gone = path("gone.bmp"), bad = path("bad.bmp"), no_folder = path("no/out.bmp");
    const std::string folder = dir_.path().toStdString();
    // The reason follows the name of the file that caused it, whether input or output. /dev/full
    // is a Linux device that can be opened but refuses every write for want of space, which gives
    // a full disk without filling one. In the last case both grey pictures have usable names, so
    // the error must come from the third output.
    const struct {
        std::vector<std::string> args;
        std::string err;  // the whole of it
    } cases[] = {
        {{"compose", gone, right, "-o", path("out.bmp")}, "derovar-cli compose: " + gone + ": File not found"},
        {{"compose", left, gone, "-o", path("out.bmp")}, "derovar-cli compose: " + gone + ": File not found"},
        {{"compose", bad, right, "-o", path("out.bmp")}, "derovar-cli compose: " + bad + ": Bitmap image is not valid"},
        {{"compose", left, bad, "-o", path("out.bmp")}, "derovar-cli compose: " + bad + ": Bitmap image is not valid"},
        // A folder where the file should be, a folder missing on the way, a file in its place.
        {{"compose", left, right, "-o", no_folder},
         "derovar-cli compose: " + no_folder + ": folder " + path("no") + " does not exist"},
        {{"compose", left, right, "-o", folder}, "derovar-cli compose: " + folder + ": is a folder"},
        {{"compose", left, right, "-o", left + "/out.bmp"},
         "derovar-cli compose: " + left + "/out.bmp: " + left + " is not a folder"},
        {{"compose", left, right, "-o", "/dev/full"}, "derovar-cli compose: /dev/full: Disk full"},
        {{"split", gone, "--left", path("l.bmp"), "--right", path("r.bmp")},
         "derovar-cli split: " + gone + ": File not found"},
        {{"split", bad, "--left", path("l.bmp"), "--right", path("r.bmp")},
         "derovar-cli split: " + bad + ": Bitmap image is not valid"},
        {{"split", ana, "--left", no_folder, "--right", path("r.bmp")},
         "derovar-cli split: " + no_folder + ": folder " + path("no") + " does not exist"},
        {{"split", ana, "--left", path("l.bmp"), "--right", "/dev/full"}, "derovar-cli split: /dev/full: Disk full"},
        {{"split", ana, "--left", path("l.bmp"), "--right", path("r.bmp"), "-o", folder},
         "derovar-cli split: " + folder + ": is a folder"},
    };
    for (const auto& c : cases) {
        const CliResult r = run(c.args);
        // These command lines are well formed, so each must give 1 and not the 2 of a refused
        // command line.
        EXPECT_EQ(r.status, 1) << c.err;
        EXPECT_EQ(r.err, c.err + "\n");
        EXPECT_EQ(r.out, "") << c.err;
    }
}

}  // namespace
