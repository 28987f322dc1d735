#pragma once
// Helpers shared by the fuzz targets.

#include "core/base/windowless_app.h"

#include <QByteArray>

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

// A file under /tmp that holds each input in turn, for readers that take a path.
class ScratchFile {
public:
    ScratchFile() {
        char name[] = "/tmp/derovar-fuzz-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0) std::abort();
        ::close(fd);
        path_ = name;
    }
    ~ScratchFile() { ::unlink(path_.c_str()); }
    const std::string& path() const { return path_; }
    const std::string& write(const std::uint8_t* data, std::size_t size) {
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        if (f == nullptr) std::abort();
        if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
        std::fclose(f);
        return path_;
    }

private:
    std::string path_;
};

// One application object for the whole run, on the offscreen platform: fonts and
// image plugins need it.
inline void ensure_gui_application() { derovar::ensure_windowless_application("derovar-fuzz"); }

// Takes fixed-size values from the front of an input.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    template <typename T>
    T take() {
        T v{};
        std::uint8_t* out = reinterpret_cast<std::uint8_t*>(&v);
        for (std::size_t i = 0; i < sizeof(T); ++i) out[i] = pos_ < size_ ? data_[pos_++] : 0;
        return v;
    }
    const std::uint8_t* rest() const { return data_ + pos_; }
    std::size_t rest_size() const { return size_ - std::min(pos_, size_); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace fuzz
