#pragma once
// The program's one error type. Its text is what the user sees in the error box,
// so the texts are the standard ones the program has always shown.

#include <stdexcept>
#include <string>

namespace derovar {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& text) : std::runtime_error(text), cause_("") {}
    // An error whose standard text stands for a more particular one, kept as its
    // cause: "Cannot create file X" for "File too large". A window shows both.
    Error(const std::string& text, const std::string& cause) : std::runtime_error(text), cause_(cause) {}

    // Empty where the text says it all.
    [[nodiscard]] const char* cause() const noexcept { return cause_.what(); }

private:
    // A runtime_error holds its text so that copies cannot throw, as an exception's must not.
    std::runtime_error cause_;
};

namespace errors {
// Standard texts; the ones with an argument take the offending text or number.
inline constexpr const char* file_not_found = "File not found";
inline constexpr const char* invalid_filename = "Invalid filename";
inline constexpr const char* too_many_open_files = "Too many open files";
inline constexpr const char* access_denied = "File access denied";
inline constexpr const char* read_beyond_eof = "Read beyond end of file";
inline constexpr const char* disk_full = "Disk full";
// A write beyond the file size limit (ulimit -f), which no free space would mend.
inline constexpr const char* file_too_large = "File too large";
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

// Why `dir` cannot hold files, where the trouble is one of the folders on its way:
// "folder X does not exist" or "X is not a folder", X the first such; empty when
// `dir` is a folder (an empty name is the current folder) or nothing can be told.
std::string folder_problem(const std::string& dir);

// Throws Error(from_errno(err, path)), with the folder_problem of the file's folder
// as the error's cause where the folder is what failed.
[[noreturn]] void throw_errno(int err, const std::string& path);

// The cause given to an error for a folder where a file is wanted.
inline constexpr const char* is_a_folder = "is a folder";
}  // namespace errors

}  // namespace derovar
