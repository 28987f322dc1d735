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

// The whole file's bytes, read in place: a regular file is mapped into memory
// (its pages come straight from the page cache, with no copy and no fresh memory
// to clear); anything else (a pipe, a device) is read as read_file reads it.
// Failures throw the same errors as read_file. The bytes stay valid while the
// object lives; a mapped file that another process cuts short meanwhile ends the
// process (SIGBUS), as it does for every program that maps its input.
class FileBytes {
public:
    FileBytes() = default;
    ~FileBytes();
    FileBytes(FileBytes&& other) noexcept;
    FileBytes& operator=(FileBytes&& other) noexcept;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    [[nodiscard]] const std::uint8_t* data() const { return map_ != nullptr ? map_ : read_.data(); }
    [[nodiscard]] std::size_t size() const { return map_ != nullptr ? map_size_ : read_.size(); }

    friend FileBytes map_file(const std::string& path);

private:
    const std::uint8_t* map_ = nullptr;
    std::size_t map_size_ = 0;
    Bytes read_;
};

FileBytes map_file(const std::string& path);

// Replaces `path` with exactly `bytes`; throws Error with the standard text on
// failure, and then the earlier file under that name is untouched. A file that
// may not be written (no write permission, or marked read-only) is not replaced:
// Error("File access denied"). The replacement keeps the earlier file's mode and,
// where the process may, its owner.
void write_file_atomically(const std::string& path, const Bytes& bytes);
// The same for the `size` bytes at `data`.
void write_file_atomically(const std::string& path, const std::uint8_t* data, std::size_t size);

// Called once at the start of a program that saves files. A write beyond the file
// size limit (ulimit -f) then fails like a full disk instead of ending the process,
// and SIGINT or SIGTERM during a save remove its temporary file before they end the
// process as they otherwise would (a signal the caller ignores stays ignored).
void prepare_process_for_saves();

}  // namespace derovar
