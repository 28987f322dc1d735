/*
 * Words the messages for failed conversions, files and pictures, and turns system error numbers
 * into exceptions. Most functions only build a string; the errno ones also look at the file system
 * to tell a missing file from a missing folder. That look happens after the failed call, so it
 * describes the folders as they are then. The error number is passed in as an argument, so these
 * lookups cannot overwrite it.
 */
#include "core/base/errors.h"

#include <cerrno>
#include <filesystem>

namespace derovar::errors {

std::string io_error(int code) { return "I/O error " + std::to_string(code); }
std::string not_valid_integer(const std::string& text) { return "'" + text + "' is not a valid integer value"; }
std::string not_valid_float(const std::string& text) { return "'" + text + "' is not a valid floating point value"; }
std::string not_valid_datetime(const std::string& text) { return "'" + text + "' is not a valid date and time"; }
std::string cannot_open_file(const std::string& name) { return "Cannot open file " + name; }
std::string cannot_create_file(const std::string& name) { return "Cannot create file " + name; }
namespace {
// "<what> (W×H)", appended piece by piece: a chain of + trips GCC 12's -Wrestrict.
std::string with_size(const char* what, long long width, long long height) {
    std::string text = what;
    text += " (";
    text += std::to_string(width);
    text += "\u00D7";
    text += std::to_string(height);
    text += ")";
    return text;
}
}  // namespace
std::string picture_too_large(long long width, long long height) {
    return with_size("picture too large", width, height);
}
std::string picture_empty(long long width, long long height) { return with_size("picture is empty", width, height); }

std::string from_errno(int err, const std::string& path) {
    switch (err) {
    case ENOENT: {
        // ENOENT covers a missing file and a missing folder alike, so the parent decides. A bare
        // name has an empty parent, meaning the current folder, and is reported as file not found.
        // With the error code passed, a failing check does not throw.
        std::error_code ec;
        const auto parent = std::filesystem::path(path).parent_path();
        if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) return invalid_filename;
        return file_not_found;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL: return invalid_filename;
    case EMFILE:
    case ENFILE: return too_many_open_files;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY: return access_denied;
    case ENOSPC:
    case EDQUOT: return disk_full;
    case EFBIG: return file_too_large;
    // An unlisted number stays visible in the text, as in "I/O error 5".
    default: return io_error(err);
    }
}

std::string folder_problem(const std::string& dir) {
    namespace fs = std::filesystem;
    // The folders from the first one down: the first that is missing or not a folder
    // is the one to name.
    fs::path walked;
    // For "/a/b" this checks "/", "/a" and "/a/b" in turn.
    for (const fs::path& part : fs::path(dir.empty() ? "." : dir)) {
        walked /= part;
        std::error_code ec;
        const fs::file_status st = fs::status(walked, ec);
        // Tested before ec, because a missing path may set ec as well and would otherwise end in
        // the empty answer below.
        if (st.type() == fs::file_type::not_found) return "folder " + walked.string() + " does not exist";
        // Any other failure, such as a folder that may not be searched, proves nothing about this
        // path, so no problem is named.
        if (ec) return {};
        if (!fs::is_directory(st)) return walked.string() + " is not a folder";
    }
    return {};
}

void throw_errno(int err, const std::string& path) {
    std::string text = from_errno(err, path);
    // These two codes can come from the folders above the file. If only "data" exists,
    // "data/x/a.txt" gives the invalid name text plus "folder data/x does not exist"; if the
    // folders are all there, the short text goes alone.
    if (err == ENOENT || err == ENOTDIR) {
        const std::string problem = folder_problem(std::filesystem::path(path).parent_path().string());
        if (!problem.empty()) throw Error(text, problem);
    }
    throw Error(text);
}

}  // namespace derovar::errors
