#include "core/base/cpu_features.h"

namespace derovar {

namespace cpu_detail {

// These are static initialisers, which may run before the runtime's own start-up
// code has looked at the processor: __builtin_cpu_init looks first.
#if defined(__x86_64__) || defined(__i386__)
const bool kHasSse3 = (__builtin_cpu_init(), __builtin_cpu_supports("sse3") != 0);
const bool kHasAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
#else
const bool kHasSse3 = false;
const bool kHasAvx2 = false;
#endif
std::atomic<bool> vector_kernels_allowed{true};

}  // namespace cpu_detail

void allow_vector_kernels(bool allowed) { cpu_detail::vector_kernels_allowed.store(allowed); }

}  // namespace derovar
