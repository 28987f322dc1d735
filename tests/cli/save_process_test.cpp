// Saves of the real derovar-cli process where what it writes to is not a plain
// new file: links, pipes, files with several names or an access control list, its
// own inputs, a full disk, and a process ended half-way through a large write; and
// the one line it prints for broken picture files.
#include "core/files/pair_file.h"
#include "core/files/picture_file.h"
#include "core/files/profile_file.h"
#include "core/files/scene_file.h"
#include "support/pictures.h"
#include "support/scene_builder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace derovar;

namespace {

std::string text_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// How the process ended and what it printed.
struct Ended {
    int status = -1;  // exit status, or -1 when a signal ended it
    std::string out, err;
};

class SaveProcess : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        a_pole_s scene{support::point("P1", 10, 10, 100), support::point("P2", 100, 50, 100),
                       support::line("P1", "P2", 2)};
        save_objects(scene, path("s.obj_i"));
        expected_model_ = run({"export", path("s.obj_i"), "-o", path("expected.obj")}).status == 0
                              ? read_file(path("expected.obj"))
                              : Bytes{};
        ASSERT_FALSE(expected_model_.empty());
        ::unlink(path("expected.obj").c_str());
    }

    std::string path(const std::string& name) const {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }
    QStringList files() const {
        return QDir(dir_.path())
            .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::AllDirs | QDir::NoDotAndDotDot);
    }

    // Starts derovar-cli with `args`, every signal at its default action as a shell
    // starts it, its stdout into a pipe; returns its pid and the pipe's read end.
    pid_t start(const std::vector<std::string>& args, int& out_pipe) const {
        int p[2];
        if (::pipe(p) != 0) return -1;
        const std::string err = path("stderr.txt");
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (int sig = 1; sig < NSIG; ++sig) std::signal(sig, SIG_DFL);
            ::dup2(p[1], 1);
            ::close(p[0]);
            ::close(p[1]);
            const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(e, 2);
            std::vector<char*> argv{const_cast<char*>("derovar-cli")};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(DEROVAR_CLI_BINARY, argv.data());
            ::_exit(127);
        }
        ::close(p[1]);
        out_pipe = p[0];
        return pid;
    }
    Ended finish(pid_t pid, int out_pipe) const {
        Ended e;
        char buf[65536];
        for (ssize_t n; (n = ::read(out_pipe, buf, sizeof buf)) > 0;) e.out.append(buf, static_cast<std::size_t>(n));
        ::close(out_pipe);
        int status = 0;
        ::waitpid(pid, &status, 0);
        e.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        e.err = text_of(path("stderr.txt"));
        ::unlink(path("stderr.txt").c_str());
        return e;
    }
    Ended run(const std::vector<std::string>& args) const {
        int out = -1;
        const pid_t pid = start(args, out);
        return finish(pid, out);
    }

    QTemporaryDir dir_;
    Bytes expected_model_;  // what export writes for s.obj_i
};

std::string link_target(const std::string& link) {
    char buf[4096];
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
    return n < 0 ? std::string() : std::string(buf, static_cast<std::size_t>(n));
}

