// Camera files as they come, through the real derovar-cli process: each gives
// its pair, or one line naming the file and nothing else on standard error (no
// decoder's warnings). And pairs written as MPO files, read back by our reader,
// by Pillow and by exiftool.

#include "core/files/jpeg_file.h"
#include "core/files/pair_file.h"
#include "core/files/picture_file.h"
#include "core/stereo/compose.h"
#include "support/cases.h"
#include "support/mpo_file.h"
#include "support/pictures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

extern char** environ;

using namespace derovar;
using namespace support::mpo;

namespace {

using support::PrintTo;

struct Ran {
    int status = -1;  // the exit status, -1 when the process did not end normally
    std::string out, err;
};

std::string text_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs `program` with `args`, standard output and error into files in `dir`.
Ran run_process(const std::string& program, const std::vector<std::string>& args, const std::string& dir) {
    const std::string out = dir + "/stdout.txt", err = dir + "/stderr.txt";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    Ran r;
    const int failed = posix_spawnp(&pid, program.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (failed != 0) {
        ADD_FAILURE() << "cannot start " << program;
        return r;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    r.out = text_of(out);
    r.err = text_of(err);
    return r;
}

class CameraFiles : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    std::string path(const std::string& name) const {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }
    void put(const std::string& name, const Bytes& bytes) const { write_file_atomically(path(name), bytes); }
    Ran cli(std::vector<std::string> args) const {
        args.insert(args.begin(), "compose");
        return run_process(DEROVAR_CLI_BINARY, args, dir_.path().toStdString());
    }

    QTemporaryDir dir_;
};

Bytes jpeg_of(const Raster& p) { return encode_picture(p, PictureFormat::Jpeg); }
Raster decoded(const Bytes& jpeg) { return decode_jpeg(jpeg.data(), jpeg.size()); }
Bytes cut(const Bytes& b) { return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(b.size() * 6 / 10)); }

// A JPEG whose image data holds a marker in its middle, as a damaged copy may.
Bytes corrupt(Bytes b) {
    const std::size_t at = b.size() * 3 / 4;
    b[at] = 0xFF;
    b[at + 1] = 0xD0;
    return b;
}

struct CameraCase {
    const char* desc;
    std::vector<std::string> inputs;   // files made by the fixture below
    std::string error;                 // after "derovar-cli compose: <first input>: "; empty: the pair composes
    const char* file_named = nullptr;  // the input the error names, where it is not the first
};

class CameraFileTable : public CameraFiles, public testing::WithParamInterface<CameraCase> {};

TEST_P(CameraFileTable, GivesThePairOrOneLineNamingTheFile) {
    const Raster left = scattered(24, 16, 1), right = scattered(24, 16, 2);
    const Bytes left_jpeg = jpeg_of(left), right_jpeg = jpeg_of(right);
    const Bytes large = jpeg_of(scattered(64, 48, 3));  // large enough to be cut inside its image data
    put("left.jpg", left_jpeg);
    put("right.jpg", right_jpeg);
    put("cut.jpg", cut(large));
    put("corrupt.jpg", corrupt(large));
    put("pair.mpo", make_mpo(left_jpeg, right_jpeg, false, kDisparity | 0x20000000, kDisparity));
    put("primary.mpo", make_mpo(left_jpeg, right_jpeg, true, kPrimary, kDisparity));
    put("not_a_pair.mpo", make_mpo(left_jpeg, right_jpeg, false, kPrimary, kUndefined));
    put("broken.mpo", make_mpo(left_jpeg, cut(large), false, kPrimary, kDisparity));

    const CameraCase& c = GetParam();
    std::vector<std::string> args;
    for (const std::string& name : c.inputs) args.push_back(path(name));
    args.insert(args.end(), {"-o", path("out.bmp")});
    const Ran r = cli(args);
    EXPECT_EQ(r.out, "");
    if (c.error.empty()) {
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(read_picture(path("out.bmp")), compose(decoded(left_jpeg), decoded(right_jpeg)));
    } else {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
                  "derovar-cli compose: " + path(c.file_named ? c.file_named : c.inputs[0]) + ": " + c.error + "\n");
        EXPECT_FALSE(std::filesystem::exists(path("out.bmp")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CameraFileTable,
    testing::Values(
        CameraCase{"two_jpegs", {"left.jpg", "right.jpg"}, ""}, CameraCase{"mpo_of_two_views", {"pair.mpo"}, ""},
        CameraCase{"mpo_of_a_primary_and_a_view", {"primary.mpo"}, ""},
        CameraCase{"mpo_that_is_no_pair", {"not_a_pair.mpo"}, "MPO file is not a stereo pair"},
        CameraCase{"cut_jpeg", {"cut.jpg", "right.jpg"}, "JPEG image is not valid: premature end of JPEG file"},
        CameraCase{"corrupt_jpeg",
                   {"left.jpg", "corrupt.jpg"},
                   "JPEG image is not valid: corrupt JPEG data: premature end of data segment",
                   "corrupt.jpg"},
        CameraCase{"broken_jpeg_in_an_mpo",
                   {"broken.mpo"},
                   "MPO file is not valid: picture 2: JPEG image is not valid: premature end of JPEG file"}),
    support::case_name);

// PNG files, lossless, make the pair's exact anaglyph; a broken one is refused
// in one line that names it and what is wrong (no lines of a library besides).
TEST_F(CameraFiles, PngPairComposesAndABrokenPngIsRefusedInOneLine) {
    const Raster left = scattered(24, 16, 1), right = scattered(24, 16, 2);
    const Bytes left_png = encode_picture(left, PictureFormat::Png);
    put("left.png", left_png);
    put("right.png", encode_picture(right, PictureFormat::Png));
    put("cut.png", cut(left_png));
    Bytes damaged = left_png;
    damaged[damaged.size() / 2] ^= 0x10;
    put("damaged.png", damaged);

    const Ran good = cli({path("left.png"), path("right.png"), "-o", path("out.bmp")});
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.err, "");
    EXPECT_EQ(read_picture(path("out.bmp")), compose(left, right));
    for (const auto& [file, reason] :
         {std::pair{"cut.png", "file cut short in chunk IDAT"}, std::pair{"damaged.png", "CRC error in chunk IDAT"}}) {
        const Ran r = cli({path(file), path("right.png"), "-o", path("bad.bmp")});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "derovar-cli compose: " + path(file) + ": PNG image is not valid: " + reason + "\n");
    }
}

// A short Python program run on `args` by the system's Python, for which
// scripts/deps.sh installs Pillow (a python3 earlier on the PATH may lack it).
Ran pillow(const std::string& program, const std::vector<std::string>& args, const std::string& dir) {
    std::vector<std::string> all{"-c", program};
    all.insert(all.end(), args.begin(), args.end());
    return run_process("/usr/bin/python3", all, dir);
}

// "-o PAIR.mpo" writes the pair itself, as cameras do; our reader, Pillow and
// exiftool each take it back as the same two pictures.
TEST_F(CameraFiles, ComposeWritesThePairAsAnMpoFileOtherProgramsRead) {
    const Raster left = scattered(40, 30, 4), right = scattered(40, 30, 5);
    write_bmp(path("left.bmp"), left);
    write_bmp(path("right.bmp"), right);
    const Ran r = cli({path("left.bmp"), path("right.bmp"), "-o", path("pair.mpo")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const StereoPair pair = read_mpo(path("pair.mpo"));
    EXPECT_EQ(pair.left, decoded(encode_jpeg(rows_of(left), 95)));
    EXPECT_EQ(pair.right, decoded(encode_jpeg(rows_of(right), 95)));

    const std::string dir = dir_.path().toStdString();
    const Ran pil = pillow(
        "import sys\n"
        "from PIL import Image\n"
        "im = Image.open(sys.argv[1])\n"
        "print(im.format, im.n_frames, *[e['Attribute']['MPType'] for e in im.mpinfo[0xB002]], sep='|')\n"
        "for i in range(im.n_frames):\n"
        "    im.seek(i)\n"
        "    im.convert('RGB').save(sys.argv[2] + str(i) + '.bmp')\n",
        {path("pair.mpo"), path("pillow")}, dir);
    ASSERT_EQ(pil.status, 0) << pil.err;
    EXPECT_EQ(pil.out, "MPO|2|Multi-Frame Image: (Disparity)|Multi-Frame Image: (Disparity)\n");
    EXPECT_EQ(read_picture(path("pillow0.bmp")), pair.left);
    EXPECT_EQ(read_picture(path("pillow1.bmp")), pair.right);

    const Ran tags =
        run_process("exiftool", {"-a", "-s", "-s", "-s", "-NumberOfImages", "-MPImageType", path("pair.mpo")}, dir);
    ASSERT_EQ(tags.status, 0) << tags.err;
    EXPECT_EQ(tags.out, "2\nMulti-frame Disparity\nMulti-frame Disparity\n");
    // exiftool cuts the second picture out by its entry's offset and size.
    const Ran second = run_process("exiftool", {"-b", "-MPImage2", path("pair.mpo")}, dir);
    ASSERT_EQ(second.status, 0) << second.err;
    const Bytes mpo = read_file(path("pair.mpo"));
    const auto ranges = mpo_pair_ranges(mpo.data(), mpo.size());
    EXPECT_EQ(second.out, std::string(mpo.begin() + static_cast<std::ptrdiff_t>(ranges[1].offset), mpo.end()));
}

// The pair in the file is the pair as the composition frames it: the right
// picture's size, the right picture moved by the shift.
TEST_F(CameraFiles, AnMpoOutputTakesTheShift) {
    const Raster left = scattered(20, 12, 6), right = scattered(16, 10, 7);
    write_bmp(path("left.bmp"), left);
    write_bmp(path("right.bmp"), right);
    const Ran r = cli({path("left.bmp"), path("right.bmp"), "-o", path("pair.mpo"), "--shift", "3,-2"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Raster framed = compose(rows_of(left), rows_of(right), {.layout = Layout::SideBySide, .dx = 3, .dy = -2});
    const auto [l, rr] = side_by_side_halves(rows_of(framed));
    const StereoPair pair = read_mpo(path("pair.mpo"));
    EXPECT_EQ(pair.left, decoded(encode_jpeg(l, 95)));
    EXPECT_EQ(pair.right, decoded(encode_jpeg(rr, 95)));
}

}  // namespace
