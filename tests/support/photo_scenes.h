#pragma once
// Synthetic stereo photographs with known answers: a textured picture (value noise
// in three octaves, different in each channel, so that features and the matcher
// find something everywhere), and pairs of flat textured layers at known
// disparities, the nearer covering the farther in each picture.

#include "core/files/pair_file.h"
#include "core/files/pfm_file.h"
#include "core/raster/raster.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace support {

// Smooth noise: random values on a grid of `cell` pixels, interpolated.
class ValueNoise {
public:
    ValueNoise(int w, int h, int cell, std::mt19937& random)
        : cell_(cell), gw_(w / cell + 2), gh_(h / cell + 2), grid_(static_cast<std::size_t>(gw_ * gh_)) {
        std::uniform_real_distribution<double> u(0, 1);
        for (double& v : grid_) v = u(random);
    }
    [[nodiscard]] double at(int x, int y) const {
        const double fx = static_cast<double>(x) / cell_, fy = static_cast<double>(y) / cell_;
        const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
        const double tx = fx - ix, ty = fy - iy;
        const auto g = [this](int i, int j) { return grid_[static_cast<std::size_t>(j * gw_ + i)]; };
        const double top = g(ix, iy) * (1 - tx) + g(ix + 1, iy) * tx;
        const double bottom = g(ix, iy + 1) * (1 - tx) + g(ix + 1, iy + 1) * tx;
        return top * (1 - ty) + bottom * ty;
    }

private:
    int cell_, gw_, gh_;
    std::vector<double> grid_;
};

// A w x h colour texture, the same for the same seed.
inline derovar::Raster texture(int w, int h, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<ValueNoise> octaves;
    for (int channel = 0; channel < 3; ++channel)
        for (const int cell : {24, 7, 2}) octaves.emplace_back(w, h, cell, random);
    derovar::Raster out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t v = 0;
            for (int channel = 0; channel < 3; ++channel) {
                const double s = 0.5 * octaves[static_cast<std::size_t>(3 * channel)].at(x, y) +
                                 0.3 * octaves[static_cast<std::size_t>(3 * channel + 1)].at(x, y) +
                                 0.2 * octaves[static_cast<std::size_t>(3 * channel + 2)].at(x, y);
                v |= static_cast<std::uint32_t>(std::clamp(s * 255, 0.0, 255.0)) << (8 * channel);
            }
            out.set_pixel(x, y, v);
        }
    return out;
}

// A flat layer of the scene: the rectangle it covers in the left picture, and its
// disparity (it lies d columns further left in the right picture).
struct Layer {
    derovar::Rect left_rect;
    int disparity = 0;
    unsigned seed = 1;
};

struct LayeredPair {
    derovar::StereoPair pair;
    derovar::FloatPicture truth;        // the left picture's disparity
    derovar::FloatPicture right_truth;  // the right picture's
};

// The pair of `layers`, from the farthest (first) to the nearest (last).
inline LayeredPair layered_pair(int w, int h, const std::vector<Layer>& layers) {
    const derovar::FloatPicture none{w, h,
                                     std::vector<float>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h))};
    LayeredPair out{{derovar::Raster(w, h), derovar::Raster(w, h)}, none, none};
    for (const Layer& l : layers) {
        // Wide enough for the layer's picture in both eyes.
        const derovar::Raster t = texture(w + 64, h, l.seed);
        for (int y = std::max(0, l.left_rect.top); y < std::min(h, l.left_rect.bottom); ++y)
            for (int x = l.left_rect.left; x < l.left_rect.right; ++x) {
                const std::uint32_t v = static_cast<std::uint32_t>(t.pixel(std::clamp(x + 32, 0, w + 63), y));
                if (x >= 0 && x < w) {
                    out.pair.left.set_pixel(x, y, v);
                    out.truth.at(x, y) = static_cast<float>(l.disparity);
                }
                out.pair.right.set_pixel(x - l.disparity, y, v);
                if (x - l.disparity >= 0 && x - l.disparity < w)
                    out.right_truth.at(x - l.disparity, y) = static_cast<float>(l.disparity);
            }
    }
    return out;
}

}  // namespace support
