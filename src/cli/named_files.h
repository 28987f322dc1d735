#pragma once
// Failed work on a file is reported as "PATH: reason", so that every error line
// of derovar-cli names the file it concerns, whichever core function failed.

#include "core/base/errors.h"
#include "core/raster/raster.h"

#include <string>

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

// A picture as the window reads it ("PATH: File not found", "PATH: Bitmap image
// is not valid", ...).
Raster read_picture_file(const std::string& path);
// `picture` under `path` in the format its extension asks for (a 24-bit BMP for
// ".bmp" and every name without a known extension; "PATH: Disk full", ...); an
// earlier file of that name stays as it was on failure.
void write_picture_file(const std::string& path, const Raster& picture);

}  // namespace derovar::cli