TEST_F(SaveProcess, ALinkIsWrittenThroughAndStaysALink) {
    // A link to a file replaces that file, a link to nowhere creates the file it
    // names, as editors do; the links themselves stay as they were.
    write_file_atomically(path("model.obj"), Bytes{'o', 'l', 'd'});
    ASSERT_EQ(::symlink("model.obj", path("to-model").c_str()), 0);
    ASSERT_EQ(::symlink("sub/new.obj", path("to-new").c_str()), 0);
    ASSERT_EQ(::mkdir(path("sub").c_str(), 0755), 0);
    for (const char* link : {"to-model", "to-new"}) {
        SCOPED_TRACE(link);
        const Ended e = run({"export", path("s.obj_i"), "-o", path(link)});
        EXPECT_EQ(e.status, 0) << e.err;
        struct stat st {};
        ASSERT_EQ(::lstat(path(link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(read_file(path(link)), expected_model_);
    }
    EXPECT_EQ(link_target(path("to-model")), "model.obj");
    EXPECT_EQ(read_file(path("sub/new.obj")), expected_model_);

    // A loop of links names no file: refused, and the links stay.
    ASSERT_EQ(::symlink("loop-b", path("loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", path("loop-b").c_str()), 0);
    const Ended loop = run({"export", path("s.obj_i"), "-o", path("loop-a")});
    EXPECT_EQ(loop.status, 1);
    EXPECT_EQ(loop.err, "derovar-cli export: " + path("loop-a") + ": a loop of symbolic links\n");
    EXPECT_EQ(link_target(path("loop-a")), "loop-b");
    EXPECT_EQ(link_target(path("loop-b")), "loop-a");
}

TEST_F(SaveProcess, APipeOrStandardOutputGetsTheBytesAndNothingIsReplaced) {
    // A link to the process's own standard output, as /dev/stdout is (a link to
    // /proc/self/fd/1, there a pipe), "-", and a named pipe: each gets the bytes,
    // and each name stays what it was.
    ASSERT_EQ(::symlink("/proc/self/fd/1", path("stdout").c_str()), 0);
    for (const std::string& out : {path("stdout"), std::string("-")}) {
        SCOPED_TRACE(out);
        const Ended e = run({"export", path("s.obj_i"), "-o", out});
        EXPECT_EQ(e.status, 0) << e.err;
        EXPECT_EQ(e.out, std::string(expected_model_.begin(), expected_model_.end()));
    }
    EXPECT_EQ(link_target(path("stdout")), "/proc/self/fd/1");

    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0644), 0);
    std::string through_fifo;
    std::thread reader([&] { through_fifo = text_of(path("fifo")); });
    const Ended e = run({"export", path("s.obj_i"), "-o", path("fifo")});
    reader.join();
    EXPECT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(through_fifo, std::string(expected_model_.begin(), expected_model_.end()));
    struct stat st {};
    ASSERT_EQ(::lstat(path("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(SaveProcess, AFileOfSeveralNamesStaysOneFile) {
    write_file_atomically(path("a.obj"), Bytes(5000, 'x'));  // longer than the new bytes
    ASSERT_EQ(::link(path("a.obj").c_str(), path("b.obj").c_str()), 0);
    const Ended e = run({"export", path("s.obj_i"), "-o", path("b.obj")});
    EXPECT_EQ(e.status, 0) << e.err;
    struct stat a {
    }, b{};
    ASSERT_EQ(::stat(path("a.obj").c_str(), &a), 0);
    ASSERT_EQ(::stat(path("b.obj").c_str(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino);
    EXPECT_EQ(a.st_nlink, 2u);
    EXPECT_EQ(read_file(path("a.obj")), expected_model_);
}

TEST_F(SaveProcess, AReplacedFileKeepsItsAccessControlListAndAttributes) {
    write_file_atomically(path("model.obj"), Bytes{'o', 'l', 'd'});
    // A named user may read, the owning group only read (its mode bits say more).
    ASSERT_EQ(::chmod(path("model.obj").c_str(), 0664), 0);
    ASSERT_EQ(std::system(("setfacl -m u:nobody:r--,g::r--,m::rw- " + path("model.obj")).c_str()), 0);
    const char value[] = "kept";
    ASSERT_EQ(::setxattr(path("model.obj").c_str(), "user.note", value, sizeof value - 1, 0), 0);
    const auto acl = [&] {
        const std::string listing = path("acl.txt");
        EXPECT_EQ(std::system(("getfacl -c " + path("model.obj") + " > " + listing).c_str()), 0);
        return text_of(listing);
    };
    const std::string before = acl();
    ASSERT_NE(before.find("user:nobody:r--"), std::string::npos) << before;

    const Ended e = run({"export", path("s.obj_i"), "-o", path("model.obj")});
    EXPECT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(read_file(path("model.obj")), expected_model_);
    EXPECT_EQ(acl(), before);
    char got[16] = {};
    EXPECT_EQ(::getxattr(path("model.obj").c_str(), "user.note", got, sizeof got), 4);
    EXPECT_STREQ(got, value);
}

TEST_F(SaveProcess, AnInputIsNeverItsOwnOutput) {
    write_picture(path("a.bmp"), scattered(8, 8, 1));
    write_picture(path("b.bmp"), scattered(8, 8, 2));
    ASSERT_EQ(::symlink("s.obj_i", path("scene-link").c_str()), 0);
    const Bytes scene = read_file(path("s.obj_i")), a = read_file(path("a.bmp"));
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"export", path("s.obj_i"), "-o", path("s.obj_i")},
         "export: -o " + path("s.obj_i") + " is the input " + path("s.obj_i")},
        {{"export", path("scene-link"), "-o", path("s.obj_i")},
         "export: -o " + path("s.obj_i") + " is the input " + path("scene-link") + " (the same file)"},
        {{"import", path("s.obj_i"), "-o", path("s.obj_i")},
         "import: -o " + path("s.obj_i") + " is the input " + path("s.obj_i")},
        {{"compose", path("a.bmp"), path("b.bmp"), "-o", path("a.bmp")},
         "compose: -o " + path("a.bmp") + " is the input " + path("a.bmp")},
        {{"split", path("a.bmp"), "--left", path("l.bmp"), "--right", path("a.bmp")},
         "split: --right " + path("a.bmp") + " is the input " + path("a.bmp")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        const Ended e = run(c.args);
        EXPECT_EQ(e.status, 2);
        EXPECT_EQ(e.err, "derovar-cli " + c.err + ", which the output would replace; choose another name\n");
    }
    // Two outputs that are one file, however named: the second would replace the first.
    for (const std::string& right : {path("l.bmp"), dir_.path().toStdString() + "/./l.bmp"}) {
        const Ended twice = run({"split", path("a.bmp"), "--left", path("l.bmp"), "--right", right});
        EXPECT_EQ(twice.status, 2);
        EXPECT_EQ(twice.err, "derovar-cli split: --left " + path("l.bmp") + " and --right " + right +
                                 " are the same file, which the second would replace; choose another name\n");
        EXPECT_FALSE(std::filesystem::exists(path("l.bmp")));
    }
    // A render whose scene is one of the five pictures it writes.
    ASSERT_EQ(::rename(path("s.obj_i").c_str(), path("left.bmp").c_str()), 0);
    const Ended e = run({"render", path("left.bmp"), "--out", dir_.path().toStdString(), "--eye", "6", "--screen", "60",
                         "--ppcm", "38", "--size", "20x20"});
    EXPECT_EQ(e.status, 2);
    EXPECT_EQ(e.err, "derovar-cli render: --out " + path("left.bmp") + " is the input " + path("left.bmp") +
                         ", which the output would replace; choose another name\n");
    EXPECT_EQ(read_file(path("left.bmp")), scene);
    EXPECT_EQ(read_file(path("a.bmp")), a);
}

// A BMP file of w x h black pixels made in an instant: a sparse file of the size.
void sparse_bmp(const std::string& path, int w, int h) {
    std::vector<std::uint8_t> headers(kBmp24Headers);
    put_bmp24_headers(headers.data(), w, h);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, headers.data(), headers.size()), static_cast<ssize_t>(headers.size()));
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(bmp24_file_size(w, h))), 0);
    ::close(fd);
}

// Whether process `pid` has a file open in folder `dir` other than those named:
// the temporary file of a save in progress (an unnamed one reads "dir/#123 (deleted)").
bool writing_in(pid_t pid, const std::string& dir, const std::vector<std::string>& named) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    QDir d(QString::fromStdString(fds));
    for (const QString& fd : d.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const std::string target = link_target(fds + "/" + fd.toStdString());
        if (target.rfind(dir + "/", 0) != 0) continue;
        bool known = false;
        for (const std::string& n : named) known = known || target == n;
        if (!known) return true;
    }
    return false;
}

