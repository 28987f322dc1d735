#include "core/files/pfm_file.h"

#include "core/base/errors.h"
#include "support/stereo_eval.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace derovar;

namespace {

// The benchmark's own layout: header, then rows from the bottom up, little-endian
// floats, infinity where unknown (NaN too).
TEST(PfmFile, HoldsTheRowsBottomUpInLittleEndianWithInfinityForUnknown) {
    const FloatPicture p{2, 2, {1.5f, kUnknownDisparity, -2.0f, std::nanf("")}};
    const Bytes b = encode_pfm(p);
    const std::string header = "Pf\n2 2\n-1.0\n";
    ASSERT_EQ(b.size(), header.size() + 16);
    EXPECT_EQ(std::string(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(header.size())), header);
    float v[4];
    std::memcpy(v, b.data() + header.size(), 16);
    EXPECT_EQ(v[0], -2.0f);  // the bottom row first
    EXPECT_TRUE(std::isinf(v[1]));
    EXPECT_EQ(v[2], 1.5f);
    EXPECT_TRUE(std::isinf(v[3]));
    EXPECT_EQ(b[header.size() + 3], 0xC0);  // -2.0f = 0xC0000000, its high byte last
}

TEST(PfmFile, IsReadBackAsWrittenAndRefusesAnEmptyPicture) {
    const std::string path = (std::filesystem::temp_directory_path() / "derovar_pfm_test.pfm").string();
    FloatPicture p{3, 2, {0, 1, 2, 3.25f, 4, kUnknownDisparity}};
    write_pfm(path, p);
    const FloatPicture back = stereo_eval::read_pfm(path);
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.values, p.values);
    std::filesystem::remove(path);
    EXPECT_THROW(write_pfm(path, FloatPicture{}), Error);
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
