/*
 * Checks the pixels-per-centimetre setting: how its text is parsed, how it is saved and read back,
 * and how a first value is worked out from the screen's pixels per inch.
 */
#include "core/files/calibration.h"

#include "core/base/errors.h"
#include "core/base/safe_file.h"
#include "support/cases.h"
#include "support/file_limit.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

using namespace derovar;

namespace {

TEST(Calibration, ReadsTheFirstLine) {
    const struct {
        const char* desc;
        std::string_view text;
        // No value here means the text must be refused, with error_line quoted in the message
        // without its line end.
        std::optional<std::uint32_t> ppcm;
        const char* error_line;
    } cases[] = {
        {"written_form", "38\r\n", 38u, nullptr},
        {"no_line_end", "42", 42u, nullptr},
        {"only_first_line", "40\nabc\r\n", 40u, nullptr},
        {"zero", "0\r\n", 0u, nullptr},
        {"empty_file", "", 0u, nullptr},
        {"empty_line", "\r\n17\r\n", 0u, nullptr},
        {"largest", "2147483647\r\n", 2147483647u, nullptr},
        {"not_a_number", "abc\r\n", std::nullopt, "abc"},
        {"negative", "-5\r\n", std::nullopt, "-5"},
        {"beyond_int32", "4294967291\r\n", std::nullopt, "4294967291"},
    };
    for (const auto& c : cases) {
        // Asks whether a value is expected, not whether it is nonzero, so the rows expecting 0
        // come here too.
        if (c.ppcm) {
            EXPECT_EQ(read_ppcm_text(c.text), *c.ppcm) << c.desc;
            continue;
        }
        try {
            read_ppcm_text(c.text);
            ADD_FAILURE() << "accepted " << c.desc;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), std::string("'") + c.error_line + "' is not a valid integer value")
                << c.desc;
        }
    }
}

TEST(Calibration, WritesDigitsAndCrLfAndKeepsTheOldFileOnFailure) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("sett.set")).toStdString();
    write_ppcm(38, path);
    EXPECT_EQ(read_file(path), (Bytes{'3', '8', 13, 10}));
    EXPECT_EQ(read_ppcm_file(path), 38u);
    {
        // The new text needs 8 bytes, six digits and CR LF, so a limit of 3 cuts the write short.
        FileSizeLimit limit(3);
        EXPECT_THROW(write_ppcm(123456, path), Error);
    }
    EXPECT_EQ(read_ppcm_file(path), 38u);
}

TEST(Calibration, GuessesFromPixelsPerInch) {
    // 96 / 2.54 = 37.8 is cut to 37, while the automatic guess is 38; 120 / 2.54 = 47.2 gives 47
    // and 48.
    EXPECT_EQ(ppcm_from_ppi(96), 37);
    EXPECT_EQ(auto_ppcm_from_ppi(96), 38);
    EXPECT_EQ(ppcm_from_ppi(120), 47);
    EXPECT_EQ(auto_ppcm_from_ppi(120), 48);
    EXPECT_EQ(ppcm_from_ppi(0), 0);
    // A result beyond 32 bits stops at the largest value instead of overflowing.
    EXPECT_EQ(ppcm_from_ppi(1e12), INT32_MAX);
}

}  // namespace
