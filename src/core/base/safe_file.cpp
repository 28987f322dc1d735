#include "core/base/safe_file.h"

#include "core/base/errors.h"
#include "core/base/unique_fd.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace derovar {

namespace {
void write_all(int fd, const std::uint8_t* data, std::size_t size, const std::string& path) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            errors::throw_errno(errno, path);
        }
        done += static_cast<std::size_t>(n);
    }
}

mode_t current_umask() {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

// The temporary file of the save in progress, for the interrupt handler to remove.
// A signal handler may only read plain memory and call async-signal-safe functions
// such as unlink, hence a fixed buffer and a flag instead of a std::string.
char g_temporary[PATH_MAX + 32];
volatile std::sig_atomic_t g_temporary_active = 0;

extern "C" void remove_temporary_and_end(int sig) {
    if (g_temporary_active != 0) ::unlink(g_temporary);
    // The handler was installed with SA_RESETHAND: the signal, raised again, ends
    // the process the way it would have without us.
    ::raise(sig);
}

// Holds a temporary file's name in g_temporary while it may exist.
class TemporaryFile {
public:
    // Creates the file from `dir`/.derovar-XXXXXX; the descriptor is invalid on failure.
    explicit TemporaryFile(const std::string& dir) {
        const std::string tmpl = dir + "/.derovar-XXXXXX";
        if (tmpl.size() >= sizeof g_temporary) {
            errno = ENAMETOOLONG;
            return;
        }
        std::memcpy(g_temporary, tmpl.c_str(), tmpl.size() + 1);
        // Active before the file exists, so no moment is left in which an interrupt
        // would leave it behind; until then it names nothing.
        g_temporary_active = 1;
        fd_.reset(::mkostemp(g_temporary, O_CLOEXEC));
        if (!fd_.valid()) g_temporary_active = 0;
    }
    ~TemporaryFile() {
        if (g_temporary_active != 0 && !renamed_) ::unlink(g_temporary);
        g_temporary_active = 0;
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    [[nodiscard]] UniqueFd& fd() { return fd_; }
    // Moves the complete file over `path`; afterwards there is nothing to remove.
    void rename_to(const std::string& path) {
        if (::rename(g_temporary, path.c_str()) != 0) errors::throw_errno(errno, path);
        renamed_ = true;
        g_temporary_active = 0;
    }

private:
    UniqueFd fd_;
    bool renamed_ = false;
};

// Whether a file that exists may be replaced. Renaming over a file needs only its
// folder to be writable, so the file's own permission is checked first: no write
// permission for this process, or no write bit at all, keeps it as it is (a
// process that may write everything, such as one run by root, still respects a
// file marked read-only, as editors do).
bool may_replace(const std::string& path, const struct stat& st) {
    return (st.st_mode & 0222) != 0 && ::access(path.c_str(), W_OK) == 0;
}
}  // namespace

void prepare_process_for_saves() {
    // A write past the file size limit then fails with EFBIG ("File too large") and the
    // save cleans up, instead of SIGXFSZ ending the process with edits unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
    for (const int sig : {SIGINT, SIGTERM}) {
        struct sigaction current {};
        // A signal the caller chose to ignore stays ignored.
        if (::sigaction(sig, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction cleanup {};
        cleanup.sa_handler = remove_temporary_and_end;
        sigemptyset(&cleanup.sa_mask);
        cleanup.sa_flags = SA_RESETHAND;
        ::sigaction(sig, &cleanup, nullptr);
    }
}

namespace {
// Opens `path` for reading and tells what it is; a folder is refused.
UniqueFd open_for_reading(const std::string& path, struct stat& st) {
    UniqueFd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!f.valid()) errors::throw_errno(errno, path);
    if (::fstat(f.get(), &st) != 0) errors::throw_errno(errno, path);
    if (S_ISDIR(st.st_mode)) throw Error(errors::access_denied, errors::is_a_folder);
    return f;
}

Bytes read_open_file(const UniqueFd& f, const struct stat& st, const std::string& path) {
    // A regular file is read into a buffer of its size at once: growing a vector
    // chunk by chunk would copy a large picture file several times over. Whatever
    // follows (a file that grew meanwhile, or one whose size is not known) is
    // read in chunks; a file that shrank ends where its bytes end.
    Bytes out;
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
        out.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::read(f.get(), out.data() + done, out.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                errors::throw_errno(errno, path);
            }
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        if (done < out.size()) {
            out.resize(done);
            return out;
        }
    }
    std::uint8_t buf[65536];
    for (;;) {
        const ssize_t n = ::read(f.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            errors::throw_errno(errno, path);
        }
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}
}  // namespace

Bytes read_file(const std::string& path) {
    struct stat st {};
    const UniqueFd f = open_for_reading(path, st);
    return read_open_file(f, st, path);
}

FileBytes::~FileBytes() {
    if (map_ != nullptr) ::munmap(const_cast<std::uint8_t*>(map_), map_size_);
}

FileBytes::FileBytes(FileBytes&& other) noexcept
    : map_(std::exchange(other.map_, nullptr)),
      map_size_(std::exchange(other.map_size_, 0)),
      read_(std::move(other.read_)) {}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
    std::swap(map_, other.map_);
    std::swap(map_size_, other.map_size_);
    std::swap(read_, other.read_);
    return *this;
}

FileBytes map_file(const std::string& path) {
    struct stat st {};
    const UniqueFd f = open_for_reading(path, st);
    FileBytes out;
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
        const auto size = static_cast<std::size_t>(st.st_size);
        // MAP_POPULATE maps every page in one call, not one fault per page.
        void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, f.get(), 0);
        if (p != MAP_FAILED) {
            out.map_ = static_cast<const std::uint8_t*>(p);
            out.map_size_ = size;
            return out;
        }
    }
    // Not mappable (a pipe, a device, a file system without mappings): read it.
    out.read_ = read_open_file(f, st, path);
    return out;
}

