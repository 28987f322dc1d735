#pragma once
// The optional instructions of the processor the program runs on, for the fast
// kernels that use them. Each such kernel sits in a file of its own beside the
// portable code it must equal, is chosen at run time in one place, and runs only
// where the processor has its instructions and vector kernels are allowed.

#include <atomic>

namespace derovar {

enum class CpuFeature {
    Sse3,  // FISTTP: 80-bit values truncated to integers without a rounding-mode switch
    Avx2,  // gathers and 256-bit integer lanes: the Dubois anaglyph four pixels at a time
};

namespace cpu_detail {
extern const bool kHasSse3;
extern const bool kHasAvx2;
extern std::atomic<bool> vector_kernels_allowed;
}  // namespace cpu_detail

// Whether a kernel may use `feature`: the processor has it, and vector kernels are
// allowed. Cheap enough to ask for every value.
inline bool cpu_has(CpuFeature feature) {
    const bool has = feature == CpuFeature::Sse3 ? cpu_detail::kHasSse3 : cpu_detail::kHasAvx2;
    return has && cpu_detail::vector_kernels_allowed.load(std::memory_order_relaxed);
}

// Whether kernels may use the optional instructions where the processor has them
// (the default). Without, everything runs the portable kernels, which give the
// same results: tests turn the others off to hold the two to each other.
void allow_vector_kernels(bool allowed);

}  // namespace derovar
