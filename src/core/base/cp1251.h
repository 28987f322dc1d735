#pragma once
// Text in files and in name codes uses the single-byte Windows-1251 code page.
// Pair codes pack two such bytes into one signed 16-bit value:
//   value = c1 + 256 * c2 - 32768, and back u = value + 32768, c1 = u mod 256, c2 = u div 256.

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace derovar {

// A character with no byte in the code page becomes '?'.
std::string to_cp1251(const QString& text);
unsigned char cp1251_byte(QChar ch);
QString from_cp1251(std::string_view bytes);
QChar cp1251_char(unsigned char byte);

std::int16_t pair_code(unsigned char c1, unsigned char c2);
std::array<unsigned char, 2> pair_bytes(std::int16_t code);
// The first two characters of `text`; a missing character counts as a space.
std::int16_t pair_code(const QString& text);
// The two characters a pair code stands for.
QString pair_text(std::int16_t code);

// The pair code of two spaces: what the object table stores for an empty name
// cell, and what fills the name slots a row does not use.
inline constexpr std::int16_t kBlankPair = ' ' + 256 * ' ' - 32768;

}  // namespace derovar
