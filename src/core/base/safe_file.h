#pragma once
// Reading and writing whole files with the program's standard error texts.
// Writers never leave a half-written file under the chosen name: the bytes go to
// a temporary file in the same folder, which replaces the old file only once it
// is complete. A name that is a device (such as /dev/full) is written in place,
// since a device cannot be replaced by a file.

#include <cstdint>
#include <string>
#include <vector>

namespace derovar {

using Bytes = std::vector<std::uint8_t>;

// The whole file; throws Error("File not found"), ... on failure.
Bytes read_file(const std::string& path);

// Replaces `path` with exactly `bytes`; throws Error with the standard text on
// failure, and then the earlier file under that name is untouched.
void write_file_atomically(const std::string& path, const Bytes& bytes);

}  // namespace derovar
