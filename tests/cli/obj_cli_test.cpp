// derovar-cli import and export, through files.

#include "cli/cli_run.h"
#include "core/base/safe_file.h"
#include "core/files/obj_model.h"
#include "core/files/scene_file.h"
#include "core/stereo/obj_export.h"
#include "support/cases.h"
#include "support/scene_builder.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

using namespace derovar;

namespace {

using support::PrintTo;

// Gives each test its own temporary folder, which QTemporaryDir removes with its contents when the
// fixture is destroyed, so files of one test cannot reach another.
class ObjCli : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    std::string path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)).toStdString(); }
    std::string write(const char* name, const std::string& text) const {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the path is returned.
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }
    static std::string read(const std::string& file) {
        const Bytes b = read_file(file);
        return {b.begin(), b.end()};
    }
    // The scene without its time stamps, which are the moment of the import.
    static a_pole_s untimed(a_pole_s rows) {
        // Only the written side of a comparison goes through here; the expected rows must
        // therefore carry time 0 themselves.
        for (r_object& r : rows) r.time = 0;
        return rows;
    }
    static a_pole_s load(const std::string& file) {
        a_pole_s rows;
        load_objects(rows, file);
        return rows;
    }

    QTemporaryDir dir_;
};

const char* const kIcosahedron = DEROVAR_TESTDATA_DIR "/models/icosahedron.obj";

// Each case pairs command-line options with the ImportOptions they should turn into, then compares
// the file written by the command with a direct call of obj_to_scene on the same model.
TEST_F(ObjCli, ImportsAModelAsTheCoreDoesWithTheOptionsGiven) {
    const std::string model = read(kIcosahedron);
    struct Case {
        std::vector<std::string> args;
        ImportOptions options;
        std::string report;
    };
    ImportOptions faces;
    // depth_given is set along with depth because this case passes --depth; the other two cases
    // leave both at their defaults.
    faces.faces = true, faces.width = 800, faces.height = 600, faces.depth = 100, faces.depth_given = true;
    ImportOptions unfitted;
    unfitted.fit = false, unfitted.scale = 50, unfitted.offset = {{100, 200, -3}}, unfitted.pen = 4;
    unfitted.dashed = true;
    // The figures are edges by default and triangles with --faces: the solid has 20 triangles, and
    // as each edge is shared by two of them, 20 * 3 / 2 = 30 edges.
    const Case cases[] = {
        {{}, {}, ": 12 points, 30 figures\n"},
        {{"--faces", "--size", "800x600", "--depth", "100"}, faces, ": 12 points, 20 figures\n"},
        {{"--no-fit", "--scale", "50", "--offset", "100,200,-3", "--width", "4", "--dashed"},
         unfitted,
         ": 12 points, 30 figures\n"},
    };
    for (const Case& c : cases) {
        // Every case writes to the same file, so each import after the first also has to replace
        // an existing scene.
        std::vector<std::string> args{"import", kIcosahedron, "-o", path("ico.obj_i")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, path("ico.obj_i") + c.report);
        const a_pole_s written = load(path("ico.obj_i"));
        // The argument count tells the cases apart in a failure message: 4, 9 and 12.
        EXPECT_EQ(untimed(written), obj_to_scene(parse_obj(model), c.options)) << args.size();
        // Looks at the loaded rows, not the untimed copy, in which this value is already 0.
        EXPECT_GT(written.front().time, 40000);  // stamped with the time of the import
    }
}

// Row equality covers the point names too, so the scene uses "00" and "01", the names the import
// gives to the first two points. Without --no-fit the coordinates would be fitted and could not be
// expected to come back unchanged.
TEST_F(ObjCli, ExportThenImportWithoutFittingGivesTheSameRows) {
    // A line from a point to itself among them.
    const a_pole_s scene = {support::label("00", 10, -20, 30, 0, QString()),
                            support::label("01", -7, 5, 0, 0, QString()), support::line("00", "01", 1, support::kBlank),
                            support::line("01", "01", 1, support::kBlank)};
    save_objects(scene, path("s.obj_i"));
    const CliResult e = run({"export", path("s.obj_i"), "-o", path("s.obj")});
    ASSERT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(e.out, "");
    // The exported file must match the core's text byte for byte, which ties the command to
    // scene_to_obj before the way back is tried.
    EXPECT_EQ(read(path("s.obj")), scene_to_obj(scene));
    const CliResult i = run({"import", path("s.obj"), "--no-fit", "-o", path("back.obj_i")});
    ASSERT_EQ(i.status, 0) << i.err;
    EXPECT_EQ(untimed(load(path("back.obj_i"))), scene);
}

