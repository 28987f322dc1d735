#include "core/files/calibration.h"

#include "core/base/cp1251.h"
#include "core/base/errors.h"
#include "core/base/number_text.h"
#include "core/base/safe_file.h"

#include <cmath>

namespace derovar {

namespace {
std::int32_t truncated(double v) {
    if (!(v > 0.0)) return 0;  // also NaN
    if (v >= 2147483647.0) return 2147483647;
    return static_cast<std::int32_t>(v);
}
}  // namespace

std::uint32_t read_ppcm_text(std::string_view file_text) {
    const std::size_t end = file_text.find_first_of("\r\n");
    const QString line = from_cp1251(file_text.substr(0, end));
    if (line.isEmpty()) return 0;
    const std::int32_t value = parse_decimal_int32(line);
    // The file is written with digits only; a negative number never comes from the
    // program and would turn into a scale of about four billion.
    if (value < 0) throw Error(errors::not_valid_integer(line.toStdString()));
    return static_cast<std::uint32_t>(value);
}

std::uint32_t read_ppcm_file(const std::string& path) {
    const Bytes bytes = read_file(path);
    return read_ppcm_text(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string ppcm_text(std::uint32_t ppcm) { return std::to_string(ppcm) + "\r\n"; }

void write_ppcm(std::uint32_t ppcm, const std::string& path) {
    const std::string text = ppcm_text(ppcm);
    write_file_atomically(path, Bytes(text.begin(), text.end()));
}

std::int32_t ppcm_from_ppi(double ppi) { return truncated(ppi / 2.54); }
std::int32_t auto_ppcm_from_ppi(double ppi) { return truncated(ppi / 2.5); }

}  // namespace derovar
