#include "core/photo/alignment.h"
#include "core/photo/disparity.h"

#include <algorithm>
#include <cmath>

// The parts of the photograph layer that need no OpenCV, linked into every program
// that uses the layer (the rest lives in the module that photo_module.h describes).

namespace derovar {

namespace {

double percentile(std::vector<double> v, double q) {
    const auto at = static_cast<std::ptrdiff_t>(std::lround(q * static_cast<double>(v.size() - 1)));
    std::nth_element(v.begin(), v.begin() + at, v.end());
    return v[static_cast<std::size_t>(at)];
}

}  // namespace

void PhotoProgress::report(int percent) const {
    if (cancel != nullptr && cancel->load()) throw Cancelled();
    if (progress) progress(percent);
}

DisparityRange range_from_matches(const std::vector<PointMatch>& matches) {
    if (matches.empty()) return {};
    std::vector<double> d;
    for (const PointMatch& m : matches) d.push_back(m.xl - m.xr);
    const double lo = percentile(d, 0.01);
    const double hi = percentile(d, 0.99);
    const double margin = std::max(6.0, 0.25 * (hi - lo));
    return {static_cast<int>(std::floor(lo - margin)), static_cast<int>(std::ceil(hi + margin))};
}

int suggested_shift(const std::vector<PointMatch>& matches) {
    if (matches.empty()) return 0;
    std::vector<double> parallax;
    for (const PointMatch& m : matches) parallax.push_back(m.xr - m.xl);
    const auto at = static_cast<std::ptrdiff_t>(std::floor(0.02 * static_cast<double>(parallax.size() - 1)));
    std::nth_element(parallax.begin(), parallax.begin() + at, parallax.end());
    return static_cast<int>(std::lround(-parallax[static_cast<std::size_t>(at)]));
}

}  // namespace derovar
