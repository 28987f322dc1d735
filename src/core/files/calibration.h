#pragma once
// The screen scale `ppcm` (pixels per centimetre) and its file sett.set: one text
// line with the number in decimal, ended by CR LF ("38\r\n"). A reader takes the
// first line; an empty line stands for 0, which means "not calibrated".

#include <cstdint>
#include <string>
#include <string_view>

namespace derovar {

// The scale held by the text of sett.set. Throws Error("'<line>' is not a valid
// integer value") when the first line is not an integer from 0 to 2147483647.
std::uint32_t read_ppcm_text(std::string_view file_text);
// The same for the file at `path` (file errors as read_file throws them).
std::uint32_t read_ppcm_file(const std::string& path);

// "38\r\n" for 38.
std::string ppcm_text(std::uint32_t ppcm);
// Replaces sett.set with ppcm_text(ppcm); a failed write keeps the old file.
void write_ppcm(std::uint32_t ppcm, const std::string& path);

// Guesses from the screen's logical resolution in pixels per inch, truncated toward
// zero and kept within 0..2147483647: ppi / 2.54 (an inch is 2.54 cm), and the
// rounder ppi / 2.5 that "autodetect" has always offered.
std::int32_t ppcm_from_ppi(double ppi);
std::int32_t auto_ppcm_from_ppi(double ppi);

}  // namespace derovar
