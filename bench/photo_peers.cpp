// The peers that the photograph layer is measured against, side by side with it.
//
//   photo_peers compare DATA        both comparison tables on the benchmark pairs
//                                   in DATA (tests/data/stereo); compare-alignment
//                                   and compare-disparity make one each
//   photo_peers ecc LEFT RIGHT OUT  ECC alignment of the right picture onto the
//                                   left one, the aligned right picture to OUT
//   photo_peers sgbm LEFT RIGHT OUT.pfm   OpenCV's stereo_match sample's SGBM
//   photo_peers make-pairs DATA DIR       the pairs the README times, into DIR
//   photo_peers misalign IN OUT ROWS DEGREES SCALE   a picture moved down, turned
//                                   clockwise and scaled about its centre
//
// The last two are what hyperfine times against derovar-cli align and disparity.

#include "core/files/picture_file.h"
#include "core/photo/alignment.h"
#include "core/photo/disparity.h"
#include "support/stereo_eval.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace derovar;
using namespace derovar::stereo_eval;

namespace {

double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

void compare_alignment(const std::string& data) {
    const std::vector<Misalignment> cases{
        {30, 0, 1}, {0, 3, 1}, {0, 0, 1.04}, {-12, 1.5, 0.98}, {20, -2, 1.03}, {30, 3, 1.04}, {-30, -3, 0.96},
    };
    std::printf(
        "Alignment: true RMS row difference (px) after alignment, over the non-occluded pixels of known "
        "disparity\n\n");
    std::printf(
        "| pair | misalignment (rows, degrees, scale) | before | ours | ours: residual printed | ECC affine "
        "| ECC homography |\n|---|---|---:|---:|---:|---:|---:|\n");
    for (const char* name : {"tsukuba", "teddy"}) {
        const BenchmarkPair p = benchmark_pair(data, name);
        for (const Misalignment& m : cases) {
            const Affine mis = misalignment_map(m, p.right.width(), p.right.height());
            const Raster right = warped(p.right, mis);
            const double before = true_row_residual(p, mis, AlignedMaps{});
            std::string ours = "refused", printed = "-";
            try {
                const PairAlignment a = find_alignment(p.left, right);
                char buf[64];
                std::snprintf(buf, sizeof buf, "%.3f", true_row_residual(p, mis, {a.left, a.right}));
                ours = buf;
                std::snprintf(buf, sizeof buf, "%.3f", a.residual);
                printed = buf;
            } catch (const std::exception& e) {
                ours = std::string("refused: ") + e.what();
            }
            std::string ecc[2];
            const int motions[2] = {cv::MOTION_AFFINE, cv::MOTION_HOMOGRAPHY};
            for (int i = 0; i < 2; ++i) {
                try {
                    const double r = motions[i] == cv::MOTION_HOMOGRAPHY
                                         ? ecc_homography_residual(p, right, mis)
                                         : true_row_residual(p, mis, ecc_alignment(p.left, right, motions[i]));
                    char buf[32];
                    std::snprintf(buf, sizeof buf, "%.3f", r);
                    ecc[i] = buf;
                } catch (const cv::Exception&) {
                    ecc[i] = "did not converge";
                }
            }
            std::printf("| %s | %+.0f, %+.1f, %.2f | %.2f | %s | %s | %s | %s |\n", name, m.vertical, m.degrees,
                        m.scale, before, ours.c_str(), printed.c_str(), ecc[0].c_str(), ecc[1].c_str());
        }
    }
}

void compare_disparity(const std::string& data) {
    std::printf("\nDisparity: share of non-occluded pixels off by more than 2 px (unknown pixels counted as off)\n\n");
    std::printf(
        "| pair | ours | ours: known | ours: s | SGBM (stereo_match sample) | SGBM: known | SGBM: s |\n"
        "|---|---:|---:|---:|---:|---:|---:|\n");
    for (const char* name : {"tsukuba", "teddy"}) {
        const BenchmarkPair p = benchmark_pair(data, name);
        auto t = std::chrono::steady_clock::now();
        const std::vector<PointMatch> matches = rectified_matches(p.left, p.right);
        const DisparityRange range = range_from_matches(matches);
        double lo = 1e9, hi = -1e9;
        for (const PointMatch& m : matches) {
            lo = std::min(lo, m.xl - m.xr);
            hi = std::max(hi, m.xl - m.xr);
        }
        std::fprintf(stderr, "%s: %zu matches, disparities %.1f .. %.1f, range %d .. %d\n", name, matches.size(), lo,
                     hi, range.min, range.max);
        const FloatPicture ours = compute_disparity(p.left, p.right, range).left;
        const double ours_s = seconds_since(t);
        t = std::chrono::steady_clock::now();
        const FloatPicture peer = sgbm_sample(p.left, p.right);
        const double peer_s = seconds_since(t);
        const DisparityScore a = score(ours, p), b = score(peer, p);
        std::printf("| %s | %.2f %% | %.1f %% | %.3f | %.2f %% | %.1f %% | %.3f |\n", name, 100 * a.bad,
                    100 * a.density, ours_s, 100 * b.bad, 100 * b.density, peer_s);
    }
}

// The pairs the README times: Teddy enlarged to 4000 x 3000 with a little sensor
// noise, its right picture moved 20 rows down, turned 2 degrees and enlarged 3 %
// (big-left.bmp, big-right.bmp), and enlarged to 1500 x 1000 as it is (left.bmp,
// right.bmp).
int make_pairs(const std::string& data, const std::string& dir) {
    const BenchmarkPair p = benchmark_pair(data, "teddy");
    write_bmp(dir + "/big-left.bmp", enlarged(p.left, 4000, 3000, 1));
    write_bmp(dir + "/big-right.bmp",
              warped(enlarged(p.right, 4000, 3000, 2), misalignment_map({20, 2, 1.03}, 4000, 3000)));
    write_bmp(dir + "/left.bmp", enlarged(p.left, 1500, 1000, 3));
    write_bmp(dir + "/right.bmp", enlarged(p.right, 1500, 1000, 4));
    return 0;
}

// A picture moved `rows` down, turned `degrees` clockwise and scaled, about its centre.
int misalign(const std::vector<std::string>& a) {
    const Raster picture = read_picture(a[1]);
    const Misalignment m{std::stod(a[3]), std::stod(a[4]), std::stod(a[5])};
    write_picture(a[2], warped(picture, misalignment_map(m, picture.width(), picture.height())));
    return 0;
}

int ecc(const std::string& l, const std::string& r, const std::string& out) {
    const Raster left = read_picture(l), right = read_picture(r);
    const AlignedMaps m = ecc_alignment(left, right);
    const Affine& a = m.right;
    write_picture(out, warped(right, a));
    return 0;
}

int sgbm(const std::string& l, const std::string& r, const std::string& out) {
    write_pfm(out, sgbm_sample(read_picture(l), read_picture(r)));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> a(argv + 1, argv + argc);
    try {
        if (a.size() == 2 && (a[0] == "compare" || a[0] == "compare-alignment")) compare_alignment(a[1]);
        if (a.size() == 2 && (a[0] == "compare" || a[0] == "compare-disparity")) compare_disparity(a[1]);
        if (a.size() == 2 && a[0].starts_with("compare")) return 0;
        if (a.size() == 4 && a[0] == "ecc") return ecc(a[1], a[2], a[3]);
        if (a.size() == 3 && a[0] == "make-pairs") return make_pairs(a[1], a[2]);
        if (a.size() == 6 && a[0] == "misalign") return misalign(a);
        if (a.size() == 4 && a[0] == "sgbm") return sgbm(a[1], a[2], a[3]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "photo_peers: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr,
                 "usage: photo_peers compare DATA | ecc LEFT RIGHT OUT | sgbm LEFT RIGHT OUT.pfm | make-pairs DATA DIR "
                 "| misalign IN OUT ROWS DEGREES SCALE\n");
    return 2;
}