TEST_F(SaveProcess, ASaveEndedHalfWayLeavesNoTemporaryFile) {
    // SIGHUP is what a closed terminal sends; SIGKILL cannot be handled at all, so
    // only an unnamed temporary file leaves nothing behind it.
    sparse_bmp(path("l.bmp"), 4096, 4096);
    sparse_bmp(path("r.bmp"), 4096, 4096);
    const Bytes earlier{'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    write_file_atomically(path("out.bmp"), earlier);
    const QStringList before = files();
    for (const int sig : {SIGHUP, SIGKILL}) {
        SCOPED_TRACE(sig);
        bool caught = false;
        // The 100 MB side-by-side picture takes a moment to write; a run that ends
        // before it is seen writing is tried again.
        for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
            int out = -1;
            const pid_t pid =
                start({"compose", path("l.bmp"), path("r.bmp"), "-o", path("out.bmp"), "--layout", "sbs"}, out);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (std::chrono::steady_clock::now() < deadline && ::waitpid(pid, nullptr, WNOHANG) == 0) {
                if (writing_in(pid, dir_.path().toStdString(), {path("l.bmp"), path("r.bmp"), path("stderr.txt")})) {
                    ::kill(pid, sig);
                    caught = true;
                    break;
                }
            }
            const Ended e = finish(pid, out);
            if (!caught) {
                // The save was done before it could be seen: put the earlier file back.
                write_file_atomically(path("out.bmp"), earlier);
                continue;
            }
            EXPECT_EQ(e.status, -1) << "ended by the signal";
        }
        ASSERT_TRUE(caught) << "the save was never seen in progress";
        EXPECT_EQ(read_file(path("out.bmp")), earlier);
        EXPECT_EQ(files(), before) << "no temporary file is left";
    }
}

TEST_F(SaveProcess, AComposedPictureBeyondThePictureLimitIsRefusedBeforeItIsMade) {
    // Two pictures of 2^26 pixels side by side are twice what the readers take.
    sparse_bmp(path("l.bmp"), 8192, 8192);
    sparse_bmp(path("r.bmp"), 8192, 8192);
    const Ended e = run({"compose", path("l.bmp"), path("r.bmp"), "-o", path("out.bmp"), "--layout", "sbs"});
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.err, "derovar-cli compose: " + path("out.bmp") + ": picture too large (16384\u00D78192)\n");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("out.bmp"))));
}

