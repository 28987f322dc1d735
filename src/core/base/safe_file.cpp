#include "core/base/safe_file.h"

#include "core/base/errors.h"
#include "core/base/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace derovar {

namespace {
void write_all(int fd, const Bytes& bytes, const std::string& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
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
}  // namespace

Bytes read_file(const std::string& path) {
    const UniqueFd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!f.valid()) errors::throw_errno(errno, path);
    struct stat st {};
    if (::fstat(f.get(), &st) != 0) errors::throw_errno(errno, path);
    if (S_ISDIR(st.st_mode)) throw Error(errors::access_denied);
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

void write_file_atomically(const std::string& path_in, const Bytes& bytes) {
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
    if (exists && S_ISDIR(st.st_mode)) throw Error(errors::access_denied);

    if (exists && st.st_mode != 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        const UniqueFd f(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
        if (!f.valid()) errors::throw_errno(errno, path);
        write_all(f.get(), bytes, path);
        return;
    }

    const auto slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string tmpl = dir + "/.derovar-XXXXXX";
    UniqueFd f(::mkostemp(tmpl.data(), O_CLOEXEC));
    if (!f.valid()) errors::throw_errno(errno, path);
    try {
        write_all(f.get(), bytes, path);
        if (::fsync(f.get()) != 0 && errno != EINVAL) errors::throw_errno(errno, path);
        const mode_t mode = exists && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : (0666 & ~current_umask());
        ::fchmod(f.get(), mode);
        // close() reports a delayed write error; the descriptor is gone either way.
        if (::close(f.release()) != 0) errors::throw_errno(errno, path);
        if (::rename(tmpl.c_str(), path.c_str()) != 0) errors::throw_errno(errno, path);
    } catch (...) {
        ::unlink(tmpl.c_str());
        throw;
    }
}

}  // namespace derovar