void write_file_atomically(const std::string& path, const Bytes& bytes) {
    write_file_atomically(path, bytes.data(), bytes.size());
}

void write_file_atomically(const std::string& path_in, const std::uint8_t* data, std::size_t size) {
    if (path_in.empty()) throw Error(errors::invalid_filename);
    std::string path = path_in;

    struct stat st {};
    const bool exists = ::lstat(path.c_str(), &st) == 0;
    if (exists && S_ISLNK(st.st_mode)) {
        // Replace what the link points at, not the link itself.
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) != nullptr) {
            path = resolved;
            if (::stat(path.c_str(), &st) != 0) st = {};
        }
    }
    if (exists && S_ISDIR(st.st_mode)) throw Error(errors::access_denied, errors::is_a_folder);
    if (exists && S_ISREG(st.st_mode) && !may_replace(path, st)) throw Error(errors::access_denied);

    if (exists && st.st_mode != 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        const UniqueFd f(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
        if (!f.valid()) errors::throw_errno(errno, path);
        write_all(f.get(), data, size, path);
        return;
    }

    const auto slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    TemporaryFile temporary(dir);
    UniqueFd& f = temporary.fd();
    if (!f.valid()) errors::throw_errno(errno, path);
    write_all(f.get(), data, size, path);
    if (::fsync(f.get()) != 0 && errno != EINVAL) errors::throw_errno(errno, path);
    if (exists && S_ISREG(st.st_mode)) {
        // The replacement keeps the owner and the mode of the file it replaces. Only
        // a process allowed to give files away (root) can keep another owner; anyone
        // else replaces their own file, and a refusal changes nothing then.
        const bool owner_kept = ::fchown(f.get(), st.st_uid, st.st_gid) == 0;
        (void)owner_kept;
        ::fchmod(f.get(), st.st_mode & 07777);
    } else {
        ::fchmod(f.get(), 0666 & ~current_umask());
    }
    // close() reports a delayed write error; the descriptor is gone either way.
    if (::close(f.release()) != 0) errors::throw_errno(errno, path);
    temporary.rename_to(path);
}

}  // namespace derovar
