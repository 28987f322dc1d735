#include "core/base/safe_file.h"

#include "core/base/errors.h"
#include "core/base/unique_fd.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

// --- Named temporary files and the interrupt handler --------------------------
//
// A temporary file has a name only where the file system cannot make it unnamed,
// and, for an unnamed one, for the moment between taking a name and replacing the
// target. While it has one, the name is kept in a slot here for the handler of
// SIGINT, SIGTERM, SIGHUP and SIGQUIT to remove. A signal handler may only read
// plain memory and call async-signal-safe functions such as unlink, hence fixed
// buffers, and lock-free atomics for saves on several threads at once.
constexpr int kSlots = 16;
struct NameSlot {
    std::atomic<int> state{0};  // 0 free, 1 taken (name not valid), 2 name valid
    char name[PATH_MAX + 32];
};
NameSlot g_slots[kSlots];

// A free slot, or -1 when all are taken (the name then goes unrecorded).
int claim_slot() {
    for (int i = 0; i < kSlots; ++i) {
        int expected = 0;
        if (g_slots[i].state.compare_exchange_strong(expected, 1)) return i;
    }
    return -1;
}
// Records `name` in the slot before the file of that name can exist, so that no
// moment is left in which an interrupt would leave it behind.
void record_name(int slot, const std::string& name) {
    if (slot < 0) return;
    NameSlot& s = g_slots[slot];
    s.state.store(1);
    if (name.size() >= sizeof s.name) return;
    std::memcpy(s.name, name.c_str(), name.size() + 1);
    s.state.store(2, std::memory_order_release);
}
void forget_name(int slot) {
    if (slot >= 0) g_slots[slot].state.store(1);
}
void release_slot(int slot) {
    if (slot >= 0) g_slots[slot].state.store(0);
}

extern "C" void remove_temporaries_and_end(int sig) {
    for (NameSlot& s : g_slots)
        if (s.state.load(std::memory_order_acquire) == 2) ::unlink(s.name);
    // The handler was installed with SA_RESETHAND: the signal, raised again, ends
    // the process the way it would have without us.
    ::raise(sig);
}

// dir/.derovar-XXXXXX with six random letters or digits.
std::string temporary_name(const std::string& dir) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[6] = {};
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
        timespec t{};
        ::clock_gettime(CLOCK_REALTIME, &t);
        const auto mix = static_cast<unsigned long>(t.tv_nsec) ^ (static_cast<unsigned long>(::getpid()) << 20);
        for (std::size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<unsigned char>(mix >> (5 * i));
    }
    std::string name = dir + "/.derovar-";
    for (const unsigned char r : random) name += kLetters[r % (sizeof kLetters - 1)];
    return name;
}

std::string folder_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// --- What a name stands for ---------------------------------------------------

struct Target {
    std::string path;  // links resolved as far as a save needs
    bool exists = false;
    struct stat st {};
    bool nameless = false;  // a regular file that has no folder to write beside it
};

[[noreturn]] void refuse_loop() { throw Error(errors::invalid_filename, "a loop of symbolic links"); }

// A link whose file does not exist: the name the last link of the chain gives,
// which the save creates, as editors and Qt's QSaveFile do.
Target follow_dangling_link(const std::string& path) {
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(at.c_str(), buf, sizeof buf);
        if (n < 0) {
            // Not a link (EINVAL) or nothing there (ENOENT): the name to create.
            if (errno == EINVAL || errno == ENOENT) return {at};
            errors::throw_errno(errno, at);
        }
        if (static_cast<std::size_t>(n) >= sizeof buf) errors::throw_errno(ENAMETOOLONG, at);
        const std::string next(buf, static_cast<std::size_t>(n));
        at = next.front() == '/' ? next : folder_of(at) + "/" + next;
    }
    refuse_loop();
}

