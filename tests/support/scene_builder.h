#pragma once
// Scene rows for tests and benchmarks: named points, labels, dots, lines and
// triangles, with names packed into pair codes as the object table packs them.
//
// A name takes three fields: a point keeps its own in x2 y2 z2, a figure names
// its vertices in x1 y1 z1, x2 y2 z2 and x3 y3 z3, except that dots and lines
// keep their pen size in z3. The slots a figure does not use (a dot's second and
// third vertex, a line's third) hold zero codes unless the caller names what
// goes there: kBlank gives rows as the table writes them from empty cells.

#include "core/base/cp1251.h"
#include "core/files/scene_file.h"

#include <QString>

#include <cstdint>

namespace support {

// The three pair codes of a point name. The default is all zero codes (the bytes
// 0 and 0x80), which no name typed into the table gives.
struct PointName {
    std::int16_t a = 0, b = 0, c = 0;

    PointName() = default;
    // The name as typed: its first six characters two by two, missing ones
    // counting as spaces.
    PointName(const QString& text)  // NOLINT(google-explicit-constructor): rows read point("a", ...)
        : a(derovar::pair_code(text.mid(0, 2))),
          b(derovar::pair_code(text.mid(2, 2))),
          c(derovar::pair_code(text.mid(4, 2))) {}
    PointName(const char* utf8)  // NOLINT(google-explicit-constructor)
        : PointName(QString::fromUtf8(utf8)) {}
};

// A name given by its codes, for names no text gives (codes that match nothing,
// or many distinct names made from a counter).
inline PointName raw_name(std::int16_t a, std::int16_t b, std::int16_t c) {
    PointName n;
    n.a = a, n.b = b, n.c = c;
    return n;
}

// Six spaces: the name of an empty name cell.
inline const PointName kBlank{QString()};

// A named point at (x, y, z). A size other than 0 also shows its name as a label
// of that size; the label's four further characters (x3 y3) stay zero codes.
inline derovar::r_object point(const PointName& n, int x, int y, int z, int size = 0) {
    derovar::r_object o;
    o.kind = derovar::kNamedPoint;
    o.x1 = static_cast<std::int16_t>(x);
    o.y1 = static_cast<std::int16_t>(y);
    o.z1 = static_cast<std::int16_t>(z);
    o.x2 = n.a, o.y2 = n.b, o.z2 = n.c;
    o.z3 = static_cast<std::int16_t>(size);
    return o;
}

// A named point whose label goes on with the first four characters of `more`
// (missing ones counting as spaces) in x3 y3.
inline derovar::r_object label(const PointName& n, int x, int y, int z, int size, const QString& more) {
    derovar::r_object o = point(n, x, y, z, size);
    o.x3 = derovar::pair_code(more.mid(0, 2));
    o.y3 = derovar::pair_code(more.mid(2, 2));
    return o;
}

// A figure row of any kind, also kinds the program draws as nothing. Dots and
// lines keep `size` in z3; every other kind keeps the third name's last code there.
inline derovar::r_object figure(std::int16_t kind, const PointName& v1, const PointName& v2, const PointName& v3,
                                int size = 0) {
    derovar::r_object o;
    o.kind = kind;
    o.x1 = v1.a, o.y1 = v1.b, o.z1 = v1.c;
    o.x2 = v2.a, o.y2 = v2.b, o.z2 = v2.c;
    o.x3 = v3.a, o.y3 = v3.b;
    o.z3 = kind == derovar::kDot || kind == derovar::kLine ? static_cast<std::int16_t>(size) : v3.c;
    return o;
}

// A dot of pen size `size` at the point `a`; its unused vertex slots hold `unused`.
inline derovar::r_object dot(const PointName& a, int size, const PointName& unused = {}) {
    return figure(derovar::kDot, a, unused, unused, size);
}

// A line of pen size `size` from `a` to `b` (negative sizes are dashed); its
// unused third vertex slot holds `unused`.
inline derovar::r_object line(const PointName& a, const PointName& b, int size, const PointName& unused = {}) {
    return figure(derovar::kLine, a, b, unused, size);
}

// A filled triangle over three points.
inline derovar::r_object triangle(const PointName& a, const PointName& b, const PointName& c) {
    return figure(derovar::kTriangle, a, b, c);
}

}  // namespace support
