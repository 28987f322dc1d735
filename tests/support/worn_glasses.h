#pragma once
// The six ways glasses are worn: each type with its first colour before the left
// eye, and swapped.

#include "core/stereo/glasses.h"

namespace support {

inline constexpr derovar::WornGlasses kRedCyan{derovar::Glasses::RedCyan, false};
inline constexpr derovar::WornGlasses kCyanRed{derovar::Glasses::RedCyan, true};
inline constexpr derovar::WornGlasses kGreenMagenta{derovar::Glasses::GreenMagenta, false};
inline constexpr derovar::WornGlasses kMagentaGreen{derovar::Glasses::GreenMagenta, true};
inline constexpr derovar::WornGlasses kAmberBlue{derovar::Glasses::AmberBlue, false};
inline constexpr derovar::WornGlasses kBlueAmber{derovar::Glasses::AmberBlue, true};

}  // namespace support
