#include "core/raster/labels.h"

#include "core/base/errors.h"
#include "core/raster/first_write.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

namespace derovar {

namespace {

// Makes sure "Times New Roman" resolves to Liberation Serif where the real family
// is not installed; fontconfig usually aliases it, the substitution makes it certain.
void ensure_family_substitute() {
    static const bool done = [] {
        if (!QFontDatabase::families().contains(QString::fromLatin1(kLabelFamily)))
            QFont::insertSubstitution(QString::fromLatin1(kLabelFamily), QStringLiteral("Liberation Serif"));
        return true;
    }();
    (void)done;
}

int cell_of(QFont f, int pixel_size) {
    f.setPixelSize(pixel_size);
    const QFontMetrics fm(f);
    return fm.ascent() + fm.descent();
}

}  // namespace

int label_cell_height(int size, double ppi) {
    const double h = std::round(std::fabs(static_cast<double>(size)) * ppi / 72.0);
    return h >= 1 ? static_cast<int>(std::min(h, 1e6)) : 0;
}

namespace {

// Font metrics come from FreeType in 26.6 fixed point and stop being sound long
// before the largest label sizes (the cell even turns negative). Cells up to this
// height are fitted and typeset at their true pixel size, larger ones from the
// outlines of a reference size, scaled.
constexpr int kDirectCellLimit = 256;
constexpr int kReferencePixelSize = 200;

QFont base_font(int size) {
    if (QGuiApplication::instance() == nullptr) throw Error("Cannot typeset a label without a font system");
    ensure_family_substitute();
    QFont f(QString::fromLatin1(kLabelFamily));
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferMatch));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setBold(size >= 1);
    f.setItalic(size < 1);
    f.setKerning(false);
    return f;
}

}  // namespace

QFont label_font(int size, int cell_height) {
    QFont f = base_font(size);
    const int h = std::max(cell_height, 1);
    const double per_pixel = static_cast<double>(cell_of(f, kReferencePixelSize)) / kReferencePixelSize;
    int p = std::max(1, static_cast<int>(std::floor(h / per_pixel)));
    if (h <= kDirectCellLimit) {
        // Hinted metrics round; step to the largest pixel size whose cell still fits.
        for (int i = 0; i < 16 && p > 1 && cell_of(f, p) > h; ++i) --p;
        for (int i = 0; i < 16 && cell_of(f, p + 1) <= h; ++i) ++p;
    }
    f.setPixelSize(p);
    return f;
}

LabelSetter::LabelSetter(const QString& text, int size, double ppi) : text_(text) {
    height_ = label_cell_height(size, ppi);
    if (height_ == 0) return;
    font_ = label_font(size, height_);
    if (height_ <= kDirectCellLimit) {
        const QFontMetrics fm(font_);
        width_ = fm.horizontalAdvance(text_);
        ascent_ = fm.ascent();
        return;
    }
    reference_ = base_font(size);
    reference_.setPixelSize(kReferencePixelSize);
    const QFontMetricsF fm(reference_);
    scale_ = static_cast<double>(font_.pixelSize()) / kReferencePixelSize;
    width_ = static_cast<int>(std::min(std::round(fm.horizontalAdvance(text_) * scale_), 2e9));
    ascent_ = static_cast<int>(std::round(fm.ascent() * scale_));
    outline_.addText(0, fm.ascent(), reference_, text_);
}

void LabelSetter::paint(QImage& img, Rect window) const {
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(font_);
    p.setPen(Qt::black);
    p.translate(-window.left, -window.top);
    if (scale_ == 0) {
        p.drawText(0, ascent_, text_);
    } else {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.scale(scale_, scale_);
        p.fillPath(outline_, Qt::black);
    }
}

QImage LabelSetter::tile(int tx, int ty) const {
    // One byte a pixel: white is 255; rows are read eight pixels at a time.
    const Rect r{tx * kTile, ty * kTile, std::min(width_, (tx + 1) * kTile), std::min(height_, (ty + 1) * kTile)};
    QImage img(r.width(), r.height(), QImage::Format_Grayscale8);
    paint(img, r);
    return img;
}

namespace {

// The tiles of a label that a window (label coordinates, inside the label) touches,
// each typeset once however many windows need it.
class TileCache {
public:
    explicit TileCache(const LabelSetter& label) : label_(label) {}
    const QImage& at(int tx, int ty) {
        const auto key =
            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(ty)) << 32) | static_cast<std::uint32_t>(tx);
        auto it = tiles_.find(key);
        if (it == tiles_.end()) it = tiles_.emplace(key, label_.tile(tx, ty)).first;
        return it->second;
    }

