// Every writer of the program's files, made to fail in each way a save can fail:
// the standard message comes out and the file saved earlier under that name is
// still there byte for byte, with no temporary file left beside it.
#include "core/base/errors.h"
#include "core/base/safe_file.h"
#include "core/files/calibration.h"
#include "core/files/picture_file.h"
#include "core/files/profile_file.h"
#include "core/files/scene_file.h"
#include "support/cases.h"
#include "support/error_text.h"
#include "support/file_limit.h"

#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

using namespace derovar;

namespace {

using support::PrintTo;

// A writer saves version 1 or version 2 of its content under a path. Version 2 is
// longer than `limit` bytes, so a file size limit of `limit` cuts it short.
struct Writer {
    const char* desc;
    std::function<void(int version, const std::string& path)> save;
    rlim_t limit;
    // The messages for a write cut short by the file size limit and by a full
    // device, a name that may not be written (a folder, a read-only file), and a
    // folder that no longer exists; each may name the path.
    std::function<std::string(const std::string& path)> cut_text;
    std::function<std::string(const std::string& path)> full_text;
    std::function<std::string(const std::string& path)> denied_text;
    std::function<std::string(const std::string& path)> missing_folder_text;
};

r_object object(std::int16_t seed) {
    r_object o;
    o.time = 45000.5;
    o.kind = seed;
    o.x1 = seed;
    o.z3 = static_cast<std::int16_t>(-seed);
    return o;
}

r_user user(int seed) {
    r_user u;
    u.screen_distance = static_cast<std::uint32_t>(50 + seed);
    u.eye_distance = 6;
    set_owner_name(u, QStringLiteral("user %1").arg(seed));
    set_persp_factor(u, 1.5);
    return u;
}

std::string fixed(const char* text, const std::string&) { return text; }
std::string cannot_create(const std::string& path) { return errors::cannot_create_file(path); }

std::vector<Writer> writers() {
    using namespace std::placeholders;
    return {
        {"scene_file",
         [](int v, const std::string& p) {
             a_pole_s list;
             for (int i = 0; i < (v == 1 ? 2 : 40); ++i) list.push_back(object(static_cast<std::int16_t>(i)));
             save_objects(list, p);
         },
         100, std::bind(fixed, errors::file_too_large, _1), std::bind(fixed, errors::disk_full, _1),
         std::bind(fixed, errors::access_denied, _1), std::bind(fixed, errors::invalid_filename, _1)},
        {"users_set",
         [](int v, const std::string& p) {
             std::vector<r_user> list;
             for (int i = 0; i < (v == 1 ? 1 : 5); ++i) list.push_back(user(i));
             save_users(list, p);
         },
         200, std::bind(fixed, errors::file_too_large, _1), std::bind(fixed, errors::disk_full, _1),
         std::bind(fixed, errors::access_denied, _1), std::bind(fixed, errors::invalid_filename, _1)},
        {"sett_set", [](int v, const std::string& p) { write_ppcm(v == 1 ? 38 : 123456789, p); }, 5,
         std::bind(fixed, errors::file_too_large, _1), std::bind(fixed, errors::disk_full, _1),
         std::bind(fixed, errors::access_denied, _1), std::bind(fixed, errors::invalid_filename, _1)},
        // Every picture save (stereo pair, anaglyph, flat picture) goes through write_bmp.
        {"bmp_picture",
         [](int v, const std::string& p) {
             Raster picture(v == 1 ? 3 : 64, v == 1 ? 2 : 64, v == 1 ? kBlack : 0x123456);
             picture.set_pixel(1, 1, 0xABCDEF);
             write_bmp(p, picture);
         },
         4096, cannot_create, cannot_create, cannot_create, cannot_create},
    };
}

class FailingSave : public ::testing::TestWithParam<Writer> {
protected:
    QTemporaryDir dir;
    std::string path(const char* name) const { return dir.filePath(QString::fromUtf8(name)).toStdString(); }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
};

TEST_P(FailingSave, WriteCutShortKeepsTheEarlierFile) {
    const Writer& w = GetParam();
    const std::string file = path("saved");
    w.save(1, file);
    const Bytes before = read_file(file);
    std::string text;
    {
        FileSizeLimit limit(w.limit);
        text = error_text([&] { w.save(2, file); });
    }
    EXPECT_EQ(text, w.cut_text(file));
    EXPECT_EQ(read_file(file), before);
    EXPECT_EQ(files(), QStringList{QStringLiteral("saved")}) << "no temporary file is left";
    // The same save goes through once there is room again.
    w.save(2, file);
    EXPECT_GT(read_file(file).size(), w.limit);
}

TEST_P(FailingSave, NameOfAFolderIsRefusedAndTheFolderKept) {
    const Writer& w = GetParam();
    const std::string folder = path("folder");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    w.save(1, folder + "/inside");
    EXPECT_EQ(error_text([&] { w.save(2, folder); }), w.denied_text(folder));
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files), QStringList{QStringLiteral("inside")});
    EXPECT_EQ(files(), QStringList{});
}

// Replacing a file needs only its folder to be writable; a file marked read-only
// is kept all the same, also for a process that may write anything (root).
TEST_P(FailingSave, ReadOnlyFileStaysAsItWas) {
    const Writer& w = GetParam();
    const std::string file = path("saved");
    w.save(1, file);
    const Bytes before = read_file(file);
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    EXPECT_EQ(error_text([&] { w.save(2, file); }), w.denied_text(file));
    EXPECT_EQ(read_file(file), before);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(files(), QStringList{QStringLiteral("saved")}) << "no temporary file is left";
}

TEST_P(FailingSave, ReplacedFileKeepsItsOwnerAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "only a process run by root can give a file to another owner";
    const Writer& w = GetParam();
    const std::string file = path("saved");
    w.save(1, file);
    ASSERT_EQ(::chown(file.c_str(), 4321, 4322), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    w.save(2, file);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_P(FailingSave, VanishedFolderIsReportedAndNothingIsWrittenElsewhere) {
    const Writer& w = GetParam();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("gone")));
    const std::string file = path("gone/saved");
    w.save(1, file);
    ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("gone"))).removeRecursively());
    EXPECT_EQ(error_text([&] { w.save(2, file); }), w.missing_folder_text(file));
    EXPECT_EQ(files(), QStringList{});
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("gone"))).exists());
}

TEST_P(FailingSave, FullDeviceGivesDiskFull) {
    const Writer& w = GetParam();
    EXPECT_EQ(error_text([&] { w.save(2, "/dev/full"); }), w.full_text("/dev/full"));
}

INSTANTIATE_TEST_SUITE_P(Writers, FailingSave, ::testing::ValuesIn(writers()), support::case_name);

}  // namespace
