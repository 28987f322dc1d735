#include "core/base/cp1251.h"
#include "support/cases.h"

#include <gtest/gtest.h>

using namespace derovar;

TEST(PairCode, KnownValuesBothWays) {
    const struct {
        QString text;
        std::int16_t code;
    } cases[] = {
        {QStringLiteral("  "), -24544},
        {QStringLiteral("A "), -24511},
        {QStringLiteral("AB"), -15807},
        {QStringLiteral("Яя"), static_cast<std::int16_t>(0xDF + 256 * 0xFF - 32768)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pair_code(c.text), c.code) << c.text.toStdString();
        EXPECT_EQ(pair_text(c.code), c.text) << c.code;
    }
    const auto zero = pair_bytes(0);
    EXPECT_EQ(zero[0], 0);
    EXPECT_EQ(zero[1], 128);
    EXPECT_EQ(pair_code(0, 128), 0);
    EXPECT_EQ(pair_code(255, 255), 32767);
    EXPECT_EQ(pair_code(0, 0), -32768);
}

TEST(PairCode, MissingCharactersArePaddedAndUnencodableBecomeQuestionMarks) {
    EXPECT_EQ(pair_code(QString()), kBlankPair);
    EXPECT_EQ(pair_code(QStringLiteral("  ")), kBlankPair);
    EXPECT_EQ(pair_code(QStringLiteral("A")), -24511);
    EXPECT_EQ(pair_code(QStringLiteral("ABC")), -15807);
    EXPECT_EQ(pair_text(pair_code(QStringLiteral("€日"))), QStringLiteral("€?"));
}

TEST(Cp1251, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(to_cp1251(from_cp1251(all)), all);
    EXPECT_EQ(from_cp1251("\xc3\xee\xf1\xf2\xfc"), QStringLiteral("Гость"));
}