Target resolve(const std::string& path) {
    Target t{path};
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0) {
        if (errno == ENOENT) return t;
        errors::throw_errno(errno, path);
    }
    if (!S_ISLNK(link.st_mode)) {
        t.exists = true;
        t.st = link;
        return t;
    }
    // A link: what it names is the file to write.
    if (::stat(path.c_str(), &t.st) != 0) {
        if (errno == ELOOP) refuse_loop();
        if (errno != ENOENT) errors::throw_errno(errno, path);
        return follow_dangling_link(path);
    }
    t.exists = true;
    // Anything but a regular file is written through the link itself (which also
    // reaches what /proc's links name, such as a pipe behind /dev/stdout).
    if (!S_ISREG(t.st.st_mode)) return t;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr)
        t.path = resolved;
    else
        t.nameless = true;  // a file reached through /proc whose name is gone
    return t;
}

// Whether a file that exists may be replaced. Renaming over a file needs only its
// folder to be writable, so the file's own permission is checked first: no write
// permission for this process, or no write bit at all, keeps it as it is (a
// process that may write everything, such as one run by root, still respects a
// file marked read-only, as editors do).
bool may_replace(const std::string& path, const struct stat& st) {
    return (st.st_mode & 0222) != 0 && ::access(path.c_str(), W_OK) == 0;
}

// The extended attributes of `from` given to the file open as `to`: the access
// control list (system.posix_acl_access) among them, so that a replaced file grants
// and refuses what it did. Attributes of the namespaces that need privileges this
// process may not have (security., trusted.) are kept where it can; failing to keep
// the list or a user's attribute refuses the save.
void copy_extended_attributes(const std::string& from, int to) {
    std::vector<char> names;
    for (;;) {
        const ssize_t n = ::listxattr(from.c_str(), nullptr, 0);
        if (n <= 0) return;  // none, or a file system without them
        names.resize(static_cast<std::size_t>(n));
        const ssize_t got = ::listxattr(from.c_str(), names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE) return;
    }
    std::vector<char> value;
    for (std::size_t at = 0; at < names.size(); at += std::strlen(&names[at]) + 1) {
        const char* name = &names[at];
        const bool needed = std::strncmp(name, "system.", 7) == 0 || std::strncmp(name, "user.", 5) == 0;
        ssize_t n = ::getxattr(from.c_str(), name, nullptr, 0);
        if (n >= 0) {
            value.resize(static_cast<std::size_t>(n));
            n = ::getxattr(from.c_str(), name, value.data(), value.size());
        }
        if (n >= 0 && ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(n), 0) == 0) continue;
        if (needed) throw Error(errors::access_denied, std::string("its attribute ") + name + " cannot be kept");
    }
}

// The replaced file's owner, mode and attributes given to its replacement. Only a
// process allowed to give files away (root) can keep another owner; anyone else
// replaces their own file, and a refusal changes nothing then.
void keep_attributes(int fd, const Target& t) {
    const bool owner_kept = ::fchown(fd, t.st.st_uid, t.st.st_gid) == 0;
    (void)owner_kept;
    ::fchmod(fd, t.st.st_mode & 07777);
    copy_extended_attributes(t.path, fd);
}

// A file opened O_TMPFILE given the name `name`: straight from its descriptor where
// the process may (AT_EMPTY_PATH needs a capability), else through /proc.
bool link_unnamed(int fd, const std::string& name) {
    if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno == EEXIST) return false;
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// A new file in `dir` under a fresh temporary name recorded in `slot`, with `mode`.
UniqueFd create_named(const std::string& dir, int slot, mode_t mode, std::string& name) {
    for (int tries = 0; tries < 100; ++tries) {
        name = temporary_name(dir);
        record_name(slot, name);
        UniqueFd f(::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (f.valid()) return f;
        const int err = errno;
        forget_name(slot);
        name.clear();
        if (err != EEXIST) {
            errno = err;
            return f;
        }
    }
    errno = EEXIST;
    return UniqueFd();
}
}  // namespace

