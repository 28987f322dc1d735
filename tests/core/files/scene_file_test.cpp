#include "core/files/scene_file.h"
#include "core/base/cp1251.h"
#include "core/base/errors.h"
#include "core/base/safe_file.h"
#include "support/error_text.h"
#include "support/file_limit.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

using namespace derovar;

namespace {

r_object record(std::int16_t seed) {
    r_object o;
    o.time = 45000.25 + seed;
    o.kind = seed;
    o.x1 = static_cast<std::int16_t>(-seed);
    o.x2 = kBlankPair;
    o.x3 = 32767;
    o.y1 = -32768;
    o.y2 = 2;
    o.y3 = 3;
    o.z1 = 4;
    o.z2 = 5;
    o.z3 = static_cast<std::int16_t>(seed * 100);
    o.padding = {0xDE, 0xAD, static_cast<std::uint8_t>(seed), 0xEF};
    return o;
}

Bytes bytes_of(const std::string& path) { return read_file(path); }

void write_bytes(const std::string& path, const Bytes& b) {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before a test loads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

class SceneFile : public testing::Test {
protected:
    QTemporaryDir dir;
    std::string path(const char* name) const { return (dir.path() + "/" + name).toStdString(); }
};

TEST_F(SceneFile, RecordLayoutIsLittleEndianFieldByField) {
    r_object o;
    o.time = 1.0;  // 0x3FF0000000000000
    o.kind = kTriangle;
    o.x1 = 0x0102;
    o.z3 = -2;
    o.padding = {9, 8, 7, 6};
    std::uint8_t b[32];
    encode_object(o, b);
    EXPECT_EQ(b[7], 0x3F);
    EXPECT_EQ(b[6], 0xF0);
    EXPECT_EQ(b[8], 3);
    EXPECT_EQ(b[10], 0x02);
    EXPECT_EQ(b[11], 0x01);
    EXPECT_EQ(b[26], 0xFE);
    EXPECT_EQ(b[27], 0xFF);
    EXPECT_EQ(b[28], 9);
    EXPECT_EQ(b[31], 6);
    EXPECT_EQ(decode_object(b), o);
}

TEST_F(SceneFile, ThreeRecordsRoundTripByteForByte) {
    const a_pole_s three = {record(1), record(2), record(-7)};
    save_objects(three, path("a.obj_i"));
    const Bytes first = bytes_of(path("a.obj_i"));
    ASSERT_EQ(first.size(), 96u);
    a_pole_s loaded = {record(9), record(9), record(9), record(9), record(9)};  // longer list is cut to the file
    load_objects(loaded, path("a.obj_i"));
    EXPECT_EQ(loaded, three);
    save_objects(loaded, path("b.obj_i"));
    EXPECT_EQ(bytes_of(path("b.obj_i")), first);
}

TEST_F(SceneFile, EmptyFileLeavesListAndEmptyListWritesEmptyFile) {
    write_bytes(path("empty.obj_i"), {});
    a_pole_s list = {record(1), record(2)};
    load_objects(list, path("empty.obj_i"));
    EXPECT_EQ(list.size(), 2u);
    save_objects({}, path("zero.obj_i"));
    EXPECT_TRUE(bytes_of(path("zero.obj_i")).empty());
}

TEST_F(SceneFile, IncompleteLastRecordIsDroppedAfterReadBeyondEnd) {
    // 40 bytes are one whole record and 8 bytes of a second. The load reports the error but still
    // cuts the list of three to the one record it could read.
    Bytes b(40, 0);
    encode_object(record(5), b.data());
    write_bytes(path("cut.obj_i"), b);
    a_pole_s list = {record(1), record(2), record(3)};
    EXPECT_EQ(error_text([&] { load_objects(list, path("cut.obj_i")); }), "Read beyond end of file");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], record(5));
}

TEST_F(SceneFile, ReadFailuresGiveStandardTexts) {
    a_pole_s list;
    EXPECT_EQ(error_text([&] { load_objects(list, path("missing.obj_i")); }), "File not found");
    EXPECT_EQ(error_text([&] { load_objects(list, path("no_folder/x.obj_i")); }), "Invalid filename");
    EXPECT_EQ(error_text([&] { load_objects(list, dir.path().toStdString()); }), "File access denied");
}

TEST_F(SceneFile, FailedSavesKeepTheEarlierFile) {
    const a_pole_s one = {record(1)};
    const a_pole_s three = {record(1), record(2), record(3)};
    save_objects(one, path("keep.obj_i"));
    const Bytes before = bytes_of(path("keep.obj_i"));
    {
        // The limit lies between one record (32 bytes) and three (96), so the save fails partway
        // through its data.
        FileSizeLimit limit(40);  // no file may grow past 40 bytes
        EXPECT_EQ(error_text([&] { save_objects(three, path("keep.obj_i")); }), "File too large");
    }
    EXPECT_EQ(bytes_of(path("keep.obj_i")), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file is left";

    EXPECT_EQ(error_text([&] { save_objects(three, dir.path().toStdString()); }), "File access denied");
    EXPECT_EQ(error_text([&] { save_objects(three, path("gone/x.obj_i")); }), "Invalid filename");
    // On Linux this device can be opened, but every write to it fails for lack of space.
    EXPECT_EQ(error_text([&] { save_objects(three, "/dev/full"); }), "Disk full");
}

}  // namespace