TEST_F(SaveProcess, ARenderOnAFullDiskLeavesTheEarlierFivePicturesWhole) {
    // A file system of 1 MiB holds one set of five 200 x 200 pictures (120 KB each)
    // and not two: the second render fails on the way and the first set stays.
    // unshare gives the test a mount of its own: root needs only a mount namespace
    // (a user namespace cannot be made inside a chroot, as on a build root), anyone
    // else a user namespace too.
    const std::string mnt = path("disk"), saved = path("saved");
    ASSERT_EQ(::mkdir(mnt.c_str(), 0755), 0);
    const std::string render = std::string(DEROVAR_CLI_BINARY) + " render " + path("s.obj_i") + " --out " + mnt +
                               " --eye 6 --screen 60 --ppcm 38 --size 200x200";
    const std::string script = "mount -t tmpfs -o size=1m tmpfs " + mnt + " || exit 10; " + render +
                               " || exit 11; mkdir " + saved + " && cp " + mnt + "/* " + saved + "/ || exit 12; " +
                               render + " --background black 2> " + path("second.txt") + "; echo $? > " +
                               path("status.txt") + "; ls -A " + mnt + " > " + path("left.txt") + "; for f in " +
                               saved + "/*; do cmp $f " + mnt + "/$(basename $f) || exit 13; done";
    const std::string unshare = ::geteuid() == 0 ? "unshare -m" : "unshare -rm";
    const int status = std::system((unshare + " sh -c '" + script + "'").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no mount, 11: first render failed, 13: a picture changed";
    EXPECT_EQ(text_of(path("status.txt")), "1\n");
    const std::string err = text_of(path("second.txt"));
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_NE(err.find(": Disk full"), std::string::npos) << err;
    EXPECT_EQ(text_of(path("left.txt")), "anaglyph.bmp\ndepth.bmp\nflat.bmp\nleft.bmp\nright.bmp\n");
}

TEST_F(SaveProcess, BrokenPicturesAndProfilesFailWithOneLine) {
    // Files broken as damaged downloads are: cut short, a byte changed in the middle
    // of the data, and for the camera format a broken second picture. The libraries
    // that read them complain on their own; the user gets one line.
    const Raster picture = scattered(64, 48, 3);
    const Bytes png = encode_picture(picture, PictureFormat::Png), jpeg = encode_picture(picture, PictureFormat::Jpeg);
    const Bytes mpo = encode_mpo(rows_of(picture), rows_of(scattered(64, 48, 4)));
    const auto cut = [](Bytes b, std::size_t keep) {
        b.resize(keep);
        return b;
    };
    const auto changed = [](Bytes b, std::size_t at) {
        b[at] ^= 0x5A;
        return b;
    };
    // A restart marker where none belongs, in the middle of a JPEG's coded data.
    const auto marker = [](Bytes b, std::size_t at) {
        b[at] = 0xFF;
        b[at + 1] = 0xD3;
        return b;
    };
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"cut.png", cut(png, png.size() / 2)},         {"crc.png", changed(png, 20)},
        {"data.png", changed(png, png.size() / 2)},    {"cut.jpg", cut(jpeg, jpeg.size() / 2)},
        {"data.jpg", marker(jpeg, jpeg.size() / 2)},   {"header.jpg", changed(jpeg, 3)},
        {"second.mpo", marker(mpo, mpo.size() - 200)}, {"cut.mpo", cut(mpo, mpo.size() * 3 / 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file_atomically(path(c.name), c.bytes);
        const bool camera = std::string(c.name).ends_with(".mpo");
        const Ended e = camera ? run({"compose", path(c.name), "-o", path("out.bmp")})
                               : run({"split", path(c.name), "--left", path("l.bmp"), "--right", path("r.bmp")});
        EXPECT_EQ(e.status, 1);
        EXPECT_EQ(e.err.rfind("derovar-cli " + std::string(camera ? "compose: " : "split: ") + path(c.name) + ": ", 0),
                  0u)
            << e.err;
        EXPECT_EQ(e.err.find('\n'), e.err.size() - 1) << e.err;
    }

    // A profile whose stored factor is not a number.
    r_user viewer;
    viewer.eye_distance = 6, viewer.screen_distance = 60;
    set_owner_name(viewer, QStringLiteral("nan"));
    viewer.persp_factor = {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F};
    save_users({viewer}, path("nan.set"));
    const Ended e = run({"render", path("s.obj_i"), "--out", path("out"), "--users", path("nan.set"), "--ppcm", "38",
                         "--size", "20x20"});
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.err, "derovar-cli render: " + path("nan.set") +
                         ": profile 0: perspective factor 'NAN' is not a valid floating point value\n");
}

}  // namespace
