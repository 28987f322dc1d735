#include "cli/named_files.h"

#include "core/base/safe_file.h"
#include "core/files/picture_file.h"

namespace derovar::cli {

// The core's read_picture and write_bmp report every failure to open or write as
// "Cannot open/create file PATH"; going through the bytes keeps the reason
// (missing, denied, disk full) for the one line the user gets.
Raster read_picture_file(const std::string& path) {
    return on_file(path, [&] { return decode_picture(read_file(path)); });
}

void write_picture_file(const std::string& path, const Raster& picture) {
    on_file(path, [&] { write_file_atomically(path, encode_picture(picture, picture_format_for(path))); });
}

}  // namespace derovar::cli
