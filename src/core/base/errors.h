#pragma once
// The program's one error type. Its text is what the user sees in the error box,
// so the texts are the standard ones the program has always shown.

#include <stdexcept>
#include <string>

namespace derovar {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& text) : std::runtime_error(text) {}
};

namespace errors {
// Standard texts; the ones with an argument take the offending text or number.
inline constexpr const char* file_not_found = "File not found";
inline constexpr const char* invalid_filename = "Invalid filename";
inline constexpr const char* too_many_open_files = "Too many open files";
inline constexpr const char* access_denied = "File access denied";
inline constexpr const char* read_beyond_eof = "Read beyond end of file";
inline constexpr const char* disk_full = "Disk full";
inline constexpr const char* bitmap_not_valid = "Bitmap image is not valid";
inline constexpr const char* division_by_zero = "Floating point division by zero";
inline constexpr const char* invalid_float_op = "Invalid floating point operation";

std::string io_error(int code);                           // "I/O error %d"
std::string not_valid_integer(const std::string& text);   // "'%s' is not a valid integer value"
std::string not_valid_float(const std::string& text);     // "'%s' is not a valid floating point value"
std::string not_valid_datetime(const std::string& text);  // "'%s' is not a valid date and time"
std::string cannot_open_file(const std::string& name);    // "Cannot open file %s"
std::string cannot_create_file(const std::string& name);  // "Cannot create file %s"
// A picture beyond what the program holds (kMaxPicturePixels): "picture too large (W×H)".
std::string picture_too_large(long long width, long long height);
// A picture of no pixels, which no BMP file can hold (one saved before anything
// was drawn): "picture is empty (W×H)".
std::string picture_empty(long long width, long long height);

// Maps an errno value from a file operation on `path` to its standard text.
// A missing folder on the way to the file reads "Invalid filename", a missing
// file in an existing folder "File not found".
std::string from_errno(int err, const std::string& path);

[[noreturn]] void throw_errno(int err, const std::string& path);
}  // namespace errors

}  // namespace derovar
