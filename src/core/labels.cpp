#include "core/labels.h"

#include "core/errors.h"
#include "core/first_write.h"
#include "core/large_buffer.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <optional>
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

Raster LabelSetter::typeset(Rect window) const {
    window = {std::max(window.left, 0), std::max(window.top, 0), std::min(window.right, width_),
              std::min(window.bottom, height_)};
    if (window.empty()) return {};
    QImage img(window.width(), window.height(), QImage::Format_RGB32);
    paint(img, window);
    return Raster::from_qimage(img);
}

void LabelSetter::draw(std::span<const LabelTarget> targets) const {
    if (width_ <= 0 || height_ <= 0) return;
    struct Job {
        const LabelTarget* target;
        Rect window;  // in label coordinates
    };
    std::vector<Job> jobs;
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
        if (t.first != nullptr && !t.first->any_open({t.at.x + window.left, t.at.y + window.top, t.at.x + window.right,
                                                      t.at.y + window.bottom}))
            continue;  // everything it could reach is written already
        jobs.push_back({&t, window});
    }
    if (jobs.empty()) return;

    // The targets' windows usually overlap almost wholly (the two eyes' images differ
    // by a small shift): typesetting their bounding window once is then cheaper than
    // typesetting each. A window joins a group when the group's bounding window does
    // not grow past the area of the windows in it.
    struct Group {
        Rect bound;
        long long area = 0;
    };
    auto area = [](const Rect& r) { return static_cast<long long>(r.width()) * r.height(); };
    auto hull = [](const Rect& a, const Rect& b) {
        return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom)};
    };
    std::vector<Group> groups;
    std::vector<std::size_t> group_of(jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const Rect& w = jobs[i].window;
        auto joins = [&](const Group& g) { return area(hull(g.bound, w)) <= g.area + area(w); };
        const auto it = std::find_if(groups.begin(), groups.end(), joins);
        if (it == groups.end()) {
            groups.push_back({w, area(w)});
            group_of[i] = groups.size() - 1;
        } else {
            it->bound = hull(it->bound, w);
            it->area += area(w);
            group_of[i] = static_cast<std::size_t>(it - groups.begin());
        }
    }
    // One buffer serves every group in turn (fresh megabytes for each would cost
    // more in page faults than the typesetting itself).
    long long largest = 0;
    for (const Group& g : groups) largest = std::max(largest, area(g.bound));
    std::vector<std::uint32_t> buffer;
    reserve_large(buffer, static_cast<std::size_t>(largest));
    buffer.resize(static_cast<std::size_t>(largest));

    for (std::size_t gi = 0; gi < groups.size(); ++gi) {
        const Group& g = groups[gi];
        QImage ink(reinterpret_cast<uchar*>(buffer.data()), g.bound.width(), g.bound.height(),
                   static_cast<qsizetype>(g.bound.width()) * 4, QImage::Format_RGB32);
        paint(ink, g.bound);
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            if (group_of[i] == gi) write_ink(ink, g.bound, jobs[i].window, *jobs[i].target);
        }
    }
}

// Writes the ink of `window` (label coordinates) from `ink`, the typeset part
// `bound` around it, into the target.
void LabelSetter::write_ink(const QImage& ink, Rect bound, Rect window, const LabelTarget& t) {
    const int ox = window.left - bound.left, oy = window.top - bound.top;
    for (int y = 0; y < window.height(); ++y) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(ink.constScanLine(oy + y)) + ox;
        const int py = t.at.y + window.top + y;
        const int px = t.at.x + window.left;  // the window lies inside the target picture
        // Ink comes in runs along a row (large labels are mostly runs of thousands).
        for (int x = 0; x < window.width();) {
            if ((src[x] & kColourMask) == kWhite) {
                ++x;
                continue;
            }
            int end = x + 1;
            while (end < window.width() && (src[end] & kColourMask) != kWhite) ++end;
            if (t.first != nullptr) {
                t.first->run(py, px + x, px + end - 1, t.value);
            } else {
                std::uint32_t* row = t.picture->row(py);
                std::fill(row + px + x, row + px + end, Raster::kOpaque | (t.value & kColourMask));
            }
            x = end;
        }
    }
}

}  // namespace derovar
