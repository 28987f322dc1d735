#pragma once
// Text labels of named points. A label is one line of text in "Times New Roman"
// (metric-compatible Liberation Serif stands in where it is missing), black on
// white, bold for sizes of 1 and more, italic below 1. Its raster is as wide as the
// text's advance and exactly as high as the font's whole cell, ascent plus descent,
// which is round(|size| x PPI / 72) pixels. Every pixel of that raster that is not
// pure white is ink.
//
// A label can be far larger than any picture (sizes go to 32767), so the raster is
// never made whole: only the parts that land in a target picture are typeset.
// Typesetting needs a QGuiApplication (fonts come from the platform).

#include "core/raster/raster.h"
#include "core/raster/rasterizer.h"

#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QString>

#include <cstdint>
#include <span>

namespace derovar {

inline constexpr const char* kLabelFamily = "Times New Roman";

// round(|size| x ppi / 72): the label's cell height in pixels.
int label_cell_height(int size, double ppi);

// The label font of a size: bold or italic, not smoothed, with the pixel size
// whose ascent plus descent comes closest to `cell_height` without exceeding it
// (for very large cells, in proportion to the metrics of a moderate size).
QFont label_font(int size, int cell_height);

class FirstWrite;

// One place a label is written: each ink pixel (X, Y) of the label raster sets
// `picture` (at.x + X, at.y + Y) to `value`. With `first` set the writes go through
// it instead (its picture is the target) and keep what was written before.
struct LabelTarget {
    Raster* picture = nullptr;
    Point at;
    std::uint32_t value = kBlack;
    FirstWrite* first = nullptr;
};

class LabelSetter {
public:
    LabelSetter(const QString& text, int size, double ppi);

    [[nodiscard]] int width() const { return width_; }    // the text's advance
    [[nodiscard]] int height() const { return height_; }  // the cell height
    [[nodiscard]] const QFont& font() const { return font_; }

    // The part `window` of the label raster (in label coordinates, clipped to the
    // raster), black ink on white.
    [[nodiscard]] Raster typeset(Rect window) const;

    // Writes the label's ink into every target, typesetting only the parts that
    // land inside the target pictures (and, for FirstWrite targets, only where
    // something is still unwritten).
    void draw(std::span<const LabelTarget> targets) const;

    // The label raster is typeset in fixed tiles of kTile x kTile pixels: a pixel's
    // ink then cannot depend on which part of the label was asked for, and a tile
    // that several targets need is typeset once. Tile (tx, ty)
    // covers label pixels from (tx, ty) x kTile, cut at the label's edges; one byte
    // a pixel, 255 for white.
    static constexpr int kTile = 256;
    [[nodiscard]] QImage tile(int tx, int ty) const;

private:
    // Paints the part `window` of the label raster into img (window-sized).
    void paint(QImage& img, Rect window) const;

    QString text_;
    QFont font_;
    int width_ = 0;
    int height_ = 0;
    int ascent_ = 0;
    // Large labels: the outline at a reference size and the factor to the true size
    // (0 when the text is typeset directly).
    QFont reference_;
    QPainterPath outline_;
    double scale_ = 0;
};

}  // namespace derovar
