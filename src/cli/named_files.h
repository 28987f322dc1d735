#pragma once
// Failed work on a file is reported as "PATH: reason", so that every error line
// of derovar-cli names the file it concerns, whichever core function failed.
// An output named "-" is standard output.

#include "core/base/errors.h"
#include "core/base/safe_file.h"
#include "core/raster/raster.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace derovar::cli {

// What `work` returns; an Error it throws comes back as Error("PATH: its text"),
// or "PATH: its cause" where it has one: the line says what went wrong with that
// file ("folder X does not exist", "File too large"), not only the standard text
// that stands for it in the window ("Invalid filename", "Cannot create file PATH").
template <typename Work>
decltype(auto) on_file(const std::string& path, Work&& work) {
    try {
        return work();
    } catch (const Error& e) {
        throw Error(path + ": " + (*e.cause() != '\0' ? e.cause() : e.what()));
    }
}

// The name that stands for standard output.
inline bool is_standard_output(const std::string& path) { return path == "-"; }

// A picture as the window reads it ("PATH: File not found", "PATH: Bitmap image
// is not valid", ...).
Raster read_picture_file(const std::string& path);
// `picture` under `path` in the format its extension asks for (a 24-bit BMP for
// ".bmp" and every name without a known extension; "PATH: Disk full", ...); an
// earlier file of that name stays as it was on failure. "-" writes a BMP to `out`.
void write_picture_file(const std::string& path, const Raster& picture, std::ostream& out);
// The `size` bytes at `data` under `path`, or on `out` for "-".
void write_output_file(const std::string& path, const std::uint8_t* data, std::size_t size, std::ostream& out);

// An output as the command line named it: "-o" and the path given.
struct NamedOutput {
    std::string option;
    std::string path;
};
// Refuses, as a mistake in the command line, an output that is one of `inputs`
// (the same file, however it is named: the output would replace what it is made
// from), two outputs that are one file (the second would replace the first), or
// standard output named more than once.
void refuse_inputs_as_outputs(const std::vector<NamedOutput>& outputs, const std::vector<std::string>& inputs);

}  // namespace derovar::cli