struct UsageCase {
    const char* desc;
    std::vector<std::string> args;  // after "import MODEL -o SCENE"
    std::string err;
};

class ObjCliUsage : public testing::TestWithParam<UsageCase> {};

// The model m.obj is not created here, yet the error is about the option and the status is 2, not
// the 1 of failed work: arguments are checked before any file is opened.
TEST_P(ObjCliUsage, IsOneLineNamingTheOptionAndExit2) {
    const UsageCase& c = GetParam();
    std::vector<std::string> args{"import", "m.obj", "-o", "s.obj_i"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult r = run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "derovar-cli import: " + c.err + "\n");
    EXPECT_EQ(r.out, "");
}

// The last two cases put --no-fit first and last in turn, so the clash has to be found in either
// order, and the message names the other option both times.
INSTANTIATE_TEST_SUITE_P(
    Table, ObjCliUsage,
    testing::Values(
        UsageCase{
            "size_without_area", {"--size", "0x10"}, "--size wants WxH (two integers from 1 to 65535), got '0x10'"},
        UsageCase{"negative_depth", {"--depth", "-1"}, "--depth wants N (an integer from 0 to 65535), got '-1'"},
        UsageCase{"zero_scale", {"--scale", "0"}, "--scale wants S (a real number above 0 up to 1e300), got '0'"},
        UsageCase{
            "nan_scale", {"--scale", "nan"}, "--scale wants S (a finite real number such as 0.5 or -1e-3), got 'nan'"},
        UsageCase{"offset_of_two",
                  {"--offset", "1,2"},
                  "--offset wants X,Y,Z (three integers from -65535 to 65535), got '1,2'"},
        UsageCase{"offset_of_four",
                  {"--offset", "1,2,3,4"},
                  "--offset wants X,Y,Z (three integers from -65535 to 65535), got '1,2,3,4'"},
        UsageCase{"width_zero", {"--width", "0"}, "--width wants N (an integer from 1 to 32767), got '0'"},
        UsageCase{"size_with_no_fit",
                  {"--no-fit", "--size", "10x10"},
                  "--size cannot be combined with --no-fit (it sets the fitting)"},
        UsageCase{"depth_with_no_fit",
                  {"--depth", "10", "--no-fit"},
                  "--depth cannot be combined with --no-fit (it sets the fitting)"}),
    support::case_name);

TEST_F(ObjCli, FailedWorkNamesTheFileAndExits1) {
    const std::string bad = write("bad.obj", "v 0 0 0\nv 1 1 nan\n");
    const std::string none = path("none.obj");
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // For the output path with several absent folders, the message names the outermost one, "no",
    // rather than the whole "no/such/dir".
    const Case cases[] = {
        {{"import", none, "-o", path("a.obj_i")}, "derovar-cli import: " + none + ": File not found"},
        {{"import", bad, "-o", path("a.obj_i")},
         "derovar-cli import: " + bad + ": line 2: coordinate 'nan' is not a finite number"},
        {{"import", kIcosahedron, "-o", path("no/such/dir/a.obj_i")},
         "derovar-cli import: " + path("no/such/dir/a.obj_i") + ": folder " + path("no") + " does not exist"},
        {{"export", path("none.obj_i"), "-o", path("a.obj")},
         "derovar-cli export: " + path("none.obj_i") + ": File not found"},
    };
    for (const Case& c : cases) {
        const CliResult r = run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err + "\n");
    }
    // Checked after the loop because two of the failing imports, the absent model and the bad one,
    // had this file as their output; neither may leave it behind.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("a.obj_i"))));
}

}  // namespace
