#pragma once
// Reading and writing whole files with the program's standard error texts.
//
// A save never damages anything but the file it was asked to write:
// - the bytes go to a temporary file in the target's folder, unnamed where the
//   file system allows (Linux O_TMPFILE), so that not even a killed process leaves
//   it behind; it takes the target's name only once it is complete, and keeps the
//   replaced file's mode, owner (where the process may), access control list and
//   extended attributes;
// - a name that is a symbolic link is written through to the file the link names
//   (a link to nowhere creates that file; a loop of links is refused), and the link
//   stays a link;
// - a name that is not a regular file (a pipe, a terminal, /dev/stdout into a pipe,
//   /dev/null) is written directly: nothing is renamed over it;
// - a file of several names (hard links) is overwritten in place, so that its names
//   stay one file, after the room for the new bytes has been reserved: a full disk
//   or the file size limit refuses the save before the file is touched.
// Nothing is ever renamed over anything but a regular file.

#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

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

// Which file a name stands for, to tell whether two names are one file, or whether
// a file changed since it was read: its device and inode, size and modification
// time. `exists` is false (and the rest zero) for a name that names nothing.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;

    // The same file, whatever happened to its contents.
    [[nodiscard]] bool same_file(const FileIdentity& other) const {
        return exists && other.exists && device == other.device && inode == other.inode;
    }
    // The same file, not written since (as far as size and time tell).
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
// The identity of what `path` names, links followed.
[[nodiscard]] FileIdentity file_identity(const std::string& path);

// A save made ready: the bytes are written out (or, for a target written in place
// or directly, kept) and the file is not yet under its name. Nothing outside a
// temporary file changes until commit(); a PendingFile destroyed uncommitted
// leaves no trace. Throws Error with the standard text when the save cannot be
// made ready: then nothing has changed.
class PendingFile {
public:
    PendingFile(const std::string& path, Bytes bytes);
    // The same for the `size` bytes at `data`, which must stay valid until commit().
    PendingFile(const std::string& path, const std::uint8_t* data, std::size_t size);
    ~PendingFile();
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&&) = delete;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // The name as it was given.
    [[nodiscard]] const std::string& path() const { return path_; }

    // Puts the file under its name. Throws Error on failure; the earlier file under
    // that name is then untouched, except for a file overwritten in place that fails
    // half-way for a reason no reservation foresees (an I/O error).
    void commit();

private:
    friend void commit_together(std::vector<PendingFile>& files, std::size_t* failed);
    enum class Kind { Replace, InPlace, Direct };
    void prepare(const std::uint8_t* data, std::size_t size);
    void link_to_temporary_name();
    void rename_into_place();
    void write_now();
    void discard() noexcept;

    std::string path_;    // as given
    std::string target_;  // links resolved
    Kind kind_ = Kind::Replace;
    Bytes owned_;                         // the bytes, kept for a write at commit()
    const std::uint8_t* data_ = nullptr;  // the bytes of a write at commit()
    std::size_t size_ = 0;
    int fd_ = -1;            // the temporary file, or the file written in place
    bool unnamed_ = false;   // the temporary file has no name yet (O_TMPFILE)
    int slot_ = -1;          // the interrupt handler's record of the temporary name
    std::string temporary_;  // the temporary file's name, once it has one
};

// Replaces `path` with exactly `bytes`, as a PendingFile committed at once; throws
// Error with the standard text on failure, and then the earlier file under that
// name is untouched. A file that may not be written (no write permission, or marked
// read-only) is not replaced: Error("File access denied").
void write_file_atomically(const std::string& path, const Bytes& bytes);
// The same for the `size` bytes at `data`.
void write_file_atomically(const std::string& path, const std::uint8_t* data, std::size_t size);

// Commits files that belong together (the pictures of one render): each first takes
// a temporary name beside its target, and only when all have one do they take their
// own names, so that a failure on the way (a full disk) leaves the earlier files all
// as they were. Files written in place or directly are written last. Throws the
// error of the file that failed, its index in `failed` where given.
void commit_together(std::vector<PendingFile>& files, std::size_t* failed = nullptr);

// Called once at the start of a program that saves files. A write beyond the file
// size limit (ulimit -f) then fails like a full disk instead of ending the process,
// and SIGINT, SIGTERM, SIGHUP (the terminal closed) or SIGQUIT during a save remove
// its named temporary files before they end the process as they otherwise would (a
// signal the caller ignores stays ignored). Unnamed temporary files need nothing:
// they vanish with the process, however it ends.
void prepare_process_for_saves();

}  // namespace derovar