void prepare_process_for_saves() {
    // A write past the file size limit then fails with EFBIG ("File too large") and the
    // save cleans up, instead of SIGXFSZ ending the process with edits unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction current {};
        // A signal the caller chose to ignore stays ignored.
        if (::sigaction(sig, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction cleanup {};
        cleanup.sa_handler = remove_temporaries_and_end;
        sigemptyset(&cleanup.sa_mask);
        cleanup.sa_flags = SA_RESETHAND;
        ::sigaction(sig, &cleanup, nullptr);
    }
}

FileIdentity file_identity(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {true, st.st_dev, st.st_ino, static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// --- PendingFile --------------------------------------------------------------

PendingFile::PendingFile(const std::string& path, Bytes bytes) : path_(path), owned_(std::move(bytes)) {
    try {
        prepare(owned_.data(), owned_.size());
    } catch (...) {
        discard();  // a constructor that throws runs no destructor
        throw;
    }
}

PendingFile::PendingFile(const std::string& path, const std::uint8_t* data, std::size_t size) : path_(path) {
    try {
        prepare(data, size);
    } catch (...) {
        discard();
        throw;
    }
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : path_(std::move(other.path_)),
      target_(std::move(other.target_)),
      kind_(other.kind_),
      owned_(std::move(other.owned_)),
      data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      fd_(std::exchange(other.fd_, -1)),
      unnamed_(std::exchange(other.unnamed_, false)),
      slot_(std::exchange(other.slot_, -1)),
      temporary_(std::move(other.temporary_)) {
    other.temporary_.clear();
    // The bytes of a moved vector stay where they were.
    if (!owned_.empty()) data_ = owned_.data();
}

PendingFile::~PendingFile() { discard(); }

void PendingFile::discard() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    release_slot(slot_);
    slot_ = -1;
}

void PendingFile::prepare(const std::uint8_t* data, std::size_t size) {
    if (path_.empty()) throw Error(errors::invalid_filename);
    const Target t = resolve(path_);
    target_ = t.path;
    if (t.exists && S_ISDIR(t.st.st_mode)) throw Error(errors::access_denied, errors::is_a_folder);
    if (t.exists && S_ISREG(t.st.st_mode) && !may_replace(target_, t.st)) throw Error(errors::access_denied);

    if (t.exists && !S_ISREG(t.st.st_mode)) {
        // A pipe, a terminal, a device: written at commit, straight into it.
        kind_ = Kind::Direct;
    } else if (t.exists && (t.st.st_nlink > 1 || t.nameless)) {
        // Replacing one name of several would split it from the others: the file is
        // overwritten in place, once it is known that the bytes fit.
        kind_ = Kind::InPlace;
        UniqueFd f(::open(target_.c_str(), O_WRONLY | O_CLOEXEC));
        if (!f.valid()) errors::throw_errno(errno, target_);
        rlimit limit{};
        if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur)
            throw Error(errors::file_too_large);
        if (size > 0 && ::fallocate(f.get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) != 0 &&
            errno != EOPNOTSUPP && errno != ENOSYS)
            errors::throw_errno(errno, target_);
        fd_ = f.release();
    }
    if (kind_ != Kind::Replace) {
        data_ = data;
        size_ = size;
        return;
    }

    // The replacement of a file starts readable by its owner only, until it has the
    // earlier file's mode; a new file gets the usual mode (umask, or the folder's
    // default access control list).
    const mode_t mode = t.exists ? 0600 : 0666;
    const std::string dir = folder_of(target_);
    UniqueFd f(::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
    unnamed_ = f.valid();
    if (!f.valid()) {
        // File systems without unnamed files say so in one of these ways.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) errors::throw_errno(errno, target_);
        slot_ = claim_slot();
        f = create_named(dir, slot_, mode, temporary_);
        if (!f.valid()) errors::throw_errno(errno, target_);
    }
    // From here on the destructor removes what is made, on every way out.
    fd_ = f.release();
    write_all(fd_, data, size, target_);
    if (::fsync(fd_) != 0 && errno != EINVAL) errors::throw_errno(errno, target_);
    if (t.exists) keep_attributes(fd_, t);
    if (!unnamed_) {
        // close() reports a delayed write error; the descriptor is gone either way.
        if (::close(std::exchange(fd_, -1)) != 0) errors::throw_errno(errno, target_);
    }
    // Written out: the bytes are not needed any more.
    Bytes().swap(owned_);
}

void PendingFile::link_to_temporary_name() {
    if (kind_ != Kind::Replace || !unnamed_) return;
    if (slot_ < 0) slot_ = claim_slot();
    const std::string dir = folder_of(target_);
    for (int tries = 0; tries < 100; ++tries) {
        const std::string name = temporary_name(dir);
        record_name(slot_, name);
        if (link_unnamed(fd_, name)) {
            temporary_ = name;
            unnamed_ = false;
            if (::close(std::exchange(fd_, -1)) != 0) errors::throw_errno(errno, target_);
            return;
        }
        const int err = errno;
        forget_name(slot_);
        if (err != EEXIST) break;
    }
    // Neither way of naming it works here (no /proc): the bytes are copied into a
    // named file, which then gets the same attributes.
    std::string name;
    UniqueFd copy = create_named(dir, slot_, 0600, name);
    if (!copy.valid()) errors::throw_errno(errno, target_);
    temporary_ = name;
    std::uint8_t buf[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd_, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) errors::throw_errno(errno, target_);
        if (n == 0) break;
        write_all(copy.get(), buf, static_cast<std::size_t>(n), target_);
        at += n;
    }
    struct stat st {};
    if (::fstat(fd_, &st) == 0) ::fchmod(copy.get(), st.st_mode & 07777);
    const Target t = resolve(target_);
    if (t.exists) keep_attributes(copy.get(), t);
    if (::fsync(copy.get()) != 0 && errno != EINVAL) errors::throw_errno(errno, target_);
    if (::close(copy.release()) != 0) errors::throw_errno(errno, target_);
    ::close(std::exchange(fd_, -1));
    unnamed_ = false;
}

void PendingFile::rename_into_place() {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) errors::throw_errno(errno, target_);
    temporary_.clear();
    release_slot(slot_);
    slot_ = -1;
}

void PendingFile::write_now() {
    if (kind_ == Kind::Direct) {
        const UniqueFd f(::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
        if (!f.valid()) errors::throw_errno(errno, target_);
        write_all(f.get(), data_, size_, target_);
        return;
    }
    // In place: over the old bytes from the start, then cut to the new length.
    std::size_t done = 0;
    while (done < size_) {
        const ssize_t n = ::pwrite(fd_, data_ + done, size_ - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            errors::throw_errno(errno, target_);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::ftruncate(fd_, static_cast<off_t>(size_)) != 0) errors::throw_errno(errno, target_);
    if (::fsync(fd_) != 0 && errno != EINVAL) errors::throw_errno(errno, target_);
    if (::close(std::exchange(fd_, -1)) != 0) errors::throw_errno(errno, target_);
}

void PendingFile::commit() {
    if (kind_ == Kind::Replace) {
        link_to_temporary_name();
        rename_into_place();
    } else {
        write_now();
    }
    data_ = nullptr;
    Bytes().swap(owned_);
}

void commit_together(std::vector<PendingFile>& files, std::size_t* failed) {
    std::size_t at = 0;
    try {
        for (at = 0; at < files.size(); ++at) files[at].link_to_temporary_name();
        for (at = 0; at < files.size(); ++at)
            if (files[at].kind_ == PendingFile::Kind::Replace) files[at].rename_into_place();
        for (at = 0; at < files.size(); ++at)
            if (files[at].kind_ != PendingFile::Kind::Replace) files[at].commit();
    } catch (...) {
        if (failed != nullptr) *failed = at;
        for (PendingFile& f : files) f.discard();
        throw;
    }
}

void write_file_atomically(const std::string& path, const Bytes& bytes) {
    write_file_atomically(path, bytes.data(), bytes.size());
}

void write_file_atomically(const std::string& path, const std::uint8_t* data, std::size_t size) {
    PendingFile(path, data, size).commit();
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

}  // namespace derovar
