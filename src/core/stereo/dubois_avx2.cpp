// The Dubois kernel with AVX2 gathers: dubois_row_portable four pixels at a time,
// the same sums (loads of four lanes, added in the same order) encoded through the
// same sRGB tables, so that it gives the same words. Chosen by dubois_row.
#include "core/stereo/row_kernels.h"

#ifdef DEROVAR_HAS_AVX2_KERNEL

#include "core/raster/raster.h"
#include "core/stereo/srgb.h"

#include <immintrin.h>

namespace derovar {

namespace {

// to_srgb_lanes on four values of one output channel at once, by gathers.
__attribute__((target("avx2"))) inline __m128i to_srgb_avx2(const SrgbTables& t, __m256d x) {
    const __m128i bin = _mm_min_epi32(
        _mm_max_epi32(_mm256_cvttpd_epi32(_mm256_mul_pd(x, _mm256_set1_pd(kSrgbBins))), _mm_setzero_si128()),
        _mm_set1_epi32(kSrgbBins));
    // Each lane's code and the next bin's, from one gather of four bytes (the
    // masked form, with every lane on, starts from zeros rather than from an
    // undefined register, which the compiler would warn of).
    const __m128i codes = _mm_mask_i32gather_epi32(_mm_setzero_si128(), reinterpret_cast<const int*>(t.bin_code), bin,
                                                   _mm_set1_epi32(-1), 1);
    const __m128i k = _mm_and_si128(codes, _mm_set1_epi32(0xFF));
    // Most bins hold no threshold: their code is the value's.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(k, _mm_and_si128(_mm_srli_epi32(codes, 8), _mm_set1_epi32(0xFF)))) == 0xFFFF)
        return k;
    const __m256d threshold = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), t.threshold + 1, k,
                                                       _mm256_castsi256_pd(_mm256_set1_epi64x(-1)), 8);
    const __m256d above = _mm256_cmp_pd(x, threshold, _CMP_GE_OQ);
    // Each 64-bit lane of the comparison is all ones or zeros: its low halves, as
    // 32-bit -1 or 0, step the codes.
    const __m256i halves =
        _mm256_permutevar8x32_epi32(_mm256_castpd_si256(above), _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
    return _mm_sub_epi32(k, _mm256_castsi256_si128(halves));
}

}  // namespace

__attribute__((target("avx2"))) void dubois_row_avx2(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out,
                                                     int n, const DuboisTables& d) {
    const SrgbTables& s = srgb_tables();
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        __m256d sum[4];
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t p = a[x + i], q = b[x + i];
            const __m256d first =
                _mm256_add_pd(_mm256_add_pd(d.w[0][p & 0xFF], d.w[1][(p >> 8) & 0xFF]), d.w[2][(p >> 16) & 0xFF]);
            const __m256d second =
                _mm256_add_pd(_mm256_add_pd(d.w[3][q & 0xFF], d.w[4][(q >> 8) & 0xFF]), d.w[5][(q >> 16) & 0xFF]);
            sum[i] = _mm256_add_pd(first, second);
        }
        const __m256d rb01 = _mm256_unpacklo_pd(sum[0], sum[1]);  // r0 r1 b0 b1
        const __m256d g01 = _mm256_unpackhi_pd(sum[0], sum[1]);   // g0 g1 .. ..
        const __m256d rb23 = _mm256_unpacklo_pd(sum[2], sum[3]);
        const __m256d g23 = _mm256_unpackhi_pd(sum[2], sum[3]);
        const __m128i r = to_srgb_avx2(s, _mm256_permute2f128_pd(rb01, rb23, 0x20));
        const __m128i g = to_srgb_avx2(s, _mm256_permute2f128_pd(g01, g23, 0x20));
        const __m128i bl = to_srgb_avx2(s, _mm256_permute2f128_pd(rb01, rb23, 0x31));
        const __m128i words =
            _mm_or_si128(_mm_or_si128(r, _mm_slli_epi32(g, 8)),
                         _mm_or_si128(_mm_slli_epi32(bl, 16), _mm_set1_epi32(static_cast<int>(Raster::kOpaque))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), words);
    }
    dubois_row_portable(a + x, b + x, out + x, n - x, d);
}

}  // namespace derovar

#endif
