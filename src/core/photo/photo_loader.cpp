// The layer's public functions that need OpenCV, calling into the module.
#include "core/base/errors.h"
#include "core/photo/photo_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace derovar {

namespace {

// The folders the module is looked for in: the running program's, then the one above.
std::vector<std::filesystem::path> module_folders() {
    std::error_code e;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", e);
    if (e) return {};
    const std::filesystem::path here = program.parent_path();
    return {here, here.parent_path()};
}

const PhotoKernels* load_kernels() {
    std::string why = "not found beside the program";
    for (const std::filesystem::path& folder : module_folders()) {
        const std::filesystem::path path = folder / kPhotoModule;
        std::error_code e;
        if (!std::filesystem::exists(path, e)) continue;
        // Once loaded the module stays: its kernels may be running on other threads.
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* text = ::dlerror();
            why = text != nullptr ? text : "cannot be loaded";
            continue;
        }
        using Entry = const PhotoKernels* (*)();
        const auto entry = reinterpret_cast<Entry>(::dlsym(module, "derovar_photo_kernels"));
        const PhotoKernels* kernels = entry != nullptr ? entry() : nullptr;
        if (kernels == nullptr || kernels->version != kPhotoKernelsVersion) {
            why = path.string() + " is of another build";
            continue;
        }
        return kernels;
    }
    throw Error(std::string("the photograph module ") + kPhotoModule + " cannot be used: " + why);
}

}  // namespace

const PhotoKernels& photo_kernels() {
    // Loaded by the first caller; a failed load throws and leaves the next call to try again.
    static const PhotoKernels* const kernels = load_kernels();
    return *kernels;
}

PairAlignment find_alignment(const Raster& left, const Raster& right) {
    return photo_kernels().find_alignment(left, right);
}

StereoPair apply_alignment(const Raster& left, const Raster& right, const PairAlignment& a) {
    return photo_kernels().apply_alignment(left, right, a);
}

std::vector<PointMatch> rectified_matches(const Raster& left, const Raster& right) {
    return photo_kernels().rectified_matches(left, right);
}

PairDisparity compute_disparity(const Raster& left, const Raster& right, DisparityRange range,
                                const PhotoProgress& progress) {
    return photo_kernels().compute_disparity(left, right, range, progress);
}

}  // namespace derovar