private:
    const LabelSetter& label_;
    std::unordered_map<std::uint64_t, QImage> tiles_;
};

// Calls write(y, x0, x1) (label coordinates, x1 inclusive) for every run of ink in
// `window`.
template <class Write>
void for_each_ink_run(TileCache& tiles, Rect window, Write&& write) {
    constexpr int kTile = LabelSetter::kTile;
    constexpr std::uint64_t kAllWhite = ~0ULL;
    auto eight = [](const uchar* p) {
        std::uint64_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    for (int ty = window.top / kTile; ty * kTile < window.bottom; ++ty) {
        const int y0 = std::max(window.top, ty * kTile), y1 = std::min(window.bottom, (ty + 1) * kTile);
        for (int tx = window.left / kTile; tx * kTile < window.right; ++tx) {
            const QImage& ink = tiles.at(tx, ty);
            const int x0 = std::max(window.left, tx * kTile), n = std::min(window.right, (tx + 1) * kTile) - x0;
            for (int y = y0; y < y1; ++y) {
                const uchar* src = ink.constScanLine(y - ty * kTile) + (x0 - tx * kTile);
                // Ink comes in runs along a row (large labels are mostly runs of thousands).
                for (int x = 0; x < n;) {
                    while (x + 8 <= n && eight(src + x) == kAllWhite) x += 8;
                    while (x < n && src[x] == 0xFF) ++x;
                    if (x >= n) break;
                    int end = x + 1;
                    while (end + 8 <= n && eight(src + end) == 0) end += 8;  // eight black pixels
                    while (end < n && src[end] != 0xFF) ++end;
                    write(y, x0 + x, x0 + end - 1);
                    x = end;
                }
            }
        }
    }
}

}  // namespace

Raster LabelSetter::typeset(Rect window) const {
    window = {std::max(window.left, 0), std::max(window.top, 0), std::min(window.right, width_),
              std::min(window.bottom, height_)};
    if (window.empty()) return {};
    Raster out(window.width(), window.height(), kWhite);
    TileCache tiles(*this);
    for_each_ink_run(tiles, window, [&](int y, int x0, int x1) {
        std::uint32_t* row = out.row(y - window.top);
        std::fill(row + (x0 - window.left), row + (x1 - window.left) + 1, Raster::kOpaque | kBlack);
    });
    return out;
}

void LabelSetter::draw(std::span<const LabelTarget> targets) const {
    if (width_ <= 0 || height_ <= 0) return;
    // The eyes' windows usually overlap almost wholly (their images differ by a
    // small shift), so the tiles are shared between the targets of one call.
    TileCache tiles(*this);
    for (const LabelTarget& t : targets) {
        Raster* picture = t.first != nullptr ? &t.first->picture() : t.picture;
        if (picture == nullptr || picture->empty()) continue;
        // Raster pixels (X, Y) with 0 <= at + X < picture size, in 64-bit arithmetic.
        const long long l = std::max(0LL, -static_cast<long long>(t.at.x));
        const long long tp = std::max(0LL, -static_cast<long long>(t.at.y));
        const long long r = std::min<long long>(width_, static_cast<long long>(picture->width()) - t.at.x);
        const long long b = std::min<long long>(height_, static_cast<long long>(picture->height()) - t.at.y);
        if (l >= r || tp >= b) continue;
        const Rect window{static_cast<int>(l), static_cast<int>(tp), static_cast<int>(r), static_cast<int>(b)};
        // Inside the picture now: at + window fits an int.
        const int dx = t.at.x, dy = t.at.y;
        if (t.first != nullptr &&
            !t.first->any_open({dx + window.left, dy + window.top, dx + window.right, dy + window.bottom}))
            continue;  // everything it could reach is written already
        const std::uint32_t word = Raster::kOpaque | (t.value & kColourMask);
        for_each_ink_run(tiles, window, [&](int y, int x0, int x1) {
            if (t.first != nullptr) {
                t.first->run(dy + y, dx + x0, dx + x1, t.value);
            } else {
                std::uint32_t* row = t.picture->row(dy + y);
                std::fill(row + dx + x0, row + dx + x1 + 1, word);
            }
        });
    }
}

}  // namespace derovar
